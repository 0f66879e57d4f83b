// The document's grid as a fraction of the measuring unit, for tool modules:
// a text "a/b" sets the fraction, and the grid spacing in points follows from
// the unit. Nothing inside the program calls these; they are services.
#pragma once

// Sets the grid fraction from a counted text "a/b": a alone when there is no
// '/' or b is 0, else a / b. Each number is read as a decimal prefix (blanks,
// sign, digits, point, exponent), text without one counting as 0. The grid
// spacing is left as it was. A null text changes nothing.
void SetGridFraction(const unsigned char* text);

// Grid spacing := the measuring unit (points per unit) x the grid fraction.
void RecalcGridSpacing();
