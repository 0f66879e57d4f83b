// The DIB functions: device bitmaps from and to DIBs, DIBs onto devices, and DIB
// pattern brushes. Headers come from callers and from documents, so every one is
// checked (DibReadLayout) before its table or bits are touched.
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit_dc.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/dib_transfer.h"
#include "platform/gdi/palette_internal.h"
#include "platform/gdi/rop3.h"
#include "win/global_memory.h"
#include "win/gdi.h"

namespace {

// A checked DIB header with its colour table as RGBQUAD entries (DIB_PAL_COLORS
// indexes looked up in `palette`).
struct DibSource {
    DibLayout layout;
    uint8_t quads[256 * 4] = {};
};

bool ReadDib(const void* info, size_t available, UINT usage, HPALETTE palette, DibSource& dib)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(info);
    if (!DibReadLayout(bytes, available, usage, &dib.layout))
        return false;
    const uint8_t* table = bytes + kDibHeaderSize;
    if (usage == DIB_PAL_COLORS)
        PaletteIndexesToQuads(palette, table, dib.layout.colourCount, dib.quads);
    else
        std::memcpy(dib.quads, table, dib.layout.colourCount * 4);
    return true;
}

PixelFormat DibFormat(const DibSource& dib)
{
    return PixelFormat{dib.layout.bitsPerPixel, dib.quads, static_cast<uint16_t>(dib.layout.colourCount)};
}

HPALETTE PaletteOf(const DCObject* dc)
{
    return dc ? dc->state.palette : 0;
}

bool PaletteScreen()
{
    return ScreenBitsPerPixel() == 8;
}

// Everything StretchDIBits and SetDIBitsToDevice share once the source is a
// surface and the rectangles are surface pixels.
int DibToDevice(DCObject& dc, const DibSource& dib, Surface& source, int32_t dstX, int32_t dstY, int32_t dstWidth,
                int32_t dstHeight, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight, uint8_t rop)
{
    TransferRequest request;
    request.dst = dc.surface;
    request.dstFormat = DeviceFormat(*dc.surface);
    request.dstX = dstX;
    request.dstY = dstY;
    request.dstWidth = dstWidth;
    request.dstHeight = dstHeight;
    request.src = &source;
    request.srcFormat = DibFormat(dib);
    request.srcX = srcX;
    request.srcY = srcY;
    request.srcWidth = srcWidth;
    request.srcHeight = srcHeight;
    request.rop = rop;
    request.stretchMode = dc.state.stretchBltMode;
    request.colours = DeviceColours(dc, nullptr);

    BlitPattern pattern;
    PatternStorage storage;
    if (Rop3UsesPattern(rop)) {
        if (!DevicePattern(dc, pattern, storage))
            return -1;   // a null brush paints nothing
        request.pattern = &pattern;
    }
    std::vector<PixelRect> clip = DeviceClip(dc);
    if (clip.empty())
        return -1;
    return Transfer(request, clip.data(), clip.size()) ? 1 : 0;
}

// Source rows of a DIB picture in [top, bottom) clipped to the picture.
int ScanCount(int32_t top, int32_t bottom, int32_t height)
{
    if (top < 0)
        top = 0;
    if (bottom > height)
        bottom = height;
    return bottom > top ? bottom - top : 0;
}

} // namespace

int SetDIBits(HDC dcHandle, HBITMAP bitmapHandle, UINT startScan, UINT scanCount, const void* bits,
              const BITMAPINFO* info, UINT usage)
{
    BitmapObject* bitmap = GdiFind<BitmapObject>(bitmapHandle);
    DCObject* dc = FindDC(dcHandle);
    if (!bitmap || !bits || !info || (usage == DIB_PAL_COLORS && !dc))
        return 0;
    DibSource dib;
    if (!ReadDib(info, SIZE_MAX, usage, PaletteOf(dc), dib))
        return 0;
    return DibSetScans(bitmap->surface, DeviceFormat(bitmap->surface), dib.layout, dib.quads,
                       static_cast<int32_t>(startScan), static_cast<int32_t>(scanCount),
                       static_cast<const uint8_t*>(bits));
}

