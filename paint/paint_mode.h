// Paint editing: the predicates and services through which the rest of the program works
// with the paint object being edited.
#pragma once

#include <cstdint>

// Shows or hides the selection handles (the paint object's while it is
// edited); other code reaches the handles of paint editing through here.
void RefreshSelectionHandles();

struct RGBColor;

// 1 when the current tool paints or selects pixels (11-17, 53, 54), else 0.
int16_t IsPaintToolCurrent();
// 1 when the current tool draws shapes (2-10, 52), else 0.
int16_t IsShapeToolCurrent();
// 1 while a paint object's pixel map is being edited, else 0.
int16_t IsPaintMapOpen();
// 1 when the high byte of each channel of `color` equals the stored bytes,
// kept in the order blue, green, red; 0 for null.
int16_t ColorMatchesMapColor(const RGBColor* color, const uint8_t* stored);

// 1 when `object` may be edited pixel by pixel: a paint object, not turned,
// without bound text, linking nothing and not a guide. A paint object linked
// to it is disposed first and the turn and text words cleared, so that it is
// judged as it now looks. (CanEditPaintObject is the depth check of
// document/object_attributes.h, a different question.)
int16_t CanEditPaintObjectPixels(int16_t object);
