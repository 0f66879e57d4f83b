// Pixel formats: default colour tables, colour matching and single pixels.
#include "platform/gdi/blit.h"
#include "platform/gdi/palette_system.h"

namespace {

const uint8_t kMonoTable[2 * 4] = {0, 0, 0, 0, 255, 255, 255, 0};

// The sixteen colours of a 4-bit device, RGBQUAD order.
const uint8_t kSixteenTable[16 * 4] = {
    0,   0,   0,   0, 0,   0,   128, 0, 0,   128, 0,   0, 0,   128, 128, 0,
    128, 0,   0,   0, 128, 0,   128, 0, 128, 128, 0,   0, 192, 192, 192, 0,
    128, 128, 128, 0, 0,   0,   255, 0, 0,   255, 0,   0, 0,   255, 255, 0,
    255, 0,   0,   0, 255, 0,   255, 0, 255, 255, 0,   0, 255, 255, 255, 0,
};

struct Table {
    const uint8_t* quads;
    uint32_t count;
};

Table TableOf(const PixelFormat& format)
{
    uint32_t limit = format.bitsPerPixel <= 8 ? 1u << format.bitsPerPixel : 0;
    if (format.table)
        return Table{format.table, format.count < limit ? format.count : limit};
    switch (format.bitsPerPixel) {
    case 1:
        return Table{kMonoTable, 2};
    case 4:
        return Table{kSixteenTable, 16};
    case 8:
        return Table{SystemPaletteQuads(), 256};
    default:
        return Table{nullptr, 0};
    }
}

} // namespace

const uint8_t* MonoTable()
{
    return kMonoTable;
}

const uint8_t* StandardSixteenTable()
{
    return kSixteenTable;
}

uint32_t MatchPixel(const PixelFormat& format, PlainColour colour)
{
    int red = colour & 0xFF;
    int green = (colour >> 8) & 0xFF;
    int blue = (colour >> 16) & 0xFF;
    if (format.bitsPerPixel == 24)
        return static_cast<uint32_t>(blue | green << 8 | red << 16);
    Table table = TableOf(format);
    uint32_t best = 0;
    int bestDistance = 1 << 30;
    for (uint32_t i = 0; i < table.count; ++i) {
        const uint8_t* quad = table.quads + i * 4;
        int db = quad[0] - blue;
        int dg = quad[1] - green;
        int dr = quad[2] - red;
        int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
            if (distance == 0)
                break;
        }
    }
    return best;
}

PlainColour PixelColour(const PixelFormat& format, uint32_t pixel)
{
    if (format.bitsPerPixel == 24)
        return ((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16);
    Table table = TableOf(format);
    if (pixel >= table.count)
        return 0;
    const uint8_t* quad = table.quads + pixel * 4;
    return static_cast<PlainColour>(quad[2] | quad[1] << 8 | quad[0] << 16);
}
