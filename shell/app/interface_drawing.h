// Drawing utilities shared by the shell's panels and dialogs: bitmaps from
// resources placed in rectangles, and the palette font.
#pragma once

#include <cstdint>

#include "win/types.h"

// The instance that holds the program's resources: program variable 273 once
// start-up has set it, the program's own module before.
HINSTANCE ProgramResourceInstance();
// String `id` of the program's resources into out; empty when there is none.
void LoadProgramString(UINT id, char* out, int size);

// BitBlt of the whole bitmap to (x, y) of the DC from a memory DC that takes
// the target's mapping mode, so that the bitmap's size is measured as the
// target measures it.
void BlitBitmapAt(HDC dc, int16_t x, int16_t y, HBITMAP bitmap, DWORD rop);
// The bitmap centred in the rectangle: at (left + width / 2 - bitmap width / 2,
// top + height / 2 - bitmap height / 2).
void BlitBitmapCentered(HDC dc, const RECT* rect, HBITMAP bitmap, DWORD rop);
// A module's bitmap resource centred in the rectangle; nothing when the module
// has no such bitmap.
void DrawResourceBitmapCentered(HDC dc, const RECT* rect, HINSTANCE instance, int16_t id, DWORD rop);

// The shell's palette font, or the stock ANSI_VAR_FONT while none was made.
HFONT GetPaletteFont();
// Keeps the palette font once it is made (the panel's first set-up makes it);
// 0 while none was made.
void SetPaletteFont(HFONT font);
HFONT PaletteFontIfMade();
// Deletes the palette font at the end of the program.
void DeletePaletteFont();

// With a document window active: its view is invalidated (erased when bit 0
// of the display flags is set) and its two rulers without erasing. Answers 0.
int16_t InvalidateActiveView();
