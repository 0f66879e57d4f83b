// Paint editing: entering and leaving it, the predicates and services through
// which the rest of the program works with the paint object being edited.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"

// The document's editing mode (program variable 29).
constexpr int16_t kDrawingMode = 29;
constexpr int16_t kPaintEditingMode = 30;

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

// 1 while a painting tool tracks or the floating selection is dragged; the
// view's redraw leaves the edited map alone then.
int16_t PaintDragFlag();
void SetPaintDragFlag(int16_t on);

// Starts paint editing of the single selected object: the edited map and the
// floating selection are made and a painting tool becomes current. 0 when
// nothing was done, else the answer of showing the actual-size view.
int16_t EnterPaintMode();
// Hides the object's handles, then EnterPaintMode.
void EnterPaintEditing();
// Service 849: drops the floating selection into the map, frees the map and
// the selection, reselects the paint object and redraws it. 0 when not in
// paint editing.
int16_t ExitPaintMode();
// Service 882: what callers outside paint editing use (before saving,
// closing, Select All, layer and tool switches).
int16_t LeavePaintMode();

// Service 844: redraws the edited map in the view and the actual-size window.
void RefreshPaintView();

// Set by paint undo when an object it put back into a layer must be redrawn
// with the paint object when editing ends.
void SetReinsertionRect(const LongRect* rect);
