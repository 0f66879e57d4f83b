// Scaled rectangle copy between pixel maps.
#include "shapes/effects/pixmap_rect_copy.h"

#include <climits>
#include <cstring>
#include <vector>

#include "core/fixed.h"
#include "core/memory.h"

namespace {

constexpr uint16_t kRowBytesMask = 0x3FFF;

struct Map {
    uint8_t* rows;
    int32_t rowBytes;
    RECT bounds;
    int depth;
    // The byte address of the row at y (counted down from the bounds' top).
    uint8_t* Row(int32_t y) const { return rows + static_cast<int64_t>(bounds.bottom - 1 - y) * rowBytes; }
};

bool Depth(int16_t bits, int* depth)
{
    switch (bits) {
    case 1:
    case 4:
    case 8: *depth = bits; return true;
    case 24:
    case 32: *depth = 24; return true;
    default: return false;
    }
}

int32_t Width(const RECT& r)
{
    return r.right - r.left;
}

int32_t Height(const RECT& r)
{
    return r.bottom - r.top;
}

Fixed Ratio(int32_t source, int32_t dest)
{
    if (source == dest)
        return kFixedOne;
    return FixDiv(source << 16, dest << 16);
}

// Moves a side of `other` by `amount` pixels of `clipped`, through the ratio.
int32_t ThroughRatio(int32_t amount, Fixed ratio, bool divide)
{
    if (ratio == kFixedOne)
        return amount;
    Fixed a = static_cast<Fixed>(amount) * 65536;
    return FixRound(divide ? FixDiv(a, ratio) : FixMul(a, ratio));
}

// Clips r to bounds side by side; the same side of other moves by the
// clipped amount through the ratio (divided for the source's clip).
void ClipSides(RECT* r, const RECT& bounds, RECT* other, Fixed hRatio, Fixed vRatio, bool divide)
{
    if (r->left < bounds.left) {
        other->left = static_cast<int16_t>(other->left + ThroughRatio(bounds.left - r->left, hRatio, divide));
        r->left = bounds.left;
    }
    if (r->top < bounds.top) {
        other->top = static_cast<int16_t>(other->top + ThroughRatio(bounds.top - r->top, vRatio, divide));
        r->top = bounds.top;
    }
    if (r->right > bounds.right) {
        other->right = static_cast<int16_t>(other->right - ThroughRatio(r->right - bounds.right, hRatio, divide));
        r->right = bounds.right;
    }
    if (r->bottom > bounds.bottom) {
        other->bottom = static_cast<int16_t>(other->bottom - ThroughRatio(r->bottom - bounds.bottom, vRatio, divide));
        r->bottom = bounds.bottom;
    }
}

uint32_t GetPixel(const uint8_t* row, int32_t x, int depth)
{
    switch (depth) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4);
    case 8: return row[x];
    default: return static_cast<uint32_t>(row[3 * x]) | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
    }
}

void SetPixel(uint8_t* row, int32_t x, int depth, uint32_t value)
{
    switch (depth) {
    case 1: {
        uint8_t bit = static_cast<uint8_t>(0x80u >> (x & 7));
        row[x >> 3] = static_cast<uint8_t>((row[x >> 3] & ~bit) | (value ? bit : 0));
        return;
    }
    case 4:
        if (x & 1)
            row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0xF0u) | (value & 0x0Fu));
        else
            row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0x0Fu) | ((value & 0x0Fu) << 4));
        return;
    case 8: row[x] = static_cast<uint8_t>(value); return;
    default:
        row[3 * x] = static_cast<uint8_t>(value);
        row[3 * x + 1] = static_cast<uint8_t>(value >> 8);
        row[3 * x + 2] = static_cast<uint8_t>(value >> 16);
        return;
    }
}

// One row: source pixels from sx (map-relative) into destination pixels
// dx .. dx + count - 1.
void CopyRow(const uint8_t* source, int32_t sx, uint8_t* dest, int32_t dx, int32_t count, Fixed ratio, int depth)
{
    if (ratio == kFixedOne) {
        switch (depth) {
        case 1: CopyBitAlignedRow(source + (sx >> 3), dest + (dx >> 3), sx & 7, dx & 7, count); return;
        case 4: CopyBitAlignedRow(source + (sx >> 1), dest + (dx >> 1), (sx & 1) * 4, (dx & 1) * 4, count * 4); return;
        case 8: std::memmove(dest + dx, source + sx, static_cast<size_t>(count)); return;
        default: std::memmove(dest + 3 * dx, source + 3 * sx, static_cast<size_t>(3 * count)); return;
        }
    }
    Fixed at = 0;
    for (int32_t i = 0; i < count; ++i) {
        SetPixel(dest, dx + i, depth, GetPixel(source, sx + (at >> 16), depth));
        at += ratio;
    }
}

} // namespace

