// The Bezier tool: a press starts a new curve, picks up the end of an open
// curve or joins two curves at their ends; clicks on a curve being drawn add
// segments whose handles are pulled out by dragging.
#pragma once

#include <cstdint>

#include "win/types.h"

// The Bezier tool's mouse-down at a window point of the view.
void PointEditMouseDown(POINT point);

// The open curve (not `excluded`, unless at its first point) whose end lies
// under the window point, topmost first; *index its 0-based point; 0 when none.
int16_t FindPathEndNear(int16_t excluded, POINT point, int16_t* index);

// A new curve of an anchor and a handle, dragged out from the window point.
void NewCurveByDrag(POINT point);
// b joined onto a's end with a connecting segment; the joint's 0-based index.
int16_t JoinCurveAtEnd(int16_t a, int16_t b, int16_t hit);

// The Bezier tool's drags on the curve being drawn (the data already grown):
// a click adds a segment ending at the pointer (4 more points), a click on a
// 2-point curve makes its first segment (2 more), a press on a point pulls out
// that anchor's handles.
void AppendSegmentByDrag(int16_t object);
void AddSecondAnchor(int16_t object);
void DragEndHandle(int16_t object, int32_t anchor);
