// Internal to winplat: device-dependent bitmaps. Rows are top-down and padded to
// 2 bytes (the Win16 bmWidthBytes); pixels are 1, 4, 8 or 24 bits, one plane.
#pragma once

#include <vector>

#include "platform/gdi/gdi_object.h"
#include "platform/gdi/surface.h"
#include "win/types.h"

struct BitmapObject : GdiObject {
    static constexpr GdiKind Kind = GdiKind::Bitmap;
    BitmapObject() : GdiObject(Kind) {}

    Surface surface;                // bits point into `storage`
    std::vector<uint8_t> storage;
    SIZE dimension{0, 0};           // Set/GetBitmapDimension, in 0.1 mm
    HDC selectedInto = 0;           // a bitmap is selected into one memory DC at most
};

// Win16 bmWidthBytes: a row of `width` pixels padded to a 2-byte boundary.
int32_t BitmapWidthBytes(int32_t width, int bitsPerPixel);

// Makes a bitmap of the given size and depth (1, 4, 8 or 24), bits zero (black)
// or copied from `bits` (rows of BitmapWidthBytes), and answers its handle or 0.
// An 8-bit or 4-bit bitmap shares the colour table of the screen format.
HBITMAP BitmapCreate(int32_t width, int32_t height, int bitsPerPixel, const void* bits);

// The colour table a device bitmap of this depth is read through (nullptr for
// 1-bit and 24-bit), and its size.
const uint8_t* DeviceColourTable(int bitsPerPixel, uint16_t* count);
