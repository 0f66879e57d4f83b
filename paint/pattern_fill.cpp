// Pattern fill through a mask and 1-bit rows onto a device context.
#include "paint/pattern_fill.h"

#include <cstring>

#include "basalt/offscreen_pixmap.h"
#include "core/memory.h"
#include "win/global_memory.h"
#include "shell/palettes/pattern_brushes.h"
#include "win/gdi.h"
#include "win/gdi_transfer.h"

namespace {

// One pass of the fill at a working depth of 1, 4 or 8 bits. At 24 bits each
// channel is a pass of its own at 8 bits over every third byte.
struct FillPass {
    int depth;      // working depth
    int stride;     // bytes per pixel at 8 bits: 1, or 3 in a 24-bit pass
    int offset;     // the channel's byte in a 24-bit pixel
    uint8_t fore;   // pixel values
    uint8_t back;
};

// Works on raw pixel values, so at 4 and 8 bits it mixes colour indexes, not colours. At 4 bits,
// mode 6 turns pattern 5 into 10, and an old value of 3 gives 3 xor 10 = 9. The value mask keeps
// the complement's upper bits out of the pixel.
uint8_t Combine(uint8_t old, uint8_t pattern, int16_t mode, uint8_t valueMask)
{
    if (mode & kPatternModeInvert)
        pattern = static_cast<uint8_t>(~pattern & valueMask);
    switch (mode & 3) {
    case 0: return pattern;
    case 1: return static_cast<uint8_t>(old | pattern);
    case 2: return static_cast<uint8_t>(old ^ pattern);
    default: return static_cast<uint8_t>(old & ~pattern & valueMask);
    }
}

uint8_t ReadPixel(const uint8_t* row, int32_t x, const FillPass& pass)
{
    // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
    if (pass.depth == 1)
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    if (pass.depth == 4)
        return (x & 1) == 0 ? row[x >> 1] >> 4 : row[x >> 1] & 0x0F;
    // In a 24-bit pass, x = 5 with offset 2 reads byte 17.
    return row[x * pass.stride + pass.offset];
}

void WritePixel(uint8_t* row, int32_t x, const FillPass& pass, uint8_t value)
{
    // Pixels sharing the byte must survive, so just the one bit or nibble is replaced.
    if (pass.depth == 1) {
        uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
        row[x >> 3] = static_cast<uint8_t>(value ? row[x >> 3] | bit : row[x >> 3] & ~bit);
    } else if (pass.depth == 4) {
        uint8_t& b = row[x >> 1];
        b = (x & 1) == 0 ? static_cast<uint8_t>((b & 0x0F) | (value << 4))
                         : static_cast<uint8_t>((b & 0xF0) | (value & 0x0F));
    } else {
        row[x * pass.stride + pass.offset] = value;
    }
}

// The pattern is anchored at the map's top-left pixel: image row y uses
// pattern row y mod 8 whatever the bottom-up order of the storage.
void RunPass(const PixelImage& map, const PixelImage& mask, const uint8_t pattern[8],
             int16_t mode, const FillPass& pass)
{
    uint8_t valueMask = static_cast<uint8_t>(pass.depth == 8 ? 0xFF : (1 << pass.depth) - 1);
    for (int32_t j = 0; j < map.height; ++j) {
        // Storage row 0 is the bottom of the image. In a map 10 rows high, j = 0 is image row 9
        // and takes pattern row 1.
        int32_t y = map.height - 1 - j;
        const uint8_t* marks = mask.bits + static_cast<size_t>(j) * mask.rowBytes;
        uint8_t* row = map.bits + static_cast<size_t>(j) * map.rowBytes;
        uint8_t patternRow = pattern[y & 7];
        for (int32_t x = 0; x < map.width; ++x) {
            // A clear mask bit leaves the pixel untouched, even in copy mode; where it is set, the
            // pattern's clear bits still paint the back value.
            if ((marks[x >> 3] & (0x80 >> (x & 7))) == 0)
                continue;
            bool fore = (patternRow & (0x80 >> (x & 7))) != 0;
            uint8_t value = fore ? pass.fore : pass.back;
            WritePixel(row, x, pass, Combine(ReadPixel(row, x, pass), value, mode, valueMask));
        }
    }
}

} // namespace

bool MapPixelImage(COffscrnPixMap* map, PixelImage* image)
{
    if (map == nullptr || image == nullptr || map->bitmap != 0 || map->storage == 0)
        return false;
    return PixelImageOf(map->DereferenceStorage(), map->GetStorageSize(), image);
}

