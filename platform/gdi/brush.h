// Internal to winplat: brush objects and how a DC realises one for drawing.
#pragma once

#include "platform/gdi/gdi_object.h"
#include "win/types.h"

struct DCObject;
struct Surface;

struct BrushObject : GdiObject {
    static constexpr GdiKind Kind = GdiKind::Brush;
    BrushObject() : GdiObject(Kind) {}

    UINT style = 0;        // BS_*
    COLORREF colour = 0;   // BS_SOLID, BS_HATCHED
    int16_t hatch = 0;     // HS_* for BS_HATCHED; GetObject's lbHatch otherwise

    // An 8x8 pattern (BS_PATTERN, BS_DIBPATTERN), copied when the brush is made.
    // A monochrome pattern keeps its bits (row 0 first, bit 7 of a byte is the
    // leftmost pixel; 0 draws in the text colour, 1 in the background colour).
    // A colour pattern keeps a COLORREF per pixel (may be PALETTEINDEX values),
    // matched to the surface when the brush is realised.
    bool patternIsMono = false;
    uint8_t monoPattern[8] = {};
    COLORREF colourPattern[64] = {};
    WORD usage = 0;        // DIB_RGB_COLORS or DIB_PAL_COLORS for BS_DIBPATTERN
};

// A brush turned into pixel values of one surface, ready for span filling.
struct PixelFill {
    bool isNull = true;          // BS_NULL: nothing is painted
    bool isSolid = false;        // every pixel is `pixel`
    uint32_t pixel = 0;
    uint32_t pattern[8][8] = {}; // [row][column] pixel values
    uint8_t skip[8] = {};        // bit (0x80 >> column) set: leave that pixel (transparent hatch gaps)
    bool hasSkip = false;
    int32_t originX = 0;         // the surface position where pattern[0][0] falls
    int32_t originY = 0;

    uint32_t At(int32_t x, int32_t y) const
    {
        return isSolid ? pixel : pattern[(y - originY) & 7][(x - originX) & 7];
    }
};

// Realises `brush` for drawing through `dc` onto its surface: colours matched to
// the surface, mono patterns coloured by the DC's text and background colours,
// hatches by the brush colour over the background colour (OPAQUE) or with
// transparent gaps, aligned to the brush origin the DC captured when the brush
// was selected.
PixelFill RealizeBrush(const DCObject& dc, const BrushObject* brush);
// A solid fill of one colour.
PixelFill SolidFill(const DCObject& dc, COLORREF colour);
