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

uint32_t ReadPixel(const Surface& surface, int32_t x, int32_t y)
{
    if (!surface.bits || x < 0 || y < 0 || x >= surface.width || y >= surface.height)
        return 0;
    const uint8_t* row = surface.Row(y);
    switch (surface.bitsPerPixel) {
    case 1:
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
        return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
    case 8:
        return row[x];
    case 24:
        return static_cast<uint32_t>(row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16);
    default:
        return 0;
    }
}

void WritePixel(Surface& surface, int32_t x, int32_t y, uint32_t value)
{
    if (!surface.bits || x < 0 || y < 0 || x >= surface.width || y >= surface.height)
        return;
    uint8_t* row = surface.Row(y);
    switch (surface.bitsPerPixel) {
    case 1: {
        uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
        row[x >> 3] = static_cast<uint8_t>((value & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
        return;
    }
    case 4: {
        uint8_t& byte = row[x >> 1];
        byte = (x & 1) ? static_cast<uint8_t>((byte & 0xF0) | (value & 0x0F))
                       : static_cast<uint8_t>((byte & 0x0F) | (value & 0x0F) << 4);
        return;
    }
    case 8:
        row[x] = static_cast<uint8_t>(value);
        return;
    case 24:
        row[3 * x] = static_cast<uint8_t>(value);
        row[3 * x + 1] = static_cast<uint8_t>(value >> 8);
        row[3 * x + 2] = static_cast<uint8_t>(value >> 16);
        return;
    default:
        return;
    }
}
