// The Font menu: the display's typefaces, rebuilt together with the system
// font list at start-up and each time the menu drops down.
#pragma once

#include <cstdint>

#include "win/gdi_font.h"
#include "win/types.h"

// Program variable holding the document option byte (bit 0x10: the Font
// menu lists every font, raster and device faces included).
constexpr int32_t kAppGlobalDocumentOptions = 293;
constexpr uint8_t kOptionListAllFonts = 0x10;

// Empties the Font menu and the system font list and fills both again from
// the screen's fonts; the items are inserted sorted by name.
void BuildFontMenu();
// The same into a given pop-up (0: the list only).
void BuildFontList(HMENU menu);

// The enumeration callback: enters TrueType and vector faces (every face
// while the option that lists all fonts is on). Always 1.
int CALLBACK FONTFUNC(const LOGFONT* logFont, const TEXTMETRIC* metrics, int fontType, LPARAM data);

// The Font menu as it drops down: rebuilt from the screen's fonts, every item
// enabled and only the current font's item checked.
void RebuildFontMenu();
// The 1-based position of the item that names the font of the text selection
// (the current text attributes when nothing is selected), -1 when none does
// (mixed fonts, or a font not listed).
int16_t FindCurrentFontItem();
void UpdateFontMenu(HMENU popup);
