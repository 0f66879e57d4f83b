// A press on a Bezier curve in point editing: dragging an anchor (with the
// other selected points), one control handle, both handles of a smooth anchor,
// or the curve between two anchors; Alt breaks or closes the curve at an
// anchor, Ctrl (or the add-points mode) inserts one, Shift+Ctrl (or the
// delete-points mode) deletes one.
#pragma once

#include <cstdint>

#include "core/fixed.h"

// index: the pressed point, 0-based, or -1 for none. Ends by sending the
// object's tool message 164.
void TrackBezierPointDrag(int16_t index, int16_t object);

// Both handles of the anchor that `control` belongs to, dragged together;
// mode bit 0x01 lets the dragged handle's length follow the pointer, bit 0x02
// puts the opposite handle at the mirror of the pointer.
void DragHandlePair(int16_t object, int32_t control, int16_t mode);

// The cusp state of the last point pop-up and handle drag: -1 unknown, 0
// smooth, 1 cusp.
int16_t& CuspState();

// 1 when the two angles (Fixed radians) differ by at most `tolerance` once b
// is brought within one turn of a.
int16_t AnglesNearlyEqual(Fixed a, Fixed b, Fixed tolerance);
// 1 when both anchors of the segment that starts at `anchor` are selected.
int16_t BothSegmentAnchorsSelected(int16_t object, int32_t anchor);

// Opens a closed curve at anchor b (it then starts and ends there, its end
// pulled back 5.0), or closes an open one pressed at an end with a new segment
// (straight while Ctrl is down); the caller made room for 4 more points.
void BreakOrCloseAt(int16_t object, int32_t b);
// Every segment of the curve drawn once in the inverting mode.
void XorWholeCurve(int16_t object);
// Deletes anchor b of a curve of more than 2 points, redrawing the segments.
void DeleteAnchorWithRedraw(int16_t object, int32_t b);

// The move callback of a single handle drag: the handle follows the pointer
// (keeping its length with the on-line flag, along its direction with Alt and
// Ctrl).
struct DragPiece;
struct LongPt;
void HandleCallback(DragPiece* piece, const LongPt* current, void* data, uint16_t flags, uint16_t constraint);
