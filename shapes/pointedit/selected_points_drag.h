// Dragging the selected points of paths in point editing: the pieces a drag
// of the selected points moves (every point moved by exactly one piece), the
// move callback that moves each kind of piece, the drag itself, clicks on a
// point and the point marquee.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"
#include "shapes/pointedit/point_drag_set.h"

// The pieces of every selected point of every object of the point-edit list.
void BuildSelectedPointPieces(PointDragSet* set, int16_t keepCoincident);
// ORs flags into the piece over the same points, else adds one (when kind or
// object is nonzero); the piece's position, 0 when none.
int32_t AddOrMergePiece(PointDragSet* set, uint8_t* points, uint16_t flags, int16_t object, int16_t kind);
// Moves the piece's points by current - *previous (a LongPt) as its kind and
// flags say.
void MovePointByModeCallback(DragPiece* piece, const LongPt* current, void* previous, uint16_t flags,
                             uint16_t constraint);
// Drags every selected point from `start`.
void TrackSelectedPoints(const LongPt* start, int16_t keepCoincident, int16_t hideHandles);
// The pieces of the selected points drawn once (inverting).
void DrawSelectedPointPieces();

// A click on point `index`: with the extend flag a selected point is
// deselected (the answer's low byte is then 1) and another added; without it
// an unselected point becomes the only selected one.
int16_t ClickSelectPoint(int16_t object, int16_t index);
// The point marquee over the selected objects in point editing.
void SelectPointsInRect(const LongRect* marquee);