void FillMaskWithPattern(COffscrnPixMap* map, COffscrnPixMap* mask, int16_t patternIndex,
                         int16_t mode, const RGBColor* fore, const RGBColor* back)
{
    PixelImage pixels;
    PixelImage marks;
    // RunPass does no range checks of its own and walks the map's width and height, so the mask
    // must cover at least that area.
    if (fore == nullptr || back == nullptr || !MapPixelImage(map, &pixels) ||
        !MapPixelImage(mask, &marks) || marks.depth != 1 || marks.width < pixels.width ||
        marks.height < pixels.height)
        return;
    uint8_t pattern[8];
    if (CopyPatternBits(pattern, patternIndex) != 0)
        return;
    // A failed begin returns without the matching end; after a successful one EndBitModify runs
    // even if the images can no longer be obtained.
    if (map->BeginBitModify() != 0)
        return;
    // The block may have moved in the bracket.
    if (MapPixelImage(map, &pixels) && MapPixelImage(mask, &marks)) {
        if (pixels.depth == 24) {
            // Listed in the order of the bytes in a 24-bit pixel, so the channel number is also
            // the byte offset.
            const uint16_t foreParts[3] = {fore->blue, fore->green, fore->red};
            const uint16_t backParts[3] = {back->blue, back->green, back->red};
            for (int channel = 0; channel < 3; ++channel) {
                FillPass pass = {8, 3, channel, static_cast<uint8_t>(foreParts[channel] & 0xFF),
                                 static_cast<uint8_t>(backParts[channel] & 0xFF)};
                RunPass(pixels, marks, pattern, mode, pass);
            }
        } else {
            // For a 1-bit map these values stand, 1 for fore and 0 for back, whatever colours were
            // passed.
            FillPass pass = {pixels.depth, 1, 0, 1, 0};
            if (pixels.depth != 1) {
                // GetNearestColor takes a pointer to a modifiable colour, so it gets copies and
                // the caller's colours stay const.
                RGBColor f = *fore;
                RGBColor b = *back;
                pass.fore = static_cast<uint8_t>(map->GetNearestColor(&f));
                pass.back = static_cast<uint8_t>(map->GetNearestColor(&b));
            }
            RunPass(pixels, marks, pattern, mode, pass);
        }
    }
    map->EndBitModify();
}

int16_t DrawMonoBits(const void* bits, int16_t x, int16_t y, int16_t width, int16_t height,
                     uint32_t rop, HDC dc)
{
    // An empty picture counts as drawn.
    if (bits == nullptr || width <= 0 || height <= 0)
        return 0;
    // DIB rows are padded to 4 bytes, the source rows to 2. A width of 10 gives 4 and 2, a width
    // of 20 gives 4 for both. The source row is therefore no longer than the DIB row, and zeroed
    // memory fills the padding.
    int32_t stride = ((width + 31) >> 5) * 4;
    int32_t sourceRowBytes = ((width + 15) >> 4) * 2;
    int32_t headerBytes = static_cast<int32_t>(sizeof(BITMAPINFOHEADER)) + 2 * 4;
    Handle block = NewHandleCore(height * stride + headerBytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (block == 0)
        return memFullErr;
    uint8_t* dib = static_cast<uint8_t*>(HLock(block));
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 1;
    header.biClrUsed = 2;
    std::memcpy(dib, &header, sizeof header);
    // Entry 0 is white and entry 1 black, which makes a set bit black.
    const RGBQUAD colours[2] = {{255, 255, 255, 0}, {0, 0, 0, 0}};
    std::memcpy(dib + sizeof header, colours, sizeof colours);
    const uint8_t* source = static_cast<const uint8_t*>(bits);
    uint8_t* rows = dib + headerBytes;
    // A positive biHeight means bottom-up storage, so the rows are reversed: with 3 rows, source
    // row 0 goes to row 2.
    for (int32_t r = 0; r < height; ++r)
        std::memcpy(rows + static_cast<size_t>(height - 1 - r) * stride,
                    source + static_cast<size_t>(r) * sourceRowBytes, static_cast<size_t>(sourceRowBytes));
    // The context works directly on the packed bitmap in the block, so the block stays locked
    // during the transfer and is disposed of after the context is deleted.
    HDC bitmapDC = CreateDC("DIB", nullptr, nullptr, dib);
    if (bitmapDC == 0) {
        DisposeHandle(block);
        return memFullErr;
    }
    BitBlt(dc, x, y, width, height, bitmapDC, 0, 0, rop);
    DeleteDC(bitmapDC);
    DisposeHandle(block);
    return 0;
}
