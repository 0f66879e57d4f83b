/*
 * Averages pixel intensity over a rectangle of a pixel map, or over the whole map without one. The
 * rectangle is clipped first, then a row routine chosen by bit depth sums the pixels. Each row is
 * averaged before the rows are, with both divisions truncating, so the result can fall slightly
 * below the exact mean. Empty areas and unsupported depths give 0.
 */
#include "paint/average_intensity.h"

#include <algorithm>

#include "paint/pixel_cursor.h"

namespace {

// Right and bottom are exclusive. A rectangle outside the map leaves a width or height of zero or
// less, which the caller must reject.
struct Span {
    int32_t left, top, right, bottom;
};

// The rectangle's integer parts, clipped to the map.
Span SpanOf(const LongRect* rect, int32_t width, int32_t height)
{
    Span span = {0, 0, width, height};
    if (rect == nullptr)
        return span;
    // The coordinates are 16.16 fixed point, and the shift rounds down: 3.75 becomes 3.
    span.left = std::max<int32_t>(rect->left >> 16, 0);
    span.top = std::max<int32_t>(rect->top >> 16, 0);
    span.right = std::min<int32_t>(rect->right >> 16, width);
    span.bottom = std::min<int32_t>(rect->bottom >> 16, height);
    return span;
}

uint32_t EntrySum(const uint8_t* table, uint32_t count, uint32_t index)
{
    // A pixel value beyond the colour table counts as 0 instead of reading past the table.
    if (index >= count)
        return 0;
    return PackedSum(PackedEntry(table, index));
}

template <int Depth>
uint64_t RowSum(uint8_t* row, int32_t left, int32_t width, const uint8_t* table, uint32_t count)
{
    // Depth 1 starts with a bit mask, depth 4 with a flag for an even pixel. At left = 10, depth 1
    // starts in byte 1 with mask 0x20; at left = 5, depth 4 starts in byte 2 with flag 0.
    uint16_t subByte = 0;
    uint8_t* start = row;
    if constexpr (Depth == 1) {
        start += left / 8;
        subByte = static_cast<uint16_t>(0x80 >> (left % 8));
    } else if constexpr (Depth == 4) {
        start += left / 2;
        subByte = left % 2 == 0;
    } else {
        start += left * (Depth / 8);
    }
    PixelCursor<Depth> cursor(start, subByte);
    uint64_t sum = 0;
    for (int32_t x = 0; x < width; ++x, cursor.Advance()) {
        uint32_t value = cursor.Get();
        // One-bit maps bypass the colour table: a set pixel counts 765, which is 3 x 255.
        if constexpr (Depth == 1)
            sum += value ? 765 : 0;
        else if constexpr (Depth == 24)
            sum += PackedSum(value);
        else
            sum += EntrySum(table, count, value);
    }
    return sum;
}

template <int Depth>
uint32_t Total(PaintObjectData* map, const Span& span)
{
    int32_t width = span.right - span.left;
    // Rows are stored bottom-up, so the walk starts at the span's lowest row. With height 10, top
    // 1 and bottom 4, it reads stored rows 6, 7 and 8, which are image rows 3, 2 and 1.
    uint8_t* row = PaintBits(map) + static_cast<size_t>(map->info.biHeight - span.bottom) * map->rowBytes;
    const uint8_t* table = PaintColorTable(map);
    uint32_t total = 0;
    for (int32_t y = span.top; y < span.bottom; ++y, row += map->rowBytes)
        total += static_cast<uint32_t>(RowSum<Depth>(row, span.left, width, table, map->colorCount) / static_cast<uint64_t>(width));
    return total;
}

} // namespace

int32_t AveragePixMapIntensity(PaintObjectData* map, LongRect* rect)
{
    if (map == nullptr)
        return 0;
    int32_t width = map->info.biWidth;
    int32_t height = map->info.biHeight;
    Span span = SpanOf(rect, width, height);
    int32_t spanWidth = span.right - span.left;
    int32_t spanHeight = span.bottom - span.top;
    // This also keeps the divisions by width and height from dividing by zero.
    if (spanWidth <= 0 || spanHeight <= 0)
        return 0;
    uint32_t total = 0;
    switch (map->info.biBitCount) {
    case 1: total = Total<1>(map, span); break;
    case 4: total = Total<4>(map, span); break;
    case 8: total = Total<8>(map, span); break;
    case 24: total = Total<24>(map, span); break;
    default: return 0;
    }
    return static_cast<int32_t>(total / static_cast<uint32_t>(spanHeight));
}
