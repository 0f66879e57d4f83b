// Resizing an object by one of its handles: while the button is down the
// object's outline follows the pointer in XOR; at the release the new frame
// is committed (through ScaleObjectToRect for paths, lines, arcs, tool
// objects and containers, as the new bounds for boxes).
#pragma once

#include <cstdint>

#include "core/long_geometry.h"

// Handle codes: 0 a new shape dragged from its start point, 1 top-left,
// 2 top-right, 3 bottom-right, 4 bottom-left, 11 top, 12 right, 13 bottom,
// 14 left.
constexpr int16_t kResizeNewShape = 0;
constexpr int16_t kResizeTopLeft = 1;
constexpr int16_t kResizeTopRight = 2;
constexpr int16_t kResizeBottomRight = 3;
constexpr int16_t kResizeBottomLeft = 4;
constexpr int16_t kResizeTop = 11;
constexpr int16_t kResizeRight = 12;
constexpr int16_t kResizeBottom = 13;
constexpr int16_t kResizeLeft = 14;

// The drag; a nonzero undo flag makes it begin the undo step itself.
void TrackObjectResize(int16_t object, const LongPt* start, int16_t code, uint8_t undoFlag);
// Service 681: the drag without its own undo step.
void ResizeObjectByHandle(int16_t object, const LongPt* start, int16_t code);

// The frame the drag keeps fixed for a handle code: its corner or edge of
// `frame` (a new shape keeps its start point).
LongPt ResizeAnchor(const LongRect& frame, int16_t code, const LongPt& start);
// The candidate frame of one step: anchor and pointer as its corners, made
// symmetric about the anchor with `fromCentre`; ordered unless `line`; side
// handles keep the other axis of `startFrame`.
LongRect ResizeCandidate(const LongPt& anchor, const LongPt& pointer, bool fromCentre, bool line, int16_t code,
                         const LongRect& startFrame);
// One member's frame mapped from the dragged object's old frame to its new
// one about its own anchor (edges that moved under 15 units keep the
// member's edge); sizes under a point become exactly 0.
LongRect MapMemberFrame(const LongRect& member, const LongRect& oldFrame, const LongRect& newFrame);
