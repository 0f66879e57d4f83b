// Conversion records: an object described for the special effects (kind
// code, pen, frame, corner radii, arc angles, colours, a copy of its points),
// the point lists a converted record receives, exchanging two objects'
// records, releasing an object's auxiliary object, and two point lists handed
// to the combine tool.
//
// Effect tools receive the 188-byte record: its layout is fixed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/fixed.h"
#include "core/long_geometry.h"
#include "core/memory.h"
#include "shapes/geometry/point_block.h"
#include "shell/palettes/color_model.h"

#pragma pack(push, 1)
struct ConversionRecord {
    uint8_t kindCode;           // see ConversionKindCode
    Fixed penWidth;
    Fixed penHeight;
    LongRect frame;             // bottom and right relative to top and left; a line's two ends
    Fixed radiusH;              // rounded rectangles; 16.0 for other kinds
    Fixed radiusV;
    Fixed startAngle;           // arcs, degrees; 0 for other kinds
    Fixed secondAngle;          // the arc's extent when filled; 90 for other kinds
    uint16_t rawPostScript;     // text of type 35
    uint16_t mono;              // a 1-bit paint object
    uint16_t resolution;        // paint dots per inch
    uint8_t reserved47[2];
    uint8_t drawMode;           // 1..8
    uint8_t fillIndex;
    uint8_t penIndex;
    uint16_t zero52;
    uint16_t foreRGB[3];
    uint16_t backRGB[3];
    uint8_t reserved66[12];
    int16_t smoothing;          // -1 a smoothed polygon; nonzero in an after record asks for one
    uint32_t points;            // a copy of the point data (polygons, curves), owned by the record
    uint16_t object;
    uint16_t resample;
    uint16_t textFlag;
    uint16_t scale;
    uint16_t zero92;
    uint16_t paintDepth;
    ColorStruct foreColor;
    ColorStruct backColor;
};
#pragma pack(pop)
static_assert(sizeof(ConversionRecord) == 188, "ConversionRecord is 188 bytes");
static_assert(offsetof(ConversionRecord, frame) == 9 && offsetof(ConversionRecord, radiusH) == 25
                  && offsetof(ConversionRecord, secondAngle) == 37
                  && offsetof(ConversionRecord, rawPostScript) == 41
                  && offsetof(ConversionRecord, resolution) == 45 && offsetof(ConversionRecord, drawMode) == 49
                  && offsetof(ConversionRecord, penIndex) == 51 && offsetof(ConversionRecord, foreRGB) == 54
                  && offsetof(ConversionRecord, backRGB) == 60 && offsetof(ConversionRecord, smoothing) == 78
                  && offsetof(ConversionRecord, points) == 80 && offsetof(ConversionRecord, object) == 84
                  && offsetof(ConversionRecord, textFlag) == 88 && offsetof(ConversionRecord, scale) == 90
                  && offsetof(ConversionRecord, paintDepth) == 94
                  && offsetof(ConversionRecord, foreColor) == 96 && offsetof(ConversionRecord, backColor) == 142,
              "ConversionRecord layout");

// The packed record's frame, read and written by copy.
LongRect ConversionFrame(const ConversionRecord* record);
void SetConversionFrame(ConversionRecord* record, const LongRect& frame);

// Kind codes of the records that differ from kind − 1.
constexpr uint8_t kCodeText = 1;
constexpr uint8_t kCodeLine = 2;
constexpr uint8_t kCodeRectangle = 3;
constexpr uint8_t kCodeRoundRect = 4;
constexpr uint8_t kCodeOval = 5;
constexpr uint8_t kCodeArc = 6;
constexpr uint8_t kCodeSmoothedPolygon = 7;
constexpr uint8_t kCodePolygon = 8;
constexpr uint8_t kCodeBezier = 9;
constexpr uint8_t kCodePicture = 10;
constexpr uint8_t kCodeGroup = 11;

// The code of an object kind: kind − 1, except 97 (8), 18 (10) and 99 (11).
uint8_t ConversionKindCode(uint8_t kind);

// Describes the object; -1 (the record then owns nothing) when its points
// cannot be copied, else 0.
int16_t FillConversionRecord(ConversionRecord* out, int16_t object);

// The polygon points of the record's object into result's point handle (what
// it held stays the caller's), reduced for a smoothed result. 1, or 0 without
// a list.
int16_t RecordToPolygonPoints(const ConversionRecord* record, ConversionRecord* result);
// The Bezier points of the record's object into result's point handle. 1, or 0.
int16_t RecordToBezierPoints(const ConversionRecord* record, ConversionRecord* result);

// Exchanges the two 86-byte records, each slot keeping its parent and z index.
void SwapObjectRecords(int16_t a, int16_t b);
// Disposes the object linked at word +42 and clears the link. Without force
// Bezier curves, smoothed polygons and 1-bit paint objects keep theirs.
void ReleaseAuxiliaryObject(int16_t object, int16_t force);

// Two temporary objects of `kind` (polygon or curve) made from the lists and
// handed to the combine tool; its answer, 0 without the tool (saying so once a
// run) or when the objects cannot be made.
int32_t CombinePointLists(const PointBlock* first, const PointBlock* second, int16_t kind);
