// The program's stroker for dashed and arrowed paths: a dash iterator that
// walks a path in document units and keeps the pattern's phase across
// segments, corners and the parts hidden under arrowheads; the polyline and
// Bezier strokers built on it; and the list that holds back the arrowheads of
// a stroked curve so they are drawn on top at the end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/fixed.h"
#include "core/long_geometry.h"
#include "shapes/geometry/point_block.h"
#include "shapes/kinds/style_records.h"

class DCluster;

// Program variable: nonzero while every dash and gap is 4 % longer.
constexpr int32_t kAppGlobalDashStretch = 57;
// Program variable cleared whenever the collected arrowheads are flushed.
constexpr int32_t kAppGlobalArrowFlush = 86;

#pragma pack(push, 1)
// One stroke's walk along the pattern. Tool modules hold these too, so the
// fields lie in this order without gaps. The record may sit unaligned (inside
// a port); it is read by copy.
struct DashState {
    uint16_t index;         // current element; even elements are drawn
    Fixed consumed;         // length used of the current element
    Fixed elementLength;    // its length (stretched under variable 57)
    LongPt current;         // where the walk is
    uint8_t thickDrawn;     // a thick piece of this element ended at current
    LongPt farCorners[2];   // that piece's far corners
    Fixed penSize;          // the larger pen dimension
    const DashRecord* record;
};
#pragma pack(pop)
static_assert(offsetof(DashState, consumed) == 2 && offsetof(DashState, current) == 10
                  && offsetof(DashState, thickDrawn) == 18 && offsetof(DashState, farCorners) == 19
                  && offsetof(DashState, penSize) == 35 && offsetof(DashState, record) == 39,
              "DashState fields in order");

// An element of the arrow segment list: the segment whose end carries the
// head, and the head's bounds.
#pragma pack(push, 1)
struct ArrowSegmentEntry {
    LongPt from;
    LongPt tip;
    uint8_t zero[8];
    LongRect bounds;
};
#pragma pack(pop)
static_assert(sizeof(ArrowSegmentEntry) == 40, "arrow segment entries are 40 bytes");

// The iterator at start, on element 0 of record. A pattern with no elements,
// or whose period is under a quarter point, walks as one drawn element.
void InitDashIterator(DashState* d, const DashRecord* record, Fixed penSize, const LongPt* start);
// Skips distance along the pattern without drawing.
void AdvanceDash(Fixed distance, DashState* d);
// The drawn pieces from the current point to `to`, as thin lines (slot 34).
void StrokeDashedLineTo(const LongPt* to, DashState* d);
// As StrokeDashedLineTo, but pieces of pens over 2.5 window pixels are filled
// bands whose corners within one element are closed.
void DashSegment(const LongPt* to, DashState* d);
// Walks to `to` without drawing, moving the port pen along.
void DashMoveTo(const LongPt* to, DashState* d);

// Whole paths with the port's pen, dash and arrows.
void StrokePolylineDashes(const PointBlock* path);
void StrokePolylineArrowsDashes(const PointBlock* path);
void StrokeBezierArrowsDashes(const PointBlock* path);

// The heads of segment index (2..count) of a path of count points: both ends
// for ends bit 8 or a 2-point path, else the end head on the last segment and
// the start head on the first. Answers 1 when a head was drawn; unless keep,
// a and b come back moved under the heads. drawShaft also strokes the shaft.
int16_t ClipSegmentForArrows(LongPt* a, LongPt* b, uint16_t ends, int32_t index, int32_t count,
                             int16_t keep, int16_t drawShaft);

// Collecting heads: Begin starts a list (answer 1) when the port's arrow style
// has flag 0x200; End and Flush draw every collected head through slot 74, in
// order, and drop the list.
int16_t BeginArrowSegments();
void EndArrowSegments();
void NewArrowSegmentList();
void FlushArrowSegments();
// For slot 74: 1 when the head went into the open list. A failed append drops
// the list (collecting stops) and answers 0.
int16_t AppendArrowSegment(const LongPt* from, const LongPt* tip, const LongRect* bounds);
int16_t ArrowSegmentsOpen();
