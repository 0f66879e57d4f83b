// Internal to winplat: where the characters of a string go. Every advance is a
// whole number of device pixels: the glyph's hinted advance, plus the DC's
// character extra, plus its share of the justification on break characters, or
// else the caller's own widths (ExtTextOut's lpDx). The extent of a string is
// the sum of its advances, so text drawn in pieces lands where it lands whole.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/font_object.h"

struct TextCharacter {
    uint32_t code = 0;
    FT_UInt glyph = 0;
    int32_t offset = 0;      // device pixels from the start of the run
    int32_t advance = 0;
};

struct TextRun {
    std::vector<TextCharacter> characters;
    int32_t width = 0;       // device pixels
};

// Lays out `count` bytes. `dx` (logical widths, one per byte, may be NULL)
// replaces the advances. With `consumeJustification` the DC's remaining
// justification is used up by the breaks of this run, as drawing does;
// measuring leaves it.
void LayoutText(DCObject& dc, const RealizedFont& font, const uint8_t* text, size_t count, const int16_t* dx,
                bool consumeJustification, TextRun* run);
