// Guides and the snapping grid of the active document: up to 32 vertical and
// 32 horizontal guides (a slot holds the guide's position, 0 = empty slot)
// and a grid of a real-valued step with a whole-point origin. Points,
// rectangles and objects are snapped onto guides first and then, per axis,
// onto the grid. The guides and grid settings are saved with the drawing.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/long_geometry.h"
#include "win/types.h"

// Names guides: the high 16 bits a horizontal guide number (1-32), the low 16
// bits a vertical guide number; 0 in a half means none.
typedef uint32_t GuideRef;

constexpr int16_t GuideRefHorizontal(GuideRef ref) { return static_cast<int16_t>(ref >> 16); }
constexpr int16_t GuideRefVertical(GuideRef ref) { return static_cast<int16_t>(ref & 0xFFFF); }
constexpr GuideRef MakeGuideRef(int16_t horizontal, int16_t vertical)
{
    return static_cast<uint32_t>(static_cast<uint16_t>(horizontal)) << 16 | static_cast<uint16_t>(vertical);
}

// The catch distance of guides in window pixels: 5, and 2 around the guide
// hit tests of presses and the cursor.
constexpr int16_t kGuideTolerance = 5;
constexpr int16_t kGuideHitTolerance = 2;
int16_t GuideTolerancePixels();
void SetGuideTolerancePixels(int16_t pixels);

// Set by a ruler before it drags a new guide; DragGuide clears it.
int16_t NewGuideFlag();
void SetNewGuideFlag(int16_t flag);

// The position of guide `number` (1-32) of a kind, 0 for an empty slot or a
// number out of range; and setting it.
Fixed GetGuidePosition(bool horizontal, int16_t number);
void SetGuidePosition(bool horizontal, int16_t number, Fixed position);

// The nearest guide of each kind strictly within the catch distance (with a
// grid, outside the hit tests, one grid step); of equal distances the lower
// slot wins. 0 while the guides are hidden.
GuideRef FindNearestGuides(const LongPt* point);

// 1 when there is a grid, or when the guides are shown and one slot is used.
int16_t IsSnapActive();

// A document point onto the nearest guides only; answers the guides that
// caught it. Nothing while Tab is held.
GuideRef SnapToGuides(LongPt* point);
// A document point onto guides, then (per enabled axis not caught by a
// guide) onto the grid. Nothing while Tab is held.
void SnapToGuidesAndGrid(LongPt* point);

// Moves (never resizes) a rectangle so that a corner snaps.
void SnapRectToGuidesAndGrid(LongRect* rect);

// Moves an object so that its bounds snap (a line's two end points as
// stored). Nothing while Tab is held.
void SnapObjectToGuides(int16_t object);

// The window-pixel version of SnapToGuidesAndGrid in the current view.
void SnapViewPointToGuidesAndGrid(POINT* point);

// The grid value of document coordinate x (origin in whole points), rounded
// to the nearest step with an exact half going up; exposed for the snapping
// tables.
Fixed SnapCoordinateToGrid(Fixed x, int16_t origin, long double spacing);

// Moves by `delta` every object of the current layer whose top or bottom
// edge (horizontal guide) or left or right edge (vertical guide) lies exactly
// at `position`.
void MoveObjectsOnGuide(Fixed position, bool horizontal, Fixed delta);

// Undo kinds 14 and 15: the guide named in the guide undo record changes
// places with the saved position (kind 15 moves the objects on it too).
void PerformGuideUndo(int16_t kind);

// The guide undo record inside the undo record.
struct GuideUndoRecord {
    uint16_t verticalNumber;
    uint16_t horizontalNumber;
    Fixed position;
};
GuideUndoRecord GetGuideUndoRecord();
void SetGuideUndoRecord(const GuideUndoRecord& record);