void CopyBitAlignedRow(const uint8_t* source, uint8_t* destination, int sourceOffset, int destinationOffset,
                       int32_t bits)
{
    if (!source || !destination || bits <= 0 || sourceOffset < 0 || sourceOffset > 7 || destinationOffset < 0
        || destinationOffset > 7)
        return;
    // Bit by bit through a copy of the source bytes, so that overlapping rows
    // read what they held before the copy.
    const int32_t sourceBytes = (sourceOffset + bits + 7) / 8;
    std::vector<uint8_t> held(source, source + sourceBytes);
    for (int32_t i = 0; i < bits; ++i) {
        int32_t s = sourceOffset + i, d = destinationOffset + i;
        uint8_t bit = static_cast<uint8_t>(0x80u >> (d & 7));
        if ((held[static_cast<size_t>(s >> 3)] >> (7 - (s & 7))) & 1)
            destination[d >> 3] = static_cast<uint8_t>(destination[d >> 3] | bit);
        else
            destination[d >> 3] = static_cast<uint8_t>(destination[d >> 3] & ~bit);
    }
}

int16_t StretchPixMapRect(PixMapRecord* from, PixMapRecord* to, RECT* sourceRect, RECT* destRect, int16_t, int16_t,
                          int16_t)
{
    if (!from || !to || !sourceRect || !destRect || !from->rows || !to->rows)
        return -1;
    int depth = 0, destDepth = 0;
    if (!Depth(from->bitsPerPixel, &depth) || !Depth(to->bitsPerPixel, &destDepth) || depth != destDepth)
        return -1;
    Map s{from->rows, from->rowBytes & kRowBytesMask, from->bounds, depth};
    Map d{to->rows, to->rowBytes & kRowBytesMask, to->bounds, depth};
    RECT sr = *sourceRect, dr = *destRect;
    if (Width(sr) <= 0 || Height(sr) <= 0 || Width(dr) <= 0 || Height(dr) <= 0)
        return 0;
    const Fixed hRatio = Ratio(Width(sr), Width(dr)), vRatio = Ratio(Height(sr), Height(dr));
    ClipSides(&sr, s.bounds, &dr, hRatio, vRatio, true);
    ClipSides(&dr, d.bounds, &sr, hRatio, vRatio, false);
    if (Width(sr) <= 0 || Height(sr) <= 0 || Width(dr) <= 0 || Height(dr) <= 0)
        return 0;

    // Rows of one pixel array that overlap are read from a copy of the
    // source rows, so no source row is read after it was overwritten.
    uint8_t* copy = nullptr;
    if (s.rows == d.rows) {
        const int64_t bytes = static_cast<int64_t>(Height(sr)) * s.rowBytes;
        if (bytes > INT32_MAX)
            return -1;
        copy = static_cast<uint8_t*>(NewPtr(static_cast<int32_t>(bytes)));
        if (!copy)
            return -1;
        std::memcpy(copy, s.Row(sr.bottom - 1), static_cast<size_t>(bytes));
    }
    auto sourceRow = [&](int32_t y) -> const uint8_t* {
        if (!copy)
            return s.Row(y);
        return copy + static_cast<int64_t>(sr.bottom - 1 - y) * s.rowBytes;
    };

    const int32_t sx = sr.left - s.bounds.left, dx = dr.left - d.bounds.left;
    const int32_t count = Width(dr);
    Fixed at = static_cast<Fixed>(Height(sr) - 1) * 65536;
    for (int32_t row = 0; row < Height(dr); ++row) {
        int32_t fromTop = vRatio == kFixedOne ? Height(sr) - 1 - row : (at < 0 ? 0 : at >> 16);
        CopyRow(sourceRow(sr.top + fromTop), sx, d.Row(dr.bottom - 1 - row), dx, count, hRatio, depth);
        at -= vRatio;
    }
    if (copy)
        DisposePtr(copy);
    return 0;
}
