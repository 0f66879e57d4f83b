// Font provision for PostScript output: where the printer gets each font the
// document uses (the type manager through the driver, a Type 1 font made
// from the TrueType font, or a resident printer font), the re-encoding of
// each under the program's own name with the Windows character set, and the
// font lines of the document header.
#pragma once

#include <cstdint>

#include "print/ps_font_names.h"
#include "win/gdi_font.h"

// What the program knows of a document font for printing.
struct PSFontKind {
    uint8_t name[kMappedFontNameSize]; // counted: the printer font name when replaced
    bool replaced;                     // MapFontName found a printer font
    bool trueType;                     // the system font list marks it TrueType
    bool doubleByte;
};
void ClassifyPSFont(int16_t font, int16_t face, PSFontKind* out);

// Selects (font, face) in the current port at 12 points, keeping the port's
// size, and reads the selected font's LOGFONT; false when there is none.
bool ReadPortLogFont(int16_t font, int16_t face, LOGFONT* out);

// The name the text output selects: "___FN", the font number, and "-" with
// face & 3 for a bold or italic face ("___FN12-3"). out holds at least
// kPSFontNameSize bytes.
void PSFontName(int16_t font, int16_t face, char* out);

// The font provision of the prolog: the copyfont procedure, then the
// downloads of every used font. The two words are not read.
void PSWriteFontSetup(int16_t, int16_t);
// The re-encoding of the setup: every provided font defined again under its
// PSFontName with the Windows character set (or its own encoding).
void PSWriteFontEncodings();
// The font lines of the header, as a used-font procedure: state points at
// two bytes, the pass (0, then 1) and the first-line flag (1 until a line
// has been written).
void PSWriteFontList(int16_t font, int16_t face, int16_t oblique, void* state);
