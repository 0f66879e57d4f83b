// Internal to winplat: GetGlyphOutline's answers built from a glyph's outline.
#pragma once

#include <vector>

#include "platform/gdi/font_realize.h"

// A glyph's hinted outline in the font's frame turned by `matrix` (16.16) and
// then by the font's escapement: 26.6 device pixels, y up. Its advance vector is
// turned the same way.
struct TransformedGlyph {
    FT_Outline outline{};
    bool hasOutline = false;
    FT_Vector advance{0, 0};   // 26.6
};

bool TransformGlyph(const RealizedFont& font, FT_UInt glyph, const FT_Matrix& matrix, TransformedGlyph* out);
void ReleaseGlyph(TransformedGlyph* glyph);

// The glyph's metrics as GetGlyphOutline gives them.
GLYPHMETRICS GlyphMetricsOf(const TransformedGlyph& glyph);

// The bytes of GGO_BITMAP: one bit a pixel, rows top first, each row padded to
// four bytes, over the black box of GlyphMetricsOf.
std::vector<uint8_t> GlyphBitmap(const TransformedGlyph& glyph);

// The bytes of GGO_NATIVE: per contour a TTPOLYGONHEADER and its TTPOLYCURVE
// records, lines and quadratic splines, in 16.16 device pixels. Cubic outlines
// are approximated by two quadratics per curve.
std::vector<uint8_t> GlyphNativeOutline(const TransformedGlyph& glyph, bool cubic);
