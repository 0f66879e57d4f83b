// The application palette: one logical palette of 256 entries through which
// the active document's colour table reaches a palette display, and the two
// services that turn table colours into palette indexes and back.
#pragma once

#include <cstdint>

#include "shell/palettes/color_model.h"
#include "win/types.h"

constexpr int kAppPaletteEntries = 256;
constexpr int kColorTableEntries = 256;
constexpr int kColorTableBytes = 6 * kColorTableEntries;

// Copies the program's "CLUT" 1 resource over the active document's colour
// table, as many bytes as both hold. Nothing changes when the document has no
// table or the resource is missing.
void LoadDefaultColorTable();

// Makes the application palette (all black) unless it exists; false when GDI
// refuses.
bool CreateAppPalette();
// Deletes it; the next CreateAppPalette makes a new one.
void DeleteAppPalette();
// The palette, 0 before CreateAppPalette.
HPALETTE AppPalette();

// Selects the application palette into dc as a foreground palette and answers
// RealizePalette's count of entries mapped; 0 for a null DC or no palette.
int16_t RealizeAppPalette(HDC dc);

// The application palette entry nearest to the colour's high bytes; 0 without
// a palette or colour.
uint16_t Color2Index(RGBColor* color);

// Shows the active document's colour table through the application palette
// and rebuilds ScreenInverseTable from what the screen then holds: the system
// palette on a palette display, the colour table an 8-bit map converted from
// device form receives on a true-colour one, the standard sixteen colours on
// a 16-colour one. Nothing happens when its working block cannot be had.
void ApplyColorTablePalette();
// As ApplyColorTablePalette, keeping the current ScreenInverseTable.
void ReapplyColorTablePalette();

// The inverse colour table (paint/inverse_color_table.h) of the screen's
// colours as the last ApplyColorTablePalette found them; null before, or when
// it could not be made.
uint8_t* ScreenInverseTable();
// Releases ScreenInverseTable.
void DisposeScreenInverseTable();

// Copies entry index (0-255) of the active document's colour table into out
// and answers the entry's address; null, copying nothing, for an index outside
// 0-255, a null out or a document without a full table.
void* Index2Color(int16_t index, RGBColor* out);
