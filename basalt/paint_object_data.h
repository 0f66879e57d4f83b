// What the pixel maps need of the PaintObjectData block (its layout is in
// paint/paint_object_data.h): sizes by depth, the colour forms, and a checked
// view of a block. Paint objects keep their data in this form in documents, so
// every reader checks the block against its length before it touches a pixel
// (PixelImageOf).
#pragma once

#include <cstddef>
#include <cstdint>

#include "shell/palettes/color_model.h"
#include "paint/paint_object_data.h"
#include "win/gdi.h"

constexpr uint32_t kPaintHeaderSize = sizeof(PaintObjectData);

// The entry that marks a colour-table slot holding no colour of the image.
constexpr RGBQUAD kFreeEntryMark = {1, 0, 0, 0};
constexpr RGBQUAD kWhiteQuad = {255, 255, 255, 0};
constexpr RGBQUAD kBlackQuad = {0, 0, 0, 0};

inline bool IsPixelDepth(int depth)
{
    return depth == 1 || depth == 4 || depth == 8 || depth == 24;
}

// Table entries a map of that depth is made with: 2, 16, 256, none at 24.
inline int32_t ColorCountForDepth(int depth)
{
    return depth == 24 ? 0 : int32_t{1} << depth;
}

inline int32_t RowBytesFor(int32_t width, int depth)
{
    return ((width * depth + 31) / 32) * 4;
}

inline int32_t PaintDataSize(int32_t colors, int32_t rowBytes, int32_t height)
{
    return static_cast<int32_t>(kPaintHeaderSize) + 4 * colors + rowBytes * height;
}

inline bool QuadsEqual(const RGBQUAD& a, const RGBQUAD& b)
{
    return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen && a.rgbRed == b.rgbRed
        && a.rgbReserved == b.rgbReserved;
}

inline bool SameColor(const RGBQUAD& a, const RGBQUAD& b)
{
    return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen && a.rgbRed == b.rgbRed;
}

inline RGBQUAD QuadOf(const RGBColor& color)
{
    return {static_cast<BYTE>(color.blue >> 8), static_cast<BYTE>(color.green >> 8),
            static_cast<BYTE>(color.red >> 8), 0};
}

inline RGBColor ColorOf(const RGBQUAD& quad)
{
    return {static_cast<uint16_t>(quad.rgbRed * 257), static_cast<uint16_t>(quad.rgbGreen * 257),
            static_cast<uint16_t>(quad.rgbBlue * 257)};
}

// A checked view of a PaintObjectData block: the header agrees with itself and
// the table and rows lie inside the block's bytes.
struct PixelImage {
    PaintObjectData* data;
    RGBQUAD* colors;
    uint8_t* bits;
    int32_t width;
    int32_t height;
    int depth;
    int32_t rowBytes;
    int32_t colorCount;
};

// Fills image and answers true when the size bytes at block hold a sound
// image of depth 1, 4, 8 or 24; answers false (image untouched) otherwise.
bool PixelImageOf(void* block, int32_t size, PixelImage* image);

// Writes the header of a new image (the table and rows are left alone).
void WritePaintHeader(PaintObjectData* data, int32_t width, int32_t height, int depth,
                      int32_t colors, uint16_t leftFraction, uint16_t topFraction);
