// The one drag loop of point editing: a PointDragSet's pieces follow the
// snapped pointer, drawn in the inverting mode, until the button is released.
// Also the wait for a drag to start, auto-scrolling, the modifier flags every
// drag reads, and BeginPointDrag, the entry for a press on a point of a path
// in point editing.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"
#include "shapes/pointedit/point_drag_set.h"
#include "win/types.h"

// Bits of GetConstraintFlags.
constexpr uint16_t kConstrainShift = 0x0001;  // Shift or the secondary button
constexpr uint16_t kConstrainCtrl = 0x0004;   // Ctrl or the middle button
constexpr uint16_t kConstrainAlt = 0x8000;

uint16_t GetConstraintFlags();

// The document point every move callback receives: the snapped pointer.
LongPt& PointDragPoint();

// move(piece, current point, data, piece flags, constraint flags) for every
// piece with flags; afterMove(current point, data, constraint flags) once an
// iteration.
typedef void (*PieceMoveProc)(DragPiece* piece, const LongPt* current, void* data, uint16_t flags,
                              uint16_t constraint);
typedef void (*AfterMoveProc)(const LongPt* current, void* data, uint16_t constraint);

// Runs the drag; 1 when the points ended away from their start, 0 when they
// are back at it (within 3 pixels).
int16_t TrackPointDrag(PointDragSet* set, int16_t showOriginal, AfterMoveProc afterMove, PieceMoveProc move,
                       void* data);
// Waits until the pointer is more than 5 pixels from `start`, 500 ms passed,
// or the button is up; the last pointer position.
POINT WaitDragStart(POINT start);
// 1 when the view scrolled because the point lies outside the drawing area.
int16_t AutoScrollForPointDrag(POINT point);
// One piece drawn in the inverting mode in every page tile of the view.
void DrawPiece(const DragPiece& piece);
// Every piece of `kind` (0: all) drawn.
void DrawPieces(PointDragSet* set, int16_t kind);

// Set when a click already began its undo step (joining two curves), so the
// drag it starts does not begin another; TakeUndoBegunFlag answers and clears.
void SetUndoBegunFlag();
bool TakeUndoBegunFlag();

// A press on point `index` (0-based, or -1 for none) of a polygon or curve in
// point editing.
void BeginPointDrag(int16_t object, int16_t index);
