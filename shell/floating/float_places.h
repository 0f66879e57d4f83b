// Saved places of the open palettes ('FWPs' records of the preferences
// document's record store), reopening them at start-up, opening a palette at
// a saved rectangle and tearing a pop-up box's palette off there; the table
// of built-in palette procedures that the saved ids name.
#pragma once

#include <cstdint>

#include "win/types.h"
#include "win/user_window.h"

// The 12-byte 'FWPs' record, little-endian.
#pragma pack(push, 1)
struct FloatPlaceRecord {
    int32_t paletteId;
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
};
#pragma pack(pop)
static_assert(sizeof(FloatPlaceRecord) == 12, "an 'FWPs' record is 12 bytes");

constexpr int kBuiltinPaletteCount = 17;

// The built-in palette procedure of a table index (palette id - 256); null
// while that palette is not built. Each palette's code enters its own.
WNDPROC BuiltinPaletteProc(int16_t index);
void SetBuiltinPaletteProc(int16_t index, WNDPROC procedure);

// Replaces the 'FWPs' records by one per floating window with a palette id,
// newest window first.
void SaveFloatWindowPositions();
// Reopens every saved palette that can be found and whose caption would be
// reachable.
void ReopenSavedPalettes();
// Service 872: a floating palette of that procedure at the rectangle,
// snapped; 0 (and nothing on the screen) when its caption would be off the
// desktop.
HWND CreateFloatPaletteAt(WNDPROC procedure, const RECT* saved);
// Service 873: the box's palette opened at the rectangle, linked to the box
// both ways; 0 when it cannot be opened.
HWND TearOffPopupBoxAt(HWND box, const RECT* saved);
