// The "DIB" device: a DC that draws in place into a caller's packed DIB (a
// BITMAPINFOHEADER, its colour table, then the bottom-up bits). The header is
// outside bytes, so every size is checked before a surface is laid over it.
#include <cstring>

#include "platform/gdi/dc.h"

namespace {

constexpr int32_t kMaxSide = 32767;

// Colour-table entries of a DIB of `bits` per pixel, or -1 when the header's
// count is impossible.
int32_t DibColourCount(const BITMAPINFOHEADER& header)
{
    if (header.biBitCount == 24)
        return header.biClrUsed <= 256 ? static_cast<int32_t>(header.biClrUsed) : -1;
    int32_t full = 1 << header.biBitCount;
    if (header.biClrUsed == 0)
        return full;
    return header.biClrUsed <= static_cast<DWORD>(full) ? static_cast<int32_t>(header.biClrUsed) : -1;
}

} // namespace

HDC CreateDibDevice(const void* packedDib)
{
    if (!packedDib)
        return 0;
    BITMAPINFOHEADER header;
    std::memcpy(&header, packedDib, sizeof header);
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biSize > 1024)
        return 0;
    if (header.biWidth <= 0 || header.biHeight <= 0 || header.biWidth > kMaxSide || header.biHeight > kMaxSide)
        return 0;
    if (header.biPlanes != 1 || header.biCompression != BI_RGB)
        return 0;
    if (header.biBitCount != 1 && header.biBitCount != 4 && header.biBitCount != 8 && header.biBitCount != 24)
        return 0;
    int32_t colours = DibColourCount(header);
    if (colours < 0)
        return 0;
    int64_t stride = ((static_cast<int64_t>(header.biWidth) * header.biBitCount + 31) / 32) * 4;
    int64_t imageSize = stride * header.biHeight;
    // A stated image size smaller than the rows it must hold does not describe
    // these bits.
    if (header.biSizeImage != 0 && header.biSizeImage < imageSize)
        return 0;

    auto dc = std::make_unique<DCObject>();
    dc->type = DCType::Dib;
    uint8_t* base = static_cast<uint8_t*>(const_cast<void*>(packedDib));
    Surface& s = dc->dibSurface;
    s.width = header.biWidth;
    s.height = header.biHeight;
    s.bitsPerPixel = header.biBitCount;
    s.stride = static_cast<int32_t>(stride);
    s.bottomUp = true;
    s.colourTable = header.biBitCount <= 8 ? base + header.biSize : nullptr;
    s.colourCount = header.biBitCount <= 8 ? static_cast<uint16_t>(colours) : 0;
    s.bits = base + header.biSize + static_cast<size_t>(colours) * 4;
    dc->surface = &dc->dibSurface;
    dc->deviceBitsPerPixel = header.biBitCount;
    return DCCreate(std::move(dc));
}
