// Scan lines between DIBs and surfaces, through the transfer engine.
#include "platform/gdi/dib_transfer.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/palette_system.h"

namespace {

// Clips a run of scans to the picture; false when none remain.
bool ClipScans(const DibLayout& layout, int32_t& startScan, int32_t& scanCount)
{
    if (startScan < 0 || scanCount <= 0 || startScan >= layout.height)
        return false;
    scanCount = std::min(scanCount, layout.height - startScan);
    return true;
}

} // namespace

int DibSetScans(Surface& dst, const PixelFormat& dstFormat, const DibLayout& layout, const uint8_t* quads,
                int32_t startScan, int32_t scanCount, const uint8_t* bits)
{
    if (!bits || !ClipScans(layout, startScan, scanCount))
        return 0;
    Surface scans = DibScanSurface(layout, const_cast<uint8_t*>(bits), scanCount, nullptr, 0);
    TransferRequest request;
    request.dst = &dst;
    request.dstFormat = dstFormat;
    // The highest scan of the run is row (height - 1 - (start + count - 1)).
    request.dstX = 0;
    request.dstY = layout.height - startScan - scanCount;
    request.dstWidth = layout.width;
    request.dstHeight = scanCount;
    request.src = &scans;
    request.srcFormat = PixelFormat{layout.bitsPerPixel, quads, static_cast<uint16_t>(layout.colourCount)};
    request.srcWidth = layout.width;
    request.srcHeight = scanCount;
    request.rop = 0xCC;
    if (!Transfer(request, nullptr, 0))
        return 0;
    return scanCount;
}

int DibGetScans(const Surface& src, const PixelFormat& srcFormat, const DibLayout& layout, const uint8_t* quads,
                int32_t startScan, int32_t scanCount, uint8_t* bits)
{
    if (!bits || !ClipScans(layout, startScan, scanCount))
        return 0;
    Surface scans = DibScanSurface(layout, bits, scanCount, nullptr, 0);
    TransferRequest request;
    request.dst = &scans;
    request.dstFormat = PixelFormat{layout.bitsPerPixel, quads, static_cast<uint16_t>(layout.colourCount)};
    request.dstWidth = layout.width;
    request.dstHeight = scanCount;
    request.src = &src;
    request.srcFormat = srcFormat;
    request.srcY = layout.height - startScan - scanCount;
    request.srcWidth = layout.width;
    request.srcHeight = scanCount;
    request.rop = 0xCC;
    if (!Transfer(request, nullptr, 0))
        return 0;
    return scanCount;
}

void DibDefaultTable(uint16_t bitsPerPixel, bool paletteScreen, uint8_t* quads)
{
    if (!quads)
        return;
    if (bitsPerPixel == 1) {
        std::memcpy(quads, MonoTable(), 2 * 4);
        return;
    }
    if (bitsPerPixel == 4) {
        std::memcpy(quads, StandardSixteenTable(), 16 * 4);
        return;
    }
    if (bitsPerPixel != 8)
        return;
    if (paletteScreen) {
        std::memcpy(quads, SystemPaletteQuads(), 256 * 4);
        return;
    }
    // Without a palette: the static colours at both ends, a 6 x 6 x 6 colour cube
    // from entry 10 and a ramp of twenty greys before the high static colours.
    auto put = [quads](int i, uint8_t r, uint8_t g, uint8_t b) {
        quads[i * 4] = b;
        quads[i * 4 + 1] = g;
        quads[i * 4 + 2] = r;
        quads[i * 4 + 3] = 0;
    };
    for (uint16_t s = 0; s < kStaticColourCount; ++s) {
        SystemPaletteEntry e = StaticColour(s);
        put(s < 10 ? s : 236 + s, e.red, e.green, e.blue);
    }
    int i = 10;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                put(i++, static_cast<uint8_t>(r * 51), static_cast<uint8_t>(g * 51), static_cast<uint8_t>(b * 51));
    for (int k = 0; k < 20; ++k) {
        uint8_t v = static_cast<uint8_t>(12 * (k + 1));
        put(i++, v, v, v);
    }
}
