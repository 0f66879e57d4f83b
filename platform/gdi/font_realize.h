// Internal to winplat: a LOGFONT realised for one device scale.
//
// Realised fonts are made once per (LOGFONT, scale) and kept for the life of the
// process, so the same request always answers the same metrics. Everything is
// in whole device pixels: hinted glyphs, advances rounded to the pixel, no
// kerning and no shaping, so the extent of a string is the sum of the advances
// of its characters.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gdi/font_charset.h"
#include "platform/gdi/font_face.h"
#include "win/gdi_font.h"

// Device em heights above this are refused: the font cannot be realised.
constexpr uint32_t kMaxFontPixels = 16384;

// A glyph's hinted outline as FreeType loaded it, kept so that drawing a glyph
// again does not hint it again.
struct GlyphShape {
    bool loaded = false;
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> contours;
    int flags = 0;              // FreeType's outline flags (fill rule, precision)
};

struct RealizedFont {
    LOGFONT logFont{};          // the request as created
    FontFile* file = nullptr;
    FT_Size size = nullptr;     // this realisation's scale of the shared face
    std::string faceName;
    uint32_t ppemX = 0;         // em width and height in device pixels
    uint32_t ppemY = 0;
    CharDecoding decoding = CharDecoding::Ansi;
    bool vertical = false;
    bool synthesiseBold = false;
    bool synthesiseItalic = false;
    int32_t boldPixels = 0;     // how much synthesised bold widens each glyph
    int32_t escapement = 0;     // tenths of a degree, 0 to 3599

    TEXTMETRIC metrics{};       // device pixels
    int32_t underlinePosition = 0;  // from the baseline down to the underline's top, pixels
    int32_t underlineThickness = 1;
    int32_t strikeoutPosition = 0;  // from the baseline up to the strike-out's top, pixels
    int32_t strikeoutThickness = 1;

    mutable std::unordered_map<uint32_t, int32_t> advances;  // by glyph index
    mutable std::unordered_map<uint32_t, GlyphShape> shapes;  // by glyph index
};

// Device pixels per logical unit in x and y (both positive).
struct FontScale {
    double x = 1.0;
    double y = 1.0;
};

// The realisation of `logFont` at `scale`, or nullptr when it cannot be made
// (no face installed, or a size beyond kMaxFontPixels).
const RealizedFont* RealizeFont(const LOGFONT& logFont, FontScale scale);

// The glyph of a character code (see ReadCharacter); 0 is the face's missing glyph.
FT_UInt GlyphForCharacter(const RealizedFont& font, uint32_t code);

// Whether the glyph of `code` stands upright in a vertical ("@") font.
bool IsUprightInVerticalFont(const RealizedFont& font, uint32_t code);

// The advance of a glyph in whole device pixels.
int32_t GlyphAdvance(const RealizedFont& font, FT_UInt glyph);

// The advance of the character at `text`, and the bytes it takes.
int32_t CharacterAdvance(const RealizedFont& font, const uint8_t* text, size_t remaining, size_t* used);

// Loads a glyph's hinted outline at the font's size into `outline` (a new
// outline the caller frees with FT_Outline_Done), in 26.6 device pixels with
// y up and the origin on the baseline, synthesised bold and italic applied.
bool LoadGlyphOutline(const RealizedFont& font, FT_UInt glyph, FT_Outline* outline);
