// Device-dependent bitmaps.
#include "platform/gdi/bitmap.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/dc.h"
#include "platform/gdi/palette_system.h"
#include "win/gdi.h"

namespace {

// The largest bitmap made: a 16-bit width and height, and bits that fit well
// within memory.
constexpr int32_t kMaxSide = 32767;
constexpr int64_t kMaxBytes = int64_t{1} << 28;

bool DepthIsSupported(int bitsPerPixel)
{
    return bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 24;
}

// The sixteen colours of a 4-bit device.
const uint8_t kVgaTable[16 * 4] = {
    0, 0, 0, 0,       0, 0, 128, 0,     0, 128, 0, 0,     0, 128, 128, 0,
    128, 0, 0, 0,     128, 0, 128, 0,   128, 128, 0, 0,   192, 192, 192, 0,
    128, 128, 128, 0, 0, 0, 255, 0,     0, 255, 0, 0,     0, 255, 255, 0,
    255, 0, 0, 0,     255, 0, 255, 0,   255, 255, 0, 0,   255, 255, 255, 0,
};

} // namespace

int32_t BitmapWidthBytes(int32_t width, int bitsPerPixel)
{
    int64_t bits = static_cast<int64_t>(width) * bitsPerPixel;
    return static_cast<int32_t>(((bits + 15) / 16) * 2);
}

const uint8_t* DeviceColourTable(int bitsPerPixel, uint16_t* count)
{
    if (bitsPerPixel == 4) {
        *count = 16;
        return kVgaTable;
    }
    if (bitsPerPixel == 8) {
        // 8-bit device pixels are slots of the system palette.
        *count = kSystemPaletteSize;
        return SystemPaletteQuads();
    }
    *count = 0;
    return nullptr;
}

HBITMAP BitmapCreate(int32_t width, int32_t height, int bitsPerPixel, const void* bits)
{
    if (width < 0 || height < 0 || !DepthIsSupported(bitsPerPixel))
        return 0;
    if (width == 0 || height == 0) {
        // Windows answers a 1x1 monochrome bitmap for an empty size.
        width = height = 1;
        bitsPerPixel = 1;
        bits = nullptr;
    }
    if (width > kMaxSide || height > kMaxSide)
        return 0;
    int32_t stride = BitmapWidthBytes(width, bitsPerPixel);
    int64_t size = static_cast<int64_t>(stride) * height;
    if (size > kMaxBytes)
        return 0;
    auto bitmap = std::make_unique<BitmapObject>();
    bitmap->storage.assign(static_cast<size_t>(size), 0);
    if (bits)
        std::memcpy(bitmap->storage.data(), bits, static_cast<size_t>(size));
    Surface& s = bitmap->surface;
    s.width = width;
    s.height = height;
    s.bitsPerPixel = static_cast<uint16_t>(bitsPerPixel);
    s.stride = stride;
    s.bits = bitmap->storage.data();
    uint16_t count = 0;
    const uint8_t* table = DeviceColourTable(bitsPerPixel, &count);
    s.colourTable = const_cast<uint8_t*>(table); // read only: device tables are shared
    s.colourCount = count;
    return GdiAddObject(std::move(bitmap));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    if (planes != 1)
        return 0;
    return BitmapCreate(width, height, static_cast<int>(bitsPerPixel), bits);
}

HBITMAP CreateBitmapIndirect(const BITMAP* bitmap)
{
    if (!bitmap || bitmap->bmType != 0 || bitmap->bmPlanes != 1)
        return 0;
    // bmBits is a Win16 far pointer and cannot carry bits here; the bits are
    // set afterwards with SetBitmapBits.
    HBITMAP made = BitmapCreate(bitmap->bmWidth, bitmap->bmHeight, bitmap->bmBitsPixel, nullptr);
    return made;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    DCObject* object = FindDC(dc);
    if (!object)
        return 0;
    int depth = object->deviceBitsPerPixel;
    // A memory DC is compatible with the bitmap selected in it (monochrome
    // until a colour bitmap is selected).
    if (object->type == DCType::Memory && object->surface)
        depth = object->surface->bitsPerPixel;
    return BitmapCreate(width, height, depth, nullptr);
}

HBITMAP CreateDiscardableBitmap(HDC dc, int width, int height)
{
    return CreateCompatibleBitmap(dc, width, height);
}

LONG GetBitmapBits(HBITMAP bitmap, LONG count, void* bits)
{
    const BitmapObject* object = GdiFind<BitmapObject>(bitmap);
    if (!object || !bits || count <= 0)
        return 0;
    size_t n = std::min(static_cast<size_t>(count), object->storage.size());
    std::memcpy(bits, object->storage.data(), n);
    return static_cast<LONG>(n);
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD count, const void* bits)
{
    BitmapObject* object = GdiFind<BitmapObject>(bitmap);
    if (!object || !bits || count == 0 || object->stock)
        return 0;
    size_t n = std::min(static_cast<size_t>(count), object->storage.size());
    std::memcpy(object->storage.data(), bits, n);
    return static_cast<LONG>(n);
}

DWORD GetBitmapDimension(HBITMAP bitmap)
{
    const BitmapObject* object = GdiFind<BitmapObject>(bitmap);
    if (!object)
        return 0;
    return static_cast<DWORD>(MAKELONG(object->dimension.cx, object->dimension.cy));
}

DWORD SetBitmapDimension(HBITMAP bitmap, int width, int height)
{
    BitmapObject* object = GdiFind<BitmapObject>(bitmap);
    if (!object)
        return 0;
    DWORD old = static_cast<DWORD>(MAKELONG(object->dimension.cx, object->dimension.cy));
    object->dimension = SIZE{static_cast<int16_t>(width), static_cast<int16_t>(height)};
    return old;
}