int GetDIBits(HDC dcHandle, HBITMAP bitmapHandle, UINT startScan, UINT scanCount, void* bits, BITMAPINFO* info,
              UINT usage)
{
    BitmapObject* bitmap = GdiFind<BitmapObject>(bitmapHandle);
    DCObject* dc = FindDC(dcHandle);
    if (!bitmap || !dc || !info || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS))
        return 0;
    BITMAPINFOHEADER& header = info->bmiHeader;
    if (!bits && header.biSize == kDibHeaderSize && header.biBitCount == 0) {
        // The caller asks for the bitmap's own format.
        header.biWidth = bitmap->surface.width;
        header.biHeight = bitmap->surface.height;
        header.biPlanes = 1;
        header.biBitCount = bitmap->surface.bitsPerPixel;
        header.biCompression = BI_RGB;
        header.biSizeImage = DibStride(bitmap->surface.width, bitmap->surface.bitsPerPixel) *
                             static_cast<uint32_t>(bitmap->surface.height);
        header.biClrUsed = 0;
        return bitmap->surface.height;
    }
    DibLayout layout;
    if (!DibReadLayout(reinterpret_cast<const uint8_t*>(info), SIZE_MAX, usage, &layout))
        return 0;

    // The colour table the DIB gets, then the pixels converted to it.
    uint8_t quads[256 * 4] = {};
    uint8_t* table = reinterpret_cast<uint8_t*>(info) + kDibHeaderSize;
    if (layout.bitsPerPixel <= 8) {
        if (usage == DIB_PAL_COLORS) {
            for (uint32_t i = 0; i < layout.colourCount; ++i) {
                table[2 * i] = static_cast<uint8_t>(i);
                table[2 * i + 1] = static_cast<uint8_t>(i >> 8);
            }
            PaletteIndexesToQuads(dc->state.palette, table, layout.colourCount, quads);
        } else {
            DibDefaultTable(layout.bitsPerPixel, PaletteScreen(), quads);
            std::memcpy(table, quads, layout.colourCount * 4);
        }
    }
    if (!bits) {
        header.biSizeImage = layout.imageBytes;
        return layout.height;
    }
    return DibGetScans(bitmap->surface, DeviceFormat(bitmap->surface), layout, quads,
                       static_cast<int32_t>(startScan), static_cast<int32_t>(scanCount), static_cast<uint8_t*>(bits));
}

HBITMAP CreateDIBitmap(HDC dcHandle, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage)
{
    DCObject* dc = FindDC(dcHandle);
    DibLayout layout;
    if (!dc || !header || !DibReadLayout(reinterpret_cast<const uint8_t*>(header), SIZE_MAX, DIB_RGB_COLORS, &layout))
        return 0;
    HBITMAP bitmap = BitmapCreate(layout.width, layout.height, dc->deviceBitsPerPixel, nullptr);
    if (!bitmap)
        return 0;
    if ((init & CBM_INIT) && bits && info) {
        DibLayout source;
        if (!DibReadLayout(reinterpret_cast<const uint8_t*>(info), SIZE_MAX, usage, &source) ||
            SetDIBits(dcHandle, bitmap, 0, static_cast<UINT>(source.height), bits, info, usage) == 0) {
            DeleteObject(bitmap);
            return 0;
        }
    }
    return bitmap;
}

int SetDIBitsToDevice(HDC dcHandle, int x, int y, int width, int height, int srcX, int srcY, UINT startScan,
                      UINT scanCount, const void* bits, const BITMAPINFO* info, UINT usage)
{
    DCObject* dc = FindDrawableDC(dcHandle);
    if (!dc || !bits || !info)
        return 0;
    DibSource dib;
    if (!ReadDib(info, SIZE_MAX, usage, dc->state.palette, dib))
        return 0;
    const DibLayout& layout = dib.layout;
    int32_t first = static_cast<int32_t>(startScan);
    if (first >= layout.height || scanCount == 0 || width <= 0 || height <= 0)
        return 0;
    int32_t count = static_cast<int32_t>(scanCount) < layout.height - first ? static_cast<int32_t>(scanCount)
                                                                             : layout.height - first;
    // The band of scans held in `bits`: row 0 of it is picture row
    // (height - first - count); the source rectangle counts up from the bottom.
    Surface band = DibScanSurface(layout, const_cast<uint8_t*>(static_cast<const uint8_t*>(bits)), count, nullptr, 0);
    int32_t bandTop = layout.height - first - count;
    int32_t sourceTop = layout.height - srcY - height;
    // Extents are device pixels: no stretching.
    DevicePoint origin = LogicalToDevice(*dc, x, y);
    int drawn = DibToDevice(*dc, dib, band, origin.x + dc->origin.x, origin.y + dc->origin.y, width, height, srcX,
                            sourceTop - bandTop, width, height, Rop3Index(SRCCOPY));
    if (drawn == 0)
        return 0;
    return count;
}

