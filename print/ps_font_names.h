// The printer's resident fonts in place of Windows fonts: Helv and Tms Rmn
// always, and the TrueType core fonts when the page set-up asks for printer
// fonts while printing.
#pragma once

#include <cstdint>

constexpr int16_t kFontFaceBold = 1;
constexpr int16_t kFontFaceItalic = 2;
constexpr int kMappedFontNameSize = 32; // a counted name buffer, length byte included
// Room for a PostScript font name the program makes: a document font name,
// its number and the face suffix, NUL-terminated.
constexpr int kPSFontNameSize = 48;

// name is a counted string in a buffer of at least kMappedFontNameSize
// bytes; face bit 0 bold, bit 1 italic. 1 when the name was replaced by a
// printer font name (counted too); symbol (may be null) is set to 1 for
// Symbol and to 0 when the printer-font table was consulted for another name.
uint8_t MapFontName(uint8_t* name, int16_t face, int16_t* symbol);
