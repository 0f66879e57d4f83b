// Macintosh character codes of text read from Macintosh-order documents, and
// the font-name prefix test used when Macintosh font names are mapped.
#pragma once

#include <cstdint>

// Fills the 256-entry Macintosh-to-Windows table (codes below 0x80 and codes
// with no Windows counterpart map to themselves).
void BuildMacCharTable();

// The table; built on first use.
const uint8_t* MacCharTable();

// Rewrites count bytes of Macintosh text as Windows characters in place.
void ConvertMacText(uint8_t* text, int32_t count);

// 1 when the first five characters of the counted name's body equal the first
// five of the NUL-terminated string (a name or string ending sooner compares
// its end as NUL), else 0.
int16_t MatchFontNamePrefix(const uint8_t* countedName, const char* string);
