// Reading and checking packed DIB headers.
#include "platform/gdi/dib.h"

#include <cstdint>

namespace {

// Offsets of the BITMAPINFOHEADER fields.
enum : size_t {
    kSize = 0,
    kWidth = 4,
    kHeight = 8,
    kPlanes = 12,
    kBitCount = 14,
    kCompression = 16,
    kSizeImage = 20,
    kClrUsed = 32,
};

void Put32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

void Put16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

} // namespace

uint32_t DibField32(const uint8_t* header, size_t offset)
{
    const uint8_t* p = header + offset;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint16_t DibField16(const uint8_t* header, size_t offset)
{
    return static_cast<uint16_t>(header[offset] | header[offset + 1] << 8);
}

uint32_t DibStride(int32_t width, uint16_t bitsPerPixel)
{
    return static_cast<uint32_t>((static_cast<uint64_t>(width) * bitsPerPixel + 31) / 32 * 4);
}

bool DibReadLayout(const uint8_t* header, size_t available, uint16_t usage, DibLayout* layout)
{
    if (!header || !layout || available < kDibHeaderSize)
        return false;
    if (usage != kDibRgbColours && usage != kDibPalColours)
        return false;
    if (DibField32(header, kSize) != kDibHeaderSize)
        return false;
    int32_t width = static_cast<int32_t>(DibField32(header, kWidth));
    int32_t height = static_cast<int32_t>(DibField32(header, kHeight));
    uint16_t bits = DibField16(header, kBitCount);
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767)
        return false;
    if (DibField16(header, kPlanes) != 1 || DibField32(header, kCompression) != 0)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24)
        return false;

    uint32_t used = DibField32(header, kClrUsed);
    uint32_t full = bits <= 8 ? 1u << bits : 0;
    uint32_t count = used == 0 ? full : used;
    if ((bits <= 8 && count > full) || count > 256)
        return false;
    // 24-bit DIBs have no table to index; only DIB_RGB_COLORS describes them.
    if (bits == 24 && usage == kDibPalColours)
        return false;

    uint64_t stride = DibStride(width, bits);
    uint64_t image = stride * static_cast<uint64_t>(height);
    if (image > 0x7FFFFFFF)
        return false;
    uint32_t sizeImage = DibField32(header, kSizeImage);
    if (sizeImage != 0 && sizeImage < image)
        return false;

    uint32_t tableBytes = count * (usage == kDibPalColours ? 2 : 4);
    if (available - kDibHeaderSize < tableBytes)
        return false;

    layout->width = width;
    layout->height = height;
    layout->bitsPerPixel = bits;
    layout->colourCount = count;
    layout->tableBytes = tableBytes;
    layout->stride = static_cast<uint32_t>(stride);
    layout->imageBytes = static_cast<uint32_t>(image);
    return true;
}

void DibWriteHeader(uint8_t* header, int32_t width, int32_t height, uint16_t bitsPerPixel, uint32_t colourCount)
{
    for (size_t i = 0; i < kDibHeaderSize; ++i)
        header[i] = 0;
    Put32(header + kSize, kDibHeaderSize);
    Put32(header + kWidth, static_cast<uint32_t>(width));
    Put32(header + kHeight, static_cast<uint32_t>(height));
    Put16(header + kPlanes, 1);
    Put16(header + kBitCount, bitsPerPixel);
    Put32(header + kClrUsed, colourCount);
}

Surface DibScanSurface(const DibLayout& layout, uint8_t* bits, int32_t scanCount, uint8_t* table,
                       uint16_t tableCount)
{
    Surface surface;
    surface.width = layout.width;
    surface.height = scanCount;
    surface.bitsPerPixel = layout.bitsPerPixel;
    surface.stride = static_cast<int32_t>(layout.stride);
    surface.bottomUp = true;
    surface.bits = bits;
    surface.colourTable = table;
    surface.colourCount = tableCount;
    return surface;
}
