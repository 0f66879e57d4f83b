// Drawing utilities shared by the shell's panels and dialogs: bitmaps from
// resources placed in rectangles, and the palette font.
#pragma once

#include <cstdint>

#include "core/fixed.h"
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

// A bitmap at a point of the DC, SRCCOPY.
void DrawBitmapAt(HDC dc, POINT point, HBITMAP bitmap);
// The program's bitmap resource `id` at the point, SRCCOPY; nothing when
// there is no such bitmap.
void DrawResourceBitmapAt(HDC dc, POINT point, int16_t id);
// A module's bitmap resource `id` at (x, y) with the raster operation.
void DrawModuleBitmapAt(HDC dc, int16_t x, int16_t y, HINSTANCE instance, int16_t id, DWORD rop);

// Both corners of the rectangle from the window's client coordinates to the
// screen's, and back. Nothing for a null rectangle.
void RectClientToScreen(HWND window, RECT* rect);
void RectScreenToClient(HWND window, RECT* rect);

// The 0-based position of the item with the command id in the menu (not in
// its submenus), or -1.
int16_t FindMenuItemPosition(HMENU menu, UINT id);

// Fixed values as NUL-terminated decimal texts with the program's decimal
// separator; `scale` (10, 100, 1000 ...) sets the decimals, the last one
// rounded. With `keepZeroFraction` a whole number keeps its zero decimals
// (2 at 100 gives 2.00), without it shows none (2). Answers the length. `out`
// needs room for 24 characters.
int16_t FixedToText(Fixed value, char* out, int16_t scale, int16_t keepZeroFraction);
// FixedToText with two decimals, kept when zero.
int16_t FixToString2(Fixed value, char* out);
// FixedToText without zero decimals.
int16_t FixToDecimalString(Fixed value, char* out, int16_t scale);
// In a text that holds the decimal separator: trailing zeros and then a
// trailing separator are removed. Answers the new length.
int16_t TrimDecimalZeros(char* text);

// Text alignments of DrawTextEllipsis.
constexpr int16_t kTextAlignLeft = 0;
constexpr int16_t kTextAlignRight = 2;
constexpr int16_t kTextAlignCenter = 6;
// The text (at most 256 characters) in the rectangle, vertically centred:
// placed by the alignment when it is narrower than the rectangle, else cut
// with "..." at its end and drawn from the left; nothing when not even one
// character with the ellipsis fits. The DC's text alignment is kept.
void DrawTextEllipsis(HDC dc, const RECT* rect, const char* text, int16_t length, int16_t alignment);
// DrawTextEllipsis centred.
void DrawTextCentered(HDC dc, const RECT* rect, const char* text, int16_t length);

// Arrow buttons: a black frame, a 3-D edge (sunken when `state` has bit
// 0x2) and the 7 x 7 arrow bitmap `base` + direction in the middle, grey
// when `state` is 0 (disabled).
constexpr int16_t kArrowButtonPressed = 0x2;
void Draw3DArrowButton(HDC dc, const RECT* rect, int16_t direction, int16_t base, int16_t state);
// Directions 0 up, 1 down, 2 left, 3 right with the arrow bitmaps 760-763.
void DrawArrowButton(HDC dc, const RECT* rect, int16_t direction, int16_t state);
// One half of a pair of spin arrows: direction 0 up, 1 down, with the small
// arrow bitmaps 765-768.
void DrawSpinArrowHalf(HDC dc, const RECT* rect, int16_t direction, int16_t state);

// The keyboard's delay before it repeats, in milliseconds: 250, 500, 750 or
// 1000.
int16_t GetKeyRepeatDelay();
