// Turning point editing on for paths (polygons and Bezier curves), and going
// back from editing inside an object to plain object selection.
#pragma once

#include <cstdint>

// Sets the point-edit flag of a polygon or curve that the lock test lets
// pass; 1 when the object is in point editing afterwards.
int16_t EnterPointEdit(int16_t object);
// EnterPointEdit for every selected object; the path edit mode becomes 1.
void EnterPointEditAll();
// 1 once the selection entered point editing.
int16_t PathEditMode();

// In a selection state other than -1 and 1: the first selected object (its
// points deselected when it is a curve) becomes the only selected object in
// state 1, with its handles redrawn.
void ReturnToObjectSelection();
