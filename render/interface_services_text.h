// Text drawn through an off-screen bitmap, so that a raster operation applies
// to the whole text block at once.
#pragma once

#include <cstdint>

#include "win/types.h"

// Draws count bytes of text at (x, y) of dc with the raster operation, in
// `font` (0: the memory DC's own font), placed by dc's text alignment: at the
// current position when it updates it, up by the ascent for baseline and by
// the height for bottom alignment, left by half or all of the width for
// centre and right alignment. Nothing happens when no memory DC or bitmap can
// be made.
void BlitTextOut(HDC dc, int16_t x, int16_t y, const char* text, int16_t count, DWORD rop, HFONT font);
// The same in the palette font, which dc's placement metrics also use while it
// draws.
void BlitTextOutPaletteFont(HDC dc, int16_t x, int16_t y, const char* text, int16_t count, DWORD rop);
