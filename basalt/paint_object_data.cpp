/*
 * Reads and writes the header that precedes an image's colour table and rows. One function turns a
 * raw block into a view with direct pointers, after checking the header fields against each other
 * and against the block's length. The other lays out a header that passes those same checks once
 * the block is long enough and the sides and colour count are in range.
 */
#include "basalt/paint_object_data.h"

#include <cstring>

namespace {

// Images whose rows or sizes pass 16 bits cannot be described by the 16-bit
// row bytes and coordinates of the rest of the program.
constexpr int32_t kLargestSide = 32767;

} // namespace

bool PixelImageOf(void* block, int32_t size, PixelImage* image)
{
    if (block == nullptr || image == nullptr || size < static_cast<int32_t>(kPaintHeaderSize))
        return false;
    PaintObjectData* data = static_cast<PaintObjectData*>(block);
    int depth = data->info.biBitCount;
    int32_t width = data->info.biWidth;
    int32_t height = data->info.biHeight;
    if (!IsPixelDepth(depth) || width < 1 || height < 1 || width > kLargestSide
        || height > kLargestSide)
        return false;
    int32_t rowBytes = data->rowBytes;
    int32_t colors = data->colorCount;
    // The stored value must equal the padded width: 10 pixels at 1 bit need exactly 4 bytes.
    if (rowBytes != RowBytesFor(width, depth))
        return false;
    if (colors > (depth == 24 ? 0 : (int32_t{1} << depth)))
        return false;
    int64_t tableEnd = int64_t{kPaintHeaderSize} + 4 * int64_t{colors};
    if (data->bitsOffset < tableEnd)
        return false;
    // Summed in 64 bits, since a large bitsOffset plus the rows could overflow 32.
    int64_t end = int64_t{data->bitsOffset} + int64_t{rowBytes} * height;
    if (end > size)
        return false;
    uint8_t* bytes = static_cast<uint8_t*>(block);
    image->data = data;
    image->colors = reinterpret_cast<RGBQUAD*>(bytes + kPaintHeaderSize);
    image->bits = bytes + data->bitsOffset;
    image->width = width;
    image->height = height;
    image->depth = depth;
    image->rowBytes = rowBytes;
    image->colorCount = colors;
    return true;
}

void WritePaintHeader(PaintObjectData* data, int32_t width, int32_t height, int depth,
                      int32_t colors, uint16_t leftFraction, uint16_t topFraction)
{
    std::memset(data, 0, sizeof *data);
    // Rows follow the table directly: 16 colours put them 64 bytes past the header.
    data->bitsOffset = static_cast<uint32_t>(kPaintHeaderSize + 4 * colors);
    data->rowBytes = static_cast<uint16_t>(RowBytesFor(width, depth));
    data->boundsLeftFraction = leftFraction;
    data->colorCount = static_cast<uint16_t>(colors);
    data->boundsTopFraction = topFraction;
    data->info.biSize = sizeof(BITMAPINFOHEADER);
    data->info.biWidth = width;
    data->info.biHeight = height;
    data->info.biPlanes = 1;
    data->info.biBitCount = static_cast<WORD>(depth);
    data->info.biClrUsed = static_cast<DWORD>(colors);
}
