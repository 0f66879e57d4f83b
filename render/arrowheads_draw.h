// Drawing arrowheads on the current port: the default of port slot 74, the
// head between two points, and the line whose shaft stops short of its heads.
// The shapes themselves come from shapes/kinds/arrowheads.h; the style is the
// port's arrow record.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/long_geometry.h"

// The larger of the current port's pen width and height (the height when
// equal); 0 without a port.
Fixed LargerPenDimension();

// Slot 74: the port's style drawn at tip, its body pointing back to from; what
// it drew is united into bounds. Answers the depth the shaft stops short by
// (0 when nothing is drawn). While an arrow segment list is collecting, the
// head is appended to it and only measured.
Fixed PortDrawArrowhead(const LongPt* from, const LongPt* tip, LongRect* bounds);

// The head at b, pointing from a to b, through slot 74. pen is not read: the
// head follows the port's pen.
Fixed ArrowheadBetween(const LongPt* a, const LongPt* b, const LongPt* pen, LongRect* bounds);

// Heads at b (ends bit 1) and at a (bit 2); a and b come back moved under the
// heads that were drawn. bounds, when given, starts as the box of a and b and
// receives the heads. With drawShaft the shortened shaft is drawn (slot 34).
void DrawArrowLine(LongPt* a, LongPt* b, const LongPt* pen, uint16_t ends, LongRect* bounds,
                   int16_t drawShaft);

// The same for window positions (16.16, whole parts read); out receives the
// bounds in window units. DrawArrowLineWindow lets DrawArrowLine draw the
// shaft; DrawArrowedSegment draws it itself with the port's arrows off.
void DrawArrowLineWindow(const LongPt* a, const LongPt* b, uint16_t ends, LongRect* out);
void DrawArrowedSegment(const LongPt* a, const LongPt* b, uint16_t ends, LongRect* out);

// The shaft ends of the last DrawArrowLine, for the measurement label.
void LastArrowShaft(LongPt* a, LongPt* b);

// The geometry of the port's style, as tools reach it through the services:
// the head size for a pen, the side of a head of that size, and the two ends
// of a tick through base. Without a port the sizes are 0 and the ends base.
Fixed ArrowSizeForPen(Fixed pen);
Fixed ArrowSideLength(Fixed size);
void ComputeArrowheadPoints(const LongPt* base, Fixed len, Fixed angle, LongPt* end1, LongPt* end2);
