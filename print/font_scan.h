// The document's fonts and custom colours, found by one drawing pass that
// draws nothing: every drawing procedure is a no-op and the text, shape and
// some object procedures record what they are given. The lists live from a
// scan until FreeFontScanLists; a second scan before that does nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/long_geometry.h"
#include "render/draw_port.h"
#include "shell/palettes/color_model.h"
#include "win/gdi.h"

#pragma pack(push, 1)
// One font and face the document uses, with the characters it uses in it:
// bit j of word i stands for character 32 x i + j + 1.
struct FontUse {
    int16_t font;     // document font number
    int16_t face;     // bit 0 bold, bit 1 italic
    int16_t oblique;  // 1: the italic is the upright face slanted
    uint32_t characters[8];
};
#pragma pack(pop)
static_assert(sizeof(FontUse) == 38 && offsetof(FontUse, characters) == 6, "a font use is 38 bytes");

constexpr uint16_t kColorCustom = 0x1000; // a named custom colour

// Builds both lists for the objects meeting area (all when null).
void ScanDocumentFonts(const LongRect* area);
void FreeFontScanLists();
// true while the lists exist.
bool FontScanListsExist();

typedef void (*UsedFontProc)(int16_t font, int16_t face, int16_t oblique, void* data);
typedef void (*CustomColorProc)(ColorStruct* color, void* data);
typedef int16_t (*UsedCharacterProc)(uint16_t code, void* data);
// The lists in their order; call only while they exist.
void ForEachUsedFont(UsedFontProc proc, void* data);
void ForEachCustomColor(CustomColorProc proc, void* data);
// proc(code) for each character of (font, face) in ascending order until it
// answers nonzero: 0 when all were visited, 1 when the key is not listed or
// the walk was stopped, -1 without lists.
int16_t ForEachUsedCharacter(UsedCharacterProc proc, int16_t font, int16_t face, void* data);

// The recorders, for the scan's tables.
void NoteCharacter(uint8_t code, int16_t font, int16_t face);
void NotePatternColors(const PortPattern* pattern, const ColorStruct* fore, const ColorStruct* back);

// EnumFontFamilies' callback: the faces a family has (4 bold italic, 1
// bold, 2 italic) into the 16-bit answer word data points at.
int CALLBACK FONTFAMILYFUNC(const LOGFONT* font, const TEXTMETRIC* metrics, int type, LPARAM data);
// A procedure of this module that does nothing and answers 0.
int16_t FontScanNullProc();
