// Brush objects and their realisation on a surface.
#include "platform/gdi/brush.h"

#include "platform/gdi/bitmap.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/raster.h"

namespace {

// 8x8 hatch masks, row 0 first, bit 7 the leftmost pixel: set bits are lines.
void HatchBits(int hatch, uint8_t bits[8])
{
    for (int row = 0; row < 8; ++row) {
        uint8_t forward = static_cast<uint8_t>(0x80 >> row);  // "\"
        uint8_t backward = static_cast<uint8_t>(0x01 << row); // "/"
        uint8_t horizontal = row == 3 ? 0xFF : 0x00;
        uint8_t vertical = 0x08;
        switch (hatch) {
        case HS_HORIZONTAL: bits[row] = horizontal; break;
        case HS_VERTICAL: bits[row] = vertical; break;
        case HS_FDIAGONAL: bits[row] = forward; break;
        case HS_BDIAGONAL: bits[row] = backward; break;
        case HS_CROSS: bits[row] = horizontal | vertical; break;
        default: bits[row] = forward | backward; break; // HS_DIAGCROSS
        }
    }
}

HBRUSH AddBrush(std::unique_ptr<BrushObject> brush)
{
    return GdiAddObject(std::move(brush));
}

} // namespace

HBRUSH CreateSolidBrush(COLORREF colour)
{
    auto brush = std::make_unique<BrushObject>();
    brush->style = BS_SOLID;
    brush->colour = colour;
    return AddBrush(std::move(brush));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF colour)
{
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS)
        return 0;
    auto brush = std::make_unique<BrushObject>();
    brush->style = BS_HATCHED;
    brush->colour = colour;
    brush->hatch = static_cast<int16_t>(hatch);
    return AddBrush(std::move(brush));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    const BitmapObject* source = GdiFind<BitmapObject>(bitmap);
    if (!source || source->surface.width <= 0 || source->surface.height <= 0)
        return 0;
    const Surface& s = source->surface;
    auto brush = std::make_unique<BrushObject>();
    brush->style = BS_PATTERN;
    brush->hatch = static_cast<int16_t>(bitmap);
    // The brush keeps its own copy: the bitmap may be deleted afterwards. A
    // bitmap smaller than 8x8 repeats.
    brush->patternIsMono = s.bitsPerPixel == 1 && !s.colourTable;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            uint32_t pixel = ReadPixel(s, x % s.width, y % s.height);
            if (brush->patternIsMono)
                brush->monoPattern[y] |= static_cast<uint8_t>(pixel ? (0x80 >> x) : 0);
            else
                brush->colourPattern[y * 8 + x] = PixelColour(s, pixel);
        }
    }
    return AddBrush(std::move(brush));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush)
{
    if (!brush)
        return 0;
    switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    case BS_HATCHED: return CreateHatchBrush(brush->lbHatch, brush->lbColor);
    case BS_PATTERN: return CreatePatternBrush(static_cast<HBITMAP>(brush->lbHatch));
    case BS_NULL: {
        auto made = std::make_unique<BrushObject>();
        made->style = BS_NULL;
        return AddBrush(std::move(made));
    }
    case BS_DIBPATTERN:
        // lbColor carries the usage, lbHatch the global handle of the packed DIB.
        return CreateDIBPatternBrush(static_cast<HGLOBAL>(brush->lbHatch), LOWORD(brush->lbColor));
    default: return 0;
    }
}

PixelFill SolidFill(const DCObject& dc, COLORREF colour)
{
    PixelFill fill;
    if (!dc.surface)
        return fill;
    fill.isNull = false;
    fill.isSolid = true;
    fill.pixel = MatchColour(*dc.surface, colour, dc.state.palette);
    return fill;
}

PixelFill RealizeBrush(const DCObject& dc, const BrushObject* brush)
{
    PixelFill fill;
    if (!brush || !dc.surface || brush->style == BS_NULL)
        return fill;
    if (brush->style == BS_SOLID)
        return SolidFill(dc, brush->colour);
    const Surface& s = *dc.surface;
    const HPALETTE palette = dc.state.palette;
    fill.isNull = false;
    fill.originX = dc.state.brushOrgInUse.x;
    fill.originY = dc.state.brushOrgInUse.y;
    if (brush->style == BS_HATCHED) {
        uint8_t bits[8];
        HatchBits(brush->hatch, bits);
        uint32_t line = MatchColour(s, brush->colour, palette);
        uint32_t gap = MatchColour(s, dc.state.bkColour, palette);
        bool transparent = dc.state.bkMode == TRANSPARENT;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                bool isLine = bits[y] & (0x80 >> x);
                fill.pattern[y][x] = isLine ? line : gap;
            }
            if (transparent)
                fill.skip[y] = static_cast<uint8_t>(~bits[y]);
        }
        fill.hasSkip = transparent;
        return fill;
    }
    if (brush->patternIsMono) {
        uint32_t text = MatchColour(s, dc.state.textColour, palette);
        uint32_t back = MatchColour(s, dc.state.bkColour, palette);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                fill.pattern[y][x] = (brush->monoPattern[y] & (0x80 >> x)) ? back : text;
        return fill;
    }
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            fill.pattern[y][x] = MatchColour(s, brush->colourPattern[y * 8 + x], palette);
    return fill;
}
