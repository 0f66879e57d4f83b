// Commands on the floating selection of paint editing, from the menus, the
// keyboard and the toolbox. Each does nothing outside paint editing or
// without a floating selection.
#pragma once

#include <cstdint>

#include "win/types.h"

// Drops the floating pixels into the edited map and redraws where they lay.
int16_t DropPaintSelection();
// Service 919, Clear in paint editing: the selected pixels are thrown away
// and the map keeps what was under them.
void DeleteSelectedPixels();
// Lifts the whole edited map into the selection (Select All, a second click
// on the marquee or lasso button).
void SelectAllPixels();
// Arrow keys: moves the floating selection, growing the map when the
// auto-grow setting is on and the selection runs past its edge.
void NudgePaintSelection(int16_t dx, int16_t dy);
// Flips the floating selection and its mask: 0 left to right, 1 top to
// bottom, 2 both.
void FlipPaintSelection(int16_t direction);

// Draws the map pixels `area` of the edited map into the view with the
// floating selection shown in place, between the drawing hooks.
void DrawEditedMapArea(const RECT* area);
