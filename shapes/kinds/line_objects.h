// Line objects: the stored line data (two end points split into whole parts and
// fractions, the arrowhead style, an optional dash), the ends read in order with
// their orientation code, moving the ends, the direction of a segment in
// degrees, and the box of the length label.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/long_geometry.h"
#include "shapes/kinds/arrowheads.h"
#include "shapes/kinds/style_records.h"

#pragma pack(push, 2)
struct LineData {
    int16_t h1, v1, h2, v2;          // whole parts: first end, second end
    uint16_t fh1, fv1, fh2, fv2;     // fractions
    ArrowRecord arrows;              // its label font, face and size style the label
};
#pragma pack(pop)
static_assert(sizeof(LineData) == 46 && offsetof(LineData, fh1) == 8
                  && offsetof(LineData, arrows) == 16,
              "line data is 46 bytes before its dash");
constexpr int32_t kLineDashOffset = 46;

// Line flags (record word +28).
constexpr uint16_t kLineArrowAtSecond = 1;
constexpr uint16_t kLineArrowAtFirst = 2;
constexpr uint16_t kLineLabel = 4;
constexpr uint16_t kLineDashed = 0x40;

// Bytes of line data holding a dash of n lengths.
inline int32_t LineDataSize(int16_t dashCount)
{
    return dashCount > 0 ? kLineDashOffset + 2 + 4 * dashCount : kLineDashOffset;
}

// The stored form (little-endian). 1 when size bytes hold the 46-byte record.
int16_t ReadLineData(const uint8_t* bytes, int32_t size, LineData* out);
void WriteLineData(const LineData* data, uint8_t bytes[46]);

// The dash stored behind the line data; 1 only when the data holds a whole
// dash of at most 14 lengths.
int16_t ReadLineDash(const uint8_t* data, int32_t size, DashRecord* out);

// The two ends as points.
void LineDataPoints(const LineData* data, LongPt* first, LongPt* second);
void SetLineDataPoints(LineData* data, const LongPt* first, const LongPt* second);

// The rect spanned by the ends, smaller coordinates first; the answer is the
// orientation code: 0 in order, 1 h exchanged, 2 v exchanged, 3 both.
int16_t LineDataEnds(const LineData* data, LongRect* out);

// Both ends moved by (dh, dv).
void OffsetLineEnds(LineData* data, Fixed dh, Fixed dv);

// atan2(dv, dh) in whole degrees, -180 .. 180; dv = 0 gives 0 or 180.
int16_t VectorAngleDegrees(int16_t dh, int16_t dv);

// The label box for text of the given metrics (points) at anchor, and the
// anchor moved by the text alignment code (1 baseline centred, 0/-1 left or
// right on the baseline, 9/10/11 the same above it). The descent counts only
// when the text has descender letters.
void PlaceLabelBox(const unsigned char* text, Fixed ascent, Fixed descent, Fixed width,
                   int16_t alignment, LongPt* anchor, LongRect* box);

// The label's anchor on a line: the middle of its ends.
void LineLabelAnchor(const LongPt* a, const LongPt* b, LongPt* out);

// 1 when the shaft a-b spans more than the box's width horizontally or more
// than its height vertically: only then is a length label drawn.
int16_t LabelFitsShaft(const LongPt* a, const LongPt* b, const LongRect* box);
