// The selection tool's press: selection handles, guides, objects (Shift-click
// toggling, double-click actions, the drag-move) and, on empty space, the
// marquee.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"
#include "win/types.h"

// The press of the selection tool; 1 when a handle or a guide took it.
int16_t SelectToolMouseDown(POINT point, uint16_t modifiers);
// 1 when the point hit a selection handle and the handle's drag ran.
int16_t TrackSelectionHandle(POINT point);
// Service 632: a path's handle (code + 1): with the points-first selection
// option the point of that number is dragged, else the path is resized.
void DragPathHandle(int16_t object, POINT point, int16_t code);
// The object the press is on: with Tab the next one down the stack, a member
// of a selection spanning layers, else the topmost hit in the layers; -1 none.
int16_t FindClickedObject(POINT point, uint16_t modifiers);
// The double-click action of the document on the object under the point.
void DoubleClickSelection(POINT point, uint16_t modifiers);
// Object > Object Specs on the selection.
void ObjectSpecsCommand();
// Edit Curve: a single tool object goes to its tool, everything else into
// point editing.
void ReshapeCommand(int16_t beginUndo);

// The press on empty space: a rubber band, then the objects within it.
void MarqueeSelect(POINT point, uint16_t modifiers);
// Selects the objects wholly inside the document rectangle (with Ctrl, those
// meeting it); Shift toggles. All layers are searched when exactly one of the
// all-layers option and Ctrl with Tab holds.
void SelectObjectsInRect(uint16_t modifiers, const LongRect* rect);