int StretchDIBits(HDC dcHandle, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    DCObject* dc = FindDrawableDC(dcHandle);
    if (!dc || !info)
        return 0;
    uint8_t index = Rop3Index(rop);
    DibSource dib;
    if (!ReadDib(info, SIZE_MAX, usage, dc->state.palette, dib))
        return 0;
    if (Rop3UsesSource(index) && !bits)
        return 0;
    const DibLayout& layout = dib.layout;
    if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0)
        return 0;
    Surface picture =
        DibScanSurface(layout, const_cast<uint8_t*>(static_cast<const uint8_t*>(bits)), layout.height, nullptr, 0);
    int32_t dstX, dstY, dstWidth, dstHeight;
    DeviceExtent(*dc, x, y, width, height, dstX, dstY, dstWidth, dstHeight);
    // The source rectangle counts from the bottom row of the picture.
    int32_t top = layout.height - srcY - srcHeight;
    int drawn = DibToDevice(*dc, dib, picture, dstX, dstY, dstWidth, dstHeight, srcX, top, srcWidth, srcHeight, index);
    if (drawn == 0)
        return 0;
    int32_t a = top, b = top + srcHeight;
    return ScanCount(a < b ? a : b, a < b ? b : a, layout.height);
}

HBRUSH CreateDIBPatternBrush(HGLOBAL packedDib, UINT usage)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(GlobalLock(packedDib));
    if (!bytes)
        return 0;
    DWORD size = GlobalSize(packedDib);
    DibLayout layout;
    bool valid = DibReadLayout(bytes, size, usage, &layout) && layout.PackedSize() <= size;
    auto brush = valid ? std::unique_ptr<BrushObject>(new (std::nothrow) BrushObject) : nullptr;
    if (!brush) {
        GlobalUnlock(packedDib);
        return 0;
    }
    brush->style = BS_DIBPATTERN;
    brush->usage = static_cast<WORD>(usage);
    brush->hatch = static_cast<int16_t>(packedDib);
    brush->patternIsMono = false;
    // The pattern is the picture's top-left 8 x 8 pixels (repeated when smaller).
    const uint8_t* table = bytes + kDibHeaderSize;
    Surface picture = DibScanSurface(layout, const_cast<uint8_t*>(bytes + layout.BitsOffset()), layout.height,
                                     nullptr, 0);
    for (int row = 0; row < 8; ++row) {
        const uint8_t* line = picture.Row(row % layout.height);
        for (int column = 0; column < 8; ++column) {
            int32_t px = column % layout.width;
            COLORREF colour = 0;
            if (layout.bitsPerPixel == 24) {
                const uint8_t* p = line + 3 * px;
                colour = RGB(p[2], p[1], p[0]);
            } else {
                uint32_t v = layout.bitsPerPixel == 8   ? line[px]
                             : layout.bitsPerPixel == 4 ? (line[px >> 1] >> ((px & 1) ? 0 : 4)) & 0x0F
                                                        : (line[px >> 3] >> (7 - (px & 7))) & 1;
                if (v >= layout.colourCount)
                    v = 0;
                if (usage == DIB_PAL_COLORS) {
                    colour = PALETTEINDEX(table[2 * v] | table[2 * v + 1] << 8);
                } else {
                    const uint8_t* q = table + 4 * v;
                    colour = RGB(q[2], q[1], q[0]);
                }
            }
            brush->colourPattern[row * 8 + column] = colour;
        }
    }
    GlobalUnlock(packedDib);
    return static_cast<HBRUSH>(GdiAddObject(std::move(brush)));
}
