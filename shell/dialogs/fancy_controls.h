// The six kind procedures the custom dialog framework installs on bound
// controls, and the number formats of its fields.
//
// Formats (high byte of kinds 2, 3 and 4): 0 text in a buffer, 1 s16, 2 s32,
// 3 Fixed, 4 and 5 Fixed positions from the ruler zero point (horizontal,
// vertical), 6 Fixed distance, 4-6 in the dialog's unit, 7 a fraction of range
// high shown as percent, 8 an angle with range high standing for 360 degrees.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "shell/dialogs/fancy_dialog.h"
#include "win/types.h"

LRESULT FANCYBUTTONPROC(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT FANCYDRAWPROC(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT FANCYPOPUPPROC(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT FANCYEDITPROC(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT FANCYSTATICPROC(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT FANCYARROWPROC(HWND control, UINT message, WPARAM wParam, LPARAM lParam);

// Points per unit of the dialog's measurement unit (1 ruler, 2 centimetres,
// 3 inches, 4 picas, 5 points); the ruler unit is program variables 149 and
// 150.
long double PointsPerUnit(int16_t unit);
// A number typed in the unit as Fixed points, and back.
Fixed UnitValueToPoints(long double value, int16_t unit);
long double PointsToUnitValue(Fixed points, int16_t unit);

// The text of a value in a format (1-8); FALSE for a format that shows no
// text. `out` holds at least 32 characters.
BOOL FormatFancyNumber(uint8_t format, int32_t value, int32_t rangeHigh, int16_t unit, char* out);
// A typed text read in a format with `step` added to the typed number (the
// angle format wraps into [low, high]); FALSE for a format without numbers.
// `wrapped` (may be null) tells whether a wrap changed it.
BOOL ReadFancyNumber(uint8_t format, const char* text, int16_t step, int32_t rangeLow,
                     int32_t rangeHigh, int16_t unit, int32_t* out, bool* wrapped);

// Shows the bound value in the field (clamped first: a clamped value is
// written back and the answer is 1).
int16_t ShowFancyField(HWND control, FancyControlEntry* entry, FANCYDIALOGINFO* info);
// Reads the field into its variable: `live` while typing (a value outside
// the limits is then not stored), `step` 0, +1 or -1. Answers 1 when the
// value had to be clamped.
int16_t ParseFancyField(HWND control, FancyControlEntry* entry, FANCYDIALOGINFO* info, bool live,
                        int16_t step);
// TRUE when a typed character may go into the field.
BOOL FilterFancyChar(HWND control, const FancyControlEntry* entry, char typed);
// Sets the static's text from its template with the markers replaced.
// Answers 1, or 0 without a template.
int16_t FormatFancyStatic(HWND control, FancyControlEntry* entry, FANCYDIALOGINFO* info);
