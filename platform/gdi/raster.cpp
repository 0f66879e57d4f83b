// Span painting with binary raster operations, one loop per surface depth.
#include "platform/gdi/raster.h"

#include <algorithm>
#include <cstring>

#include "win/gdi.h"

uint32_t ReadPixel(const Surface& surface, int32_t x, int32_t y)
{
    const uint8_t* row = surface.Row(y);
    switch (surface.bitsPerPixel) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    case 8: return row[x];
    case 24: {
        const uint8_t* p = row + x * 3;
        return p[0] | (p[1] << 8) | (p[2] << 16);
    }
    default: return 0;
    }
}

void WritePixel(Surface& surface, int32_t x, int32_t y, uint32_t pixel)
{
    uint8_t* row = surface.Row(y);
    switch (surface.bitsPerPixel) {
    case 1: {
        uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
        row[x >> 3] = (pixel & 1) ? (row[x >> 3] | mask) : (row[x >> 3] & ~mask);
        break;
    }
    case 4:
        if (x & 1)
            row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0xF0) | (pixel & 0x0F));
        else
            row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0x0F) | ((pixel & 0x0F) << 4));
        break;
    case 8: row[x] = static_cast<uint8_t>(pixel); break;
    case 24: {
        uint8_t* p = row + x * 3;
        p[0] = static_cast<uint8_t>(pixel);
        p[1] = static_cast<uint8_t>(pixel >> 8);
        p[2] = static_cast<uint8_t>(pixel >> 16);
        break;
    }
    default: break;
    }
}

uint32_t ApplyRop2(int rop2, uint32_t pen, uint32_t destination)
{
    // R2 code - 1 is the truth table, indexed by pen bit * 2 + destination bit.
    uint32_t table = static_cast<uint32_t>(rop2 - 1) & 0x0F;
    uint32_t result = 0;
    if (table & 1)
        result |= ~pen & ~destination;
    if (table & 2)
        result |= ~pen & destination;
    if (table & 4)
        result |= pen & ~destination;
    if (table & 8)
        result |= pen & destination;
    return result;
}

namespace {

uint32_t DepthMask(int bitsPerPixel)
{
    return bitsPerPixel >= 24 ? 0x00FFFFFFu : (1u << bitsPerPixel) - 1;
}

bool Skipped(const PixelFill& fill, int32_t x, int32_t y)
{
    return fill.hasSkip && (fill.skip[(y - fill.originY) & 7] & (0x80 >> ((x - fill.originX) & 7)));
}

// Solid R2_COPYPEN: the common case, written without reading the destination.
void CopySolid(Surface& s, uint8_t* row, int32_t left, int32_t right, uint32_t pixel)
{
    switch (s.bitsPerPixel) {
    case 8:
        std::memset(row + left, static_cast<int>(pixel), static_cast<size_t>(right - left));
        return;
    case 24: {
        uint8_t b = static_cast<uint8_t>(pixel), g = static_cast<uint8_t>(pixel >> 8),
                r = static_cast<uint8_t>(pixel >> 16);
        uint8_t* p = row + left * 3;
        size_t bytes = static_cast<size_t>(right - left) * 3;
        if (b == g && g == r) {
            std::memset(p, b, bytes);
            return;
        }
        p[0] = b;
        p[1] = g;
        p[2] = r;
        // The pixels written so far are copied after themselves, doubling
        // each time, so that a long span takes a few block copies.
        for (size_t done = 3; done < bytes;) {
            size_t part = std::min(done, bytes - done);
            std::memcpy(p + done, p, part);
            done += part;
        }
        return;
    }
    case 1: {
        uint8_t value = (pixel & 1) ? 0xFF : 0x00;
        int32_t x = left;
        while (x < right && (x & 7)) {
            uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
            row[x >> 3] = value ? (row[x >> 3] | mask) : (row[x >> 3] & ~mask);
            ++x;
        }
        if (x + 8 <= right) {
            int32_t bytes = (right - x) >> 3;
            std::memset(row + (x >> 3), value, static_cast<size_t>(bytes));
            x += bytes * 8;
        }
        for (; x < right; ++x) {
            uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
            row[x >> 3] = value ? (row[x >> 3] | mask) : (row[x >> 3] & ~mask);
        }
        return;
    }
    case 4: {
        int32_t x = left;
        if (x < right && (x & 1)) {
            row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0xF0) | (pixel & 0x0F));
            ++x;
        }
        int32_t pairs = (right - x) >> 1;
        if (pairs > 0) {
            std::memset(row + (x >> 1), static_cast<int>((pixel & 0x0F) * 0x11), static_cast<size_t>(pairs));
            x += pairs * 2;
        }
        if (x < right)
            row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0x0F) | ((pixel & 0x0F) << 4));
        return;
    }
    default: return;
    }
}

