// TrueType fonts sent to a PostScript printer as Type 1 fonts: the glyph
// outlines are read from the platform in their native form, their quadratic
// splines turned into cubic curves, and each used character written as an
// encrypted Type 1 charstring in a font resource of the prolog. The glyph
// reader also gives the text output its outlines for double-byte fonts.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/long_geometry.h"
#include "print/ps_font_names.h"
#include "win/types.h"

constexpr int32_t kCharstringBufferSize = 4096;

// One cubic piece of a glyph contour in glyph space (v is y, up; h is x). A
// straight piece has control1 = start and control2 = end.
struct GlyphSegment {
    LongPt start;
    LongPt control1;
    LongPt control2;
    LongPt end;
};

// Answers 0 to go on; anything else stops the walk and is handed back.
typedef int16_t (*GlyphSegmentProc)(int16_t contour, const GlyphSegment* segment, void* data);

// The DC the glyphs are read from: the print job's memory DC, or the current
// port's DC outside a job.
HDC PSGlyphDC();

// Reads one glyph of the glyph DC's font and hands every segment of every
// contour to callback in order. sx and sy scale the glyph (for a double-byte
// font they are applied to the read coordinates). Answers 0, the first
// nonzero callback answer, 1 when the glyph has no outline or cannot be
// read, -1 when memory runs out.
int16_t GetGlyphSegments(const char* character, Fixed sx, Fixed sy, GlyphSegmentProc callback, void* data);

// The segments of one closed contour of n points (n below 2: none): runs of
// on-curve points are lines, off-curve points quadratic controls with the
// on-curve point halfway between two controls implied, each quadratic handed
// on as a cubic.
int16_t WalkGlyphContour(int32_t n, const Fixed* x, const Fixed* y, const uint8_t* onCurve, int16_t contour,
                         GlyphSegmentProc callback, void* data);

// The downloaded font's name: the document font name without its characters
// of code 32 or less, the font number, and "-" with face & 3 for a bold or
// italic face ("TimesNewRoman5-2"). out holds kPSFontNameSize bytes.
void TrueTypeFontName(int16_t font, int16_t face, char* out);

// Writes the Type 1 font resource of (font, face) with the characters the
// font scan found; name (kPSFontNameSize bytes, may be null) receives its
// name. 0 when the font has no outline metrics (not TrueType), else 1.
int16_t DownloadTrueTypeFont(int16_t font, int16_t face, char* name);

// A Type 1 charstring in the making. Writes past the capacity are dropped
// and mark the charstring as overflowed.
struct CharstringBuilder {
    uint8_t* buffer;
    int32_t capacity;
    int32_t count;
    Fixed x;         // the last point, unrounded
    Fixed y;
    int16_t contour; // -1 before the first contour
    bool overflow;
};

void CharstringBegin(CharstringBuilder* builder, uint8_t* buffer, int32_t capacity);
// A Fixed operand rounded to the nearest integer (halves up).
void CharstringPutFixed(CharstringBuilder* builder, Fixed value);
// An integer operand in the Type 1 number encoding.
void CharstringPutNumber(CharstringBuilder* builder, int32_t value);
void CharstringPutCommand(CharstringBuilder* builder, uint8_t command);
// The shortest move, line or curve from the current point.
void CharstringMoveTo(CharstringBuilder* builder, Fixed x, Fixed y);
void CharstringLineTo(CharstringBuilder* builder, Fixed x, Fixed y);
void CharstringCurveTo(CharstringBuilder* builder, const LongPt* c1, const LongPt* c2, const LongPt* end);

// The charstring of character code c of the glyph DC's font (em square em
// units), encrypted and written as "/Xnn count RD hex ND".
void WriteGlyphCharstring(uint8_t code, int16_t em, uint8_t* buffer, int32_t capacity);
