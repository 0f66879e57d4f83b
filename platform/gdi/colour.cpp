// Colour matching: COLORREFs to surface pixels and back.
#include "platform/gdi/colour.h"

#include "platform/gdi/bitmap.h"
#include "platform/gdi/palette_internal.h"
#include "platform/gdi/palette_system.h"

uint32_t NearestRgbQuad(const uint8_t* table, uint32_t count, uint8_t r, uint8_t g, uint8_t b)
{
    if (!table || count == 0)
        return 0;
    uint32_t best = 0;
    int32_t bestDistance = INT32_MAX;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* q = table + i * 4;
        int32_t db = q[0] - b, dg = q[1] - g, dr = q[2] - r;
        int32_t distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
            if (distance == 0)
                break;
        }
    }
    return best;
}

COLORREF ResolveColour(COLORREF colour, HPALETTE palette)
{
    uint8_t flags = static_cast<uint8_t>(colour >> 24);
    if (flags != 1)
        return colour & 0x00FFFFFF;
    const PaletteObject* object = GdiFind<PaletteObject>(palette ? palette : DefaultPalette());
    if (!object || object->entries.empty())
        return 0;
    WORD index = LOWORD(colour);
    const PALETTEENTRY& e = index < object->entries.size() ? object->entries[index] : object->entries[0];
    return RGB(e.peRed, e.peGreen, e.peBlue);
}

uint32_t MatchColour(const Surface& surface, COLORREF colour, HPALETTE palette)
{
    // 8-bit device surfaces draw system palette slots, chosen by the palette.
    if (surface.bitsPerPixel == 8 && surface.colourTable == SystemPaletteQuads())
        return PaletteDevicePixel(palette, colour);
    COLORREF rgb = ResolveColour(colour, palette);
    uint8_t r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
    if (surface.bitsPerPixel == 24)
        return b | (g << 8) | (static_cast<uint32_t>(r) << 16);
    if (surface.colourTable && surface.colourCount > 0)
        return NearestRgbQuad(surface.colourTable, surface.colourCount, r, g, b);
    if (surface.bitsPerPixel == 1)
        return (r * 30 + g * 59 + b * 11) >= 128 * 100 ? 1 : 0;
    uint16_t count = 0;
    const uint8_t* table = DeviceColourTable(surface.bitsPerPixel, &count);
    return NearestRgbQuad(table, count, r, g, b);
}

COLORREF PixelColour(const Surface& surface, uint32_t pixel)
{
    if (surface.bitsPerPixel == 24)
        return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    const uint8_t* table = surface.colourTable;
    uint16_t count = surface.colourCount;
    if (!table || count == 0) {
        if (surface.bitsPerPixel == 1)
            return pixel ? RGB(255, 255, 255) : RGB(0, 0, 0);
        table = DeviceColourTable(surface.bitsPerPixel, &count);
    }
    if (!table || pixel >= count)
        return RGB(0, 0, 0);
    const uint8_t* q = table + pixel * 4;
    return RGB(q[2], q[1], q[0]);
}