// R2_NOT inverts every bit of the destination whatever the pen: on whole
// bytes per pixel it is one exclusive or per byte.
void InvertBytes(uint8_t* p, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        p[i] = static_cast<uint8_t>(p[i] ^ 0xFF);
}

template <int Depth>
void GeneralSpan(Surface& s, int32_t y, int32_t left, int32_t right, const PixelFill& fill, int rop2)
{
    uint8_t* row = s.Row(y);
    const uint32_t mask = DepthMask(Depth);
    const uint32_t* patternRow = fill.pattern[(y - fill.originY) & 7];
    for (int32_t x = left; x < right; ++x) {
        if (Skipped(fill, x, y))
            continue;
        uint32_t pen = fill.isSolid ? fill.pixel : patternRow[(x - fill.originX) & 7];
        uint32_t d;
        if constexpr (Depth == 1)
            d = (row[x >> 3] >> (7 - (x & 7))) & 1;
        else if constexpr (Depth == 4)
            d = (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
        else if constexpr (Depth == 8)
            d = row[x];
        else
            d = row[x * 3] | (row[x * 3 + 1] << 8) | (row[x * 3 + 2] << 16);
        uint32_t v = ApplyRop2(rop2, pen, d) & mask;
        if constexpr (Depth == 1) {
            uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
            row[x >> 3] = v ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
        } else if constexpr (Depth == 4) {
            if (x & 1)
                row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0xF0) | v);
            else
                row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0x0F) | (v << 4));
        } else if constexpr (Depth == 8) {
            row[x] = static_cast<uint8_t>(v);
        } else {
            row[x * 3] = static_cast<uint8_t>(v);
            row[x * 3 + 1] = static_cast<uint8_t>(v >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(v >> 16);
        }
    }
}

} // namespace

void FillSpan(Surface& surface, int32_t y, int32_t left, int32_t right, const PixelFill& fill, int rop2)
{
    if (fill.isNull || !surface.bits || y < 0 || y >= surface.height)
        return;
    left = std::max(left, 0);
    right = std::min(right, surface.width);
    if (left >= right || rop2 == R2_NOP)
        return;
    if (fill.isSolid && !fill.hasSkip && (rop2 == R2_COPYPEN || rop2 == R2_BLACK || rop2 == R2_WHITE)) {
        uint32_t pixel = rop2 == R2_COPYPEN ? fill.pixel : rop2 == R2_WHITE ? DepthMask(surface.bitsPerPixel) : 0;
        CopySolid(surface, surface.Row(y), left, right, pixel & DepthMask(surface.bitsPerPixel));
        return;
    }
    if (rop2 == R2_NOT && !fill.hasSkip && (surface.bitsPerPixel == 8 || surface.bitsPerPixel == 24)) {
        size_t bytes = static_cast<size_t>(surface.bitsPerPixel / 8);
        InvertBytes(surface.Row(y) + static_cast<size_t>(left) * bytes, static_cast<size_t>(right - left) * bytes);
        return;
    }
    switch (surface.bitsPerPixel) {
    case 1: GeneralSpan<1>(surface, y, left, right, fill, rop2); break;
    case 4: GeneralSpan<4>(surface, y, left, right, fill, rop2); break;
    case 8: GeneralSpan<8>(surface, y, left, right, fill, rop2); break;
    case 24: GeneralSpan<24>(surface, y, left, right, fill, rop2); break;
    default: break;
    }
}

namespace {

void FillIntRect(Surface& surface, const IntRect& r, const PixelFill& fill, int rop2)
{
    int32_t top = std::max(r.top, 0);
    int32_t bottom = std::min(r.bottom, surface.height);
    for (int32_t y = top; y < bottom; ++y)
        FillSpan(surface, y, r.left, r.right, fill, rop2);
}

// A rectangle under a clip of many rectangles: the clip's rectangles are
// disjoint, so painting the rectangle's part in each paints every pixel of
// the intersection once, without building it.
void FillRectInClip(Surface& surface, const IntRect& rect, const Region& clip, const PixelFill& fill, int rop2)
{
    for (size_t i = clip.FirstBandAtOrBelow(rect.top); i < clip.rects.size() && clip.rects[i].top < rect.bottom;
         ++i) {
        IntRect part = IntersectIntRect(clip.rects[i], rect);
        if (!part.IsEmpty())
            FillIntRect(surface, part, fill, rop2);
    }
}

} // namespace

void FillRegionClipped(Surface& surface, const Region& shape, const Region& clip, const PixelFill& fill, int rop2)
{
    if (fill.isNull || shape.IsEmpty() || clip.IsEmpty())
        return;
    if (clip.Kind() == SIMPLEREGION && IntersectIntRect(clip.bounds, shape.bounds) == shape.bounds) {
        for (const IntRect& r : shape.rects)
            FillIntRect(surface, r, fill, rop2);
        return;
    }
    // The shape's rectangles are disjoint as well.
    for (const IntRect& r : shape.rects)
        FillRectInClip(surface, r, clip, fill, rop2);
}
