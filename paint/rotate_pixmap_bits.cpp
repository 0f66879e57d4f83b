#include "paint/rotate_pixmap_bits.h"

#include <cstdint>

#include "core/cursors.h"
#include "paint/paint_object_data.h"

namespace {

constexpr Fixed kOne = 0x10000;

// The rows of a block, as its header describes them.
struct Rows {
    uint8_t* bits;
    int32_t width;
    int32_t height;
    int32_t rowBytes;
    int depth;
};

bool RowsOf(PaintObjectData* data, Rows* rows)
{
    if (data == nullptr)
        return false;
    int depth = data->info.biBitCount;
    int32_t width = data->info.biWidth;
    int32_t height = data->info.biHeight;
    if ((depth != 1 && depth != 4 && depth != 8 && depth != 24) || width <= 0 || height <= 0)
        return false;
    if (data->rowBytes < PaintRowBytes(width, depth))
        return false;
    *rows = {PaintBits(data), width, height, data->rowBytes, depth};
    return true;
}

// Pixel x of memory row y (rows bottom-up, as stored).
uint32_t ReadPixel(const Rows& r, int32_t x, int32_t y)
{
    const uint8_t* row = r.bits + static_cast<size_t>(y) * r.rowBytes;
    switch (r.depth) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    case 8: return row[x];
    default: return row[3 * x] | row[3 * x + 1] << 8 | static_cast<uint32_t>(row[3 * x + 2]) << 16;
    }
}

void WritePixel(const Rows& r, int32_t x, int32_t y, uint32_t v)
{
    uint8_t* row = r.bits + static_cast<size_t>(y) * r.rowBytes;
    switch (r.depth) {
    case 1:
        // The caller clears the destination: 1-bit pixels are only ever set.
        if (v)
            row[x >> 3] = static_cast<uint8_t>(row[x >> 3] | (0x80 >> (x & 7)));
        break;
    case 4:
        row[x >> 1] = static_cast<uint8_t>((x & 1) ? (row[x >> 1] & 0xF0) | (v & 0x0F)
                                                   : (row[x >> 1] & 0x0F) | (v & 0x0F) << 4);
        break;
    case 8: row[x] = static_cast<uint8_t>(v); break;
    default:
        row[3 * x] = static_cast<uint8_t>(v);
        row[3 * x + 1] = static_cast<uint8_t>(v >> 8);
        row[3 * x + 2] = static_cast<uint8_t>(v >> 16);
    }
}

// Pixels in a destination row, padding included.
int32_t RowPixels(const Rows& r)
{
    return r.depth == 24 ? r.rowBytes / 3 : r.rowBytes * 8 / r.depth;
}

// The integer part of a 16.16 position, negative positions rounding down.
int32_t Whole(int64_t position)
{
    return static_cast<int32_t>(position >> 16);
}

} // namespace

void RotatePixMapBits(PaintObjectData* source, PaintObjectData* target, Fixed cosine, Fixed sine)
{
    Rows from;
    Rows to;
    if (!RowsOf(source, &from) || !RowsOf(target, &to) || from.depth != to.depth)
        return;
    bool swapped = to.width == from.height && to.height == from.width;
    if (swapped && cosine == 0 && (sine == kOne || sine == -kOne)) {
        for (int32_t i = 0; i < from.height; ++i) {
            for (int32_t j = 0; j < from.width; ++j) {
                uint32_t v = ReadPixel(from, j, i);
                int32_t x = sine < 0 ? i : to.width - 1 - i;
                int32_t y = sine < 0 ? to.height - 1 - j : j;
                // A quarter turn ors 4-bit pixels into the cleared destination.
                if (to.depth == 4)
                    v |= ReadPixel(to, x, y);
                WritePixel(to, x, y, v);
            }
            if ((i & 3) == 0)
                SpinBusyCursor();
        }
        return;
    }
    // Source position of destination pixel (x, y), in 16.16:
    //   sx = W/2 + cos (x - W'/2) + sin (y - H'/2)
    //   sy = H/2 - sin (x - W'/2) + cos (y - H'/2)
    const int64_t halfW = static_cast<int64_t>(from.width) << 15;
    const int64_t halfH = static_cast<int64_t>(from.height) << 15;
    const int64_t halfW2 = static_cast<int64_t>(to.width) << 15;
    const int64_t halfH2 = static_cast<int64_t>(to.height) << 15;
    const int32_t across = RowPixels(to);
    for (int32_t y = 0; y < to.height; ++y) {
        int64_t dy = (static_cast<int64_t>(y) << 16) - halfH2;
        int64_t dx = -halfW2;
        int64_t sx = halfW + ((cosine * dx) >> 16) + ((sine * dy) >> 16);
        int64_t sy = halfH - ((sine * dx) >> 16) + ((cosine * dy) >> 16);
        bool entered = false;
        for (int32_t x = 0; x < across; ++x, sx += cosine, sy -= sine) {
            int32_t ix = Whole(sx);
            int32_t iy = Whole(sy);
            if (ix < 0 || ix >= from.width || iy < 0 || iy >= from.height) {
                // A turned rectangle meets a row in one run.
                if (entered)
                    break;
                continue;
            }
            entered = true;
            WritePixel(to, x, y, ReadPixel(from, ix, iy));
        }
        if ((y & 3) == 0)
            SpinBusyCursor();
    }
}
