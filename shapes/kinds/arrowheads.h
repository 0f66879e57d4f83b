// Arrowheads: the 30-byte style record and the built-in styles, the geometry
// every style shares (size from the pen, side length, direction at the tip), the
// five head shapes (wedge, triangle, barbed head, dot, tick) as the points and
// angles the port's arrowhead procedure draws, and the shortening of a shaft
// under its heads.
//
// Coordinates are document points as Fixed on LongPt (v, h). Angles are Fixed
// radians counterclockwise from +h with v growing downwards: the direction t
// from P leads to (P.v - d sin t, P.h + d cos t).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/long_geometry.h"

#pragma pack(push, 1)
struct ArrowRecord {
    uint16_t style;        // shape bits 0x107f, modifiers 0x100 tick, 0x200 hollow, 0x400/0x800 half
    int16_t angle;         // half opening of the head, degrees
    int16_t baseSize;      // head size in points for a pen of 1
    int16_t growth;        // points added per point of pen above 1
    Fixed notchDivisor;    // barbed head: the notch at depth / divisor from the tip
    int16_t tickAngle;     // degrees between the shaft and the tick
    Fixed tickFactor;      // half the tick's length over the head size
    Fixed tickDivisor;     // 2.0 centres the tick on the tip
    int16_t labelFont;
    int8_t labelFace;
    uint8_t labelSize;
    uint8_t reserved[4];
};
#pragma pack(pop)
static_assert(sizeof(ArrowRecord) == 30, "ArrowRecord is 30 bytes");
static_assert(offsetof(ArrowRecord, notchDivisor) == 8 && offsetof(ArrowRecord, tickAngle) == 12
                  && offsetof(ArrowRecord, tickFactor) == 14
                  && offsetof(ArrowRecord, tickDivisor) == 18
                  && offsetof(ArrowRecord, labelFont) == 22 && offsetof(ArrowRecord, labelFace) == 24
                  && offsetof(ArrowRecord, labelSize) == 25,
              "ArrowRecord field offsets");

// Style bits.
constexpr uint16_t kArrowShapeMask = 0x107F;
constexpr uint16_t kArrowWedge = 1;
constexpr uint16_t kArrowTriangle = 2;
constexpr uint16_t kArrowBarbed = 3;
constexpr uint16_t kArrowDot = 0x1000;
constexpr uint16_t kArrowTick = 0x100;
constexpr uint16_t kArrowHollow = 0x200;
constexpr uint16_t kArrowHalfLow = 0x400;
constexpr uint16_t kArrowHalfHigh = 0x800;

// Ends word of an arrow setting and of DrawArrowLine: heads at the second end
// (b) and at the first end (a).
constexpr uint16_t kArrowAtEnd = 1;
constexpr uint16_t kArrowAtStart = 2;

// The five built-in styles: wedge, triangle, barbed head, tick, dot.
extern const ArrowRecord kBuiltInArrowStyles[5];

// The stored form: little-endian fields at the offsets above.
void ReadArrowRecord(const uint8_t bytes[30], ArrowRecord* out);
void WriteArrowRecord(const ArrowRecord* record, uint8_t bytes[30]);

// Head size R for a pen: base + growth * (pen - 1) above a pen of 1.0, else
// pen * base.
Fixed ArrowSizeForPen(const ArrowRecord* style, Fixed pen);
// S = R / cos(angle / 2).
Fixed ArrowSideLength(const ArrowRecord* style, Fixed size);
// The direction from tip towards from, in [0, 2 pi), snapped onto right angles
// within 5 units (and to 0 above 2 pi - 6).
Fixed SnappedDirectionAngle(const LongPt* tip, const LongPt* from);
void OffsetPointPolar(const LongPt* src, Fixed angle, Fixed d, LongPt* dst);
void LongRectAroundPoint(const LongPt* p, LongRect* out, Fixed r);

// Direction codes: 5 vertical, 7 horizontal; 1 (dh > 0, dv > 0), 2 (dh > 0,
// dv < 0), 3 (both < 0), 4 (dh < 0, dv > 0). The length is written when asked.
constexpr int16_t kSegmentVertical = 5;
constexpr int16_t kSegmentHorizontal = 7;
int16_t SegmentLengthAndDirection(const LongPt* a, const LongPt* b, Fixed* length);
int16_t SegmentLengthAndDirectionWhole(int16_t ah, int16_t av, int16_t bh, int16_t bv, Fixed* length);
// sqrt(x^2 + y^2) in long double.
Fixed FixHypot(Fixed x, Fixed y);

// The two ends of a tick of half length len through base at angle. With a tick
// divisor of exactly 2.0 the tick is centred; otherwise it is split unevenly and
// the parts swap at a line's start (startEnd nonzero).
void ComputeArrowheadPoints(const ArrowRecord* style, int16_t startEnd, const LongPt* base,
                            Fixed len, Fixed angle, LongPt* end1, LongPt* end2);

// -1 when the counted string holds g, j, p, q or y, else 0.
int16_t HasDescenderLetters(const unsigned char* text);

// Moves a and b towards each other by d along the line (code and L from
// SegmentLengthAndDirection).
void ShortenLineEnds(LongPt* a, LongPt* b, int16_t code, Fixed d, Fixed length);

// What one head draws: the port's arrowhead procedure draws these pieces with
// its wedge, polygon, oval and line slots.
struct ArrowheadShape {
    uint16_t shape;     // 0 none, or kArrowWedge, kArrowTriangle, kArrowBarbed, kArrowDot
    int16_t verb;       // drawing verb of the shape (8 fill, 4 erase, 0, plus 1 to frame)
    LongRect oval;      // wedge and dot: the circle of radius R around the tip
    Fixed wedgeStart;   // wedge: start and extent, Fixed radians
    Fixed wedgeExtent;
    int16_t pointCount;  // triangle 4, barbed head 5 (a closed polygon)
    LongPt points[5];
    int16_t hasTick;
    LongPt tick[2];
    Fixed depth;        // how far the shaft stops short of the tip
    int16_t drawn;      // 0 when the style has neither shape nor tick
    LongRect bounds;    // what was drawn, when anything was
};

// The head of `style` at tip, its body pointing back towards from, for a pen
// of `pen` (the larger pen dimension). `dragging` is the selection-drag state
// (a hollow head is then not erased inside); `startEnd` is set while the head at
// a line's start is made.
void ComputeArrowheadShape(const ArrowRecord* style, const LongPt* from, const LongPt* tip, Fixed pen,
                           int16_t dragging, int16_t startEnd, ArrowheadShape* out);

// The shortening of a shaft a-b with heads on `ends`: the heads' depth d (the
// start head's when both are drawn, a negative depth taken as 1.0) moves the
// ends that carry a head by d towards each other; the others stay.
void ShortenArrowShaft(LongPt* a, LongPt* b, uint16_t ends, Fixed depthAtEnd, Fixed depthAtStart);
