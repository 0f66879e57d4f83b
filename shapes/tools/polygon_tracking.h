// The tracking loop of the polygon and freehand tools (also the paint lasso):
// points are fixed one by one while a rubber band follows the pointer, drawn
// in the inverting pen so that drawing it again removes it. The loop polls the
// queue itself and dispatches nothing.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"
#include "core/memory.h"
#include "core/tool_interface.h"
#include "shapes/geometry/point_block.h"
#include "win/types.h"

// The codes PollPolygonKey leaves in the event record.
constexpr uint8_t kPolygonKeyDelete = 8;
constexpr uint8_t kPolygonKeyEscape = 3;

// Runs the loop for `object` (a new polygon record) from the window click
// (x, y). With feedback 0 only the first point is stored. 1 when the object
// received its points, 0 on failure (no buffer, the data not stored).
int16_t TrackPolygonPoints(int16_t x, int16_t y, int16_t object, int16_t feedback);

// One step of the rubber band: the snapped pointer becomes *current when it
// moved (for the polygon tool only when more than 6 ms passed since the last
// accepted move), the band anchor-current redrawn and the view scrolled when
// the pointer left the drawing area. The time of the last accepted move.
int32_t TrackPathSegment(int32_t lastMove, LongPt* current, const LongPt* anchor, int16_t object,
                         Handle points);

// The segment's length and direction in the drag readout.
void ShowSegmentReadout(const LongPt* from, const LongPt* to);

// Takes every pending message from first to last off the queue.
void DiscardPendingMessages(UINT first, UINT last);

// 1 when the primary button is down; otherwise one pending press (a double
// click first) is taken off the queue. Pending releases are always dropped.
int16_t PollPolygonClick();
// Takes one pending key press: 1 when there was one, its code (Delete and
// Backspace 8, Esc 3, any other 0) in the record's third byte; the other key
// messages pending are dropped.
int16_t PollPolygonKey(ToolEvent* event);

// The block's points as one polyline (pen: the size to set first, or null);
// with `mark` every corner is also drawn as a zero-length line.
void FramePointList(const PointBlock* block, const LongPt* pen, int16_t mark);
// The segment a-b with the current pen over every page tile of the view; pen
// is the half size the tile test grows the segment's bounds by (or null).
void DrawSegmentFeedback(const LongPt* a, const LongPt* b, const LongPt* pen);
