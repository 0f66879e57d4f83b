// Internal to winplat: font files and how a LOGFONT's face name, pitch, family
// and character set choose one.
//
// The common Windows faces map to metric-compatible free faces by a fixed table;
// any other name is looked up through fontconfig and taken only when fontconfig
// has that very family, so that what a name means never depends on fontconfig's
// fallback order. A name that is not installed is replaced by the face the
// table gives for the request's pitch and family, as the Windows font mapper
// falls back on pitch and family.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

#include "win/gdi_font.h"

// One face of one font file, opened once per process and kept open.
struct FontFile {
    std::string path;
    int index = 0;
    FT_Face face = nullptr;
    std::string style;      // "Regular", "Bold Italic", ...
    uint16_t weight = 400;  // OS/2 weight class
    bool bold = false;      // the face is itself bold (weight 600 or more)
    bool italic = false;    // the face is itself italic or oblique
    bool symbol = false;    // symbol-encoded: bytes are glyph codes
    bool japanese = false;  // carries the Japanese characters of code page 932
    bool fixedPitch = false;
    bool cubic = false;     // outlines are cubic (CFF), not TrueType's quadratic
    uint8_t familyClass = FF_DONTCARE; // FF_* guessed from the face's PANOSE class
};

// The FreeType library every font engine call shares.
FT_Library FontLibrary();

// A realisation's choice of face.
struct FaceChoice {
    FontFile* file = nullptr;
    std::string faceName;   // the typeface name GetTextFace answers
    uint8_t pitchAndFamily = 0;  // FF_* | pitch, for tmPitchAndFamily
    uint8_t charSet = ANSI_CHARSET;
    bool vertical = false;  // an "@" name: double-byte glyphs stand upright
    bool synthesiseBold = false;
    bool synthesiseItalic = false;
};

// Chooses the face for `logFont`. Answers false when no usable face is
// installed at all.
bool ChooseFace(const LOGFONT& logFont, FaceChoice* choice);

// A typeface the font enumeration reports.
struct EnumeratedFamily {
    std::string name;       // at most LF_FACESIZE - 1 bytes
    uint8_t charSet = ANSI_CHARSET;
    uint8_t pitchAndFamily = 0;
};

// Every typeface, once, in the order of their names (compared without regard
// to ASCII case): the Windows TrueType names of the table, then every
// installed scalable family. Computed once.
const std::vector<EnumeratedFamily>& EnumerateFamilies();

// The installed styles of a typeface name (a table name or an installed
// family), regular first; empty when the name is unknown.
std::vector<FontFile*> FamilyStyles(const char* name);

// Case-insensitive (ASCII) comparison of two names.
bool SameFaceName(const char* a, const char* b);
