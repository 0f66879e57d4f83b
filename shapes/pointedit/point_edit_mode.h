// Turning point editing on for paths (polygons and Bezier curves), and going
// back from editing inside an object to plain object selection.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"

// Sets the point-edit flag of a polygon or curve that the lock test lets
// pass; 1 when the object is in point editing afterwards.
int16_t EnterPointEdit(int16_t object);
// EnterPointEdit for every selected object; the path edit mode becomes 1.
void EnterPointEditAll();
// An object not yet in point editing that enters it is redrawn.
void EnterPointEditAndRedraw(int16_t object);
// The object, selected, goes into point editing (redrawn) with the selection
// in state 1; the handles are hidden first when asked, and shown after.
void SelectForPointEdit(int16_t object, int16_t hideHandlesFirst);
// Whether a press of the polygon tool on a path in point editing hit-tests its
// points: the answer of PathEditOptionQuery, asked again when `reread` is set
// or never asked before.
int16_t PathEditOptionOn(int16_t reread);
// The path-edit mode: 1 edit points, 2 add points, 3 delete points (0 before
// the selection first entered point editing).
int16_t PathEditMode();
void SetPathEditMode(int16_t mode);
// What a click does in path-edit mode `mode` with the constraint flags (-1:
// the current modifiers): the low word the effective mode, the high word the
// flags' high word (for mode 2 the Shift bit: Shift in add mode deletes).
int32_t PathEditClickMode(int16_t mode, int32_t flags);

// Takes every selected object out of point editing, its points deselected.
void LeavePointEditForSelection();
// Edit Curve ends: the selected paths leave point editing as one undo step
// (kind 12) and are redrawn; with the keep-tool setting the selection is
// cleared, else the selection tool becomes current and the selection stays.
void LeavePointEditAll();
// Edit Curve: every selected polygon and curve enters point editing and is
// redrawn; 1 when there was nothing to do.
int16_t EnterPointEditForSelection();

// The redraw after points of the selection changed: one object alone, else
// the whole selection.
void RedrawAfterPointEdit();
// An object on top of everything is drawn again over itself; otherwise its
// area is redrawn with what lies under and over it.
void RedrawPointEditObject(int16_t object);
// 1 when drawing the object again over itself would not do.
int16_t NeedsFullRedraw(int16_t object);
// 1 when nothing is drawn over the object: no visible layer above its own
// holds objects and nothing after it in its layer meets its pen-grown bounds.
int16_t IsOnTop(int16_t object);
// The object's bounds grown by half its pen.
void GetPenExtendedBounds(int16_t object, LongRect* out);
// 1 when the object's pen has a visible extent both ways and it is not a
// smoothed polygon.
int16_t HasVisiblePenAndFill(int16_t object);

// In a selection state other than -1 and 1: the first selected object (its
// points deselected when it is a curve) becomes the only selected object in
// state 1, with its handles redrawn.
void ReturnToObjectSelection();
