// Moving the selection by dragging it: a short wait tells a click from a
// drag, locked objects stop it, XOR outlines follow the snapped and
// constrained pointer, Ctrl drags a copy (Ctrl+Alt stamps copies on the way),
// and the release offsets the objects under one undo step.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"
#include "win/types.h"

// The drag of `object` (a single selected object, or the selection container
// 1) from the window point of the press at `clickTime`. 0 when the button
// was released before the drag began, -1 when a selected object is locked,
// else 0, or the answer of the selection-changed notice after a duplication.
int16_t DragMoveSelection(POINT click, int16_t object, DWORD clickTime);

// The rectangle of a line's two end points; 0 when the line's data is short.
int16_t LineOutlineBounds(LongRect* out, int16_t line);
// The union of a container's members, lines by their end points, text
// widened by 4 points on the left; 0 when it has no members.
int16_t ContainerOutlineBounds(int16_t container, LongRect* out);
// The dragged object's outline at a rectangle of its own size (XOR: drawing
// it twice removes it).
void DrawDragOutline(int16_t object, const LongRect* rect);
// Whether the pointer lies outside the drawing area; with `scroll` the view
// scrolls towards it.
int16_t AutoScrollDuringDrag(int16_t scroll);
