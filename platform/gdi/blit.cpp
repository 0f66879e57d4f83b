// The transfer engine. Each destination row is built in three operands laid out
// exactly as the destination row's bytes: the source pixels converted to the
// destination format, the pattern pixels, and the destination itself. The raster
// operation then runs over whole bytes, and the bits of the first and last byte
// that lie outside the rectangle are put back.
#include "platform/gdi/blit.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

#include "platform/gdi/rop3.h"

namespace {

bool ValidDepth(int bitsPerPixel)
{
    return bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 24;
}

bool ValidSurface(const Surface* surface)
{
    return surface && surface->bits && surface->width > 0 && surface->height > 0 &&
           ValidDepth(surface->bitsPerPixel) &&
           surface->stride >= (static_cast<int64_t>(surface->width) * surface->bitsPerPixel + 7) / 8;
}

PixelRect Intersect(PixelRect a, PixelRect b)
{
    PixelRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

bool IsEmpty(PixelRect r)
{
    return r.left >= r.right || r.top >= r.bottom;
}

inline uint32_t GetPixel(const uint8_t* row, int32_t x, int bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 1:
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
        return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
    case 8:
        return row[x];
    default:
        return static_cast<uint32_t>(row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16);
    }
}

// Stores a pixel value at bit `bit` of a buffer (most significant bit first).
inline void PutPixel(uint8_t* buffer, size_t bit, int bitsPerPixel, uint32_t value)
{
    switch (bitsPerPixel) {
    case 1: {
        uint8_t mask = static_cast<uint8_t>(0x80 >> (bit & 7));
        uint8_t& byte = buffer[bit >> 3];
        byte = static_cast<uint8_t>((value & 1) ? (byte | mask) : (byte & ~mask));
        return;
    }
    case 4: {
        uint8_t& byte = buffer[bit >> 3];
        byte = (bit & 4) ? static_cast<uint8_t>((byte & 0xF0) | (value & 0x0F))
                         : static_cast<uint8_t>((byte & 0x0F) | (value & 0x0F) << 4);
        return;
    }
    case 8:
        buffer[bit >> 3] = static_cast<uint8_t>(value);
        return;
    default: {
        uint8_t* p = buffer + (bit >> 3);
        p[0] = static_cast<uint8_t>(value);
        p[1] = static_cast<uint8_t>(value >> 8);
        p[2] = static_cast<uint8_t>(value >> 16);
        return;
    }
    }
}

// Stores a 24-bit pixel value (blue in the low byte) as its three bytes. On a
// little-endian machine it writes four, the fourth to be overwritten by the next
// pixel: row buffers have room past their end for the last one.
inline void StorePixel24(uint8_t* p, uint32_t value)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &value, 4);
    } else {
        p[0] = static_cast<uint8_t>(value);
        p[1] = static_cast<uint8_t>(value >> 8);
        p[2] = static_cast<uint8_t>(value >> 16);
    }
}

// Copies `bitCount` bits from bit `srcBit` of a row of `rowBytes` bytes to bit
// `outBit` (0-7) of `out`. Bits before the row's start or past its end read as 0.
void CopyBits(uint8_t* out, unsigned outBit, const uint8_t* row, size_t rowBytes, size_t srcBit, size_t bitCount)
{
    size_t outBytes = (outBit + bitCount + 7) / 8;
    if ((srcBit & 7) == outBit) {
        size_t first = srcBit >> 3;
        size_t n = std::min(outBytes, rowBytes > first ? rowBytes - first : 0);
        std::memcpy(out, row + first, n);
        return;
    }
    // Output byte i holds source bits from `start` + 8i on.
    int64_t start = static_cast<int64_t>(srcBit) - outBit;
    for (size_t i = 0; i < outBytes; ++i) {
        int64_t bit = start + static_cast<int64_t>(i) * 8;
        int64_t byteIndex = bit >= 0 ? bit / 8 : -1;
        unsigned shift = static_cast<unsigned>(bit & 7);
        uint32_t hi = (byteIndex >= 0 && static_cast<size_t>(byteIndex) < rowBytes) ? row[byteIndex] : 0;
        uint32_t lo = (byteIndex + 1 >= 0 && static_cast<size_t>(byteIndex + 1) < rowBytes) ? row[byteIndex + 1] : 0;
        out[i] = static_cast<uint8_t>(((hi << 8 | lo) << shift) >> 8);
    }
}

// The bytes of a destination row that a run of pixels [x0, x1) touches.
struct Span {
    int32_t x0 = 0;
    int32_t x1 = 0;
    size_t firstByte = 0;
    size_t count = 0;
    unsigned bitOffset = 0;   // bit of the first pixel within the first byte
    uint8_t firstMask = 0xFF;
    uint8_t lastMask = 0xFF;
};

Span MakeSpan(int32_t x0, int32_t x1, int bitsPerPixel)
{
    Span span;
    span.x0 = x0;
    span.x1 = x1;
    size_t startBit = static_cast<size_t>(x0) * bitsPerPixel;
    size_t endBit = static_cast<size_t>(x1) * bitsPerPixel;
    span.firstByte = startBit >> 3;
    size_t lastByte = (endBit - 1) >> 3;
    span.count = lastByte - span.firstByte + 1;
    span.bitOffset = static_cast<unsigned>(startBit & 7);
    span.firstMask = static_cast<uint8_t>(0xFF >> (startBit & 7));
    span.lastMask = static_cast<uint8_t>(0xFF << (7 - ((endBit - 1) & 7)));
    if (span.count == 1) {
        span.firstMask &= span.lastMask;
        span.lastMask = span.firstMask;
    }
    return span;
}

void ApplyRow(uint8_t rop, uint8_t* dstRow, const Span& span, const uint8_t* src, const uint8_t* pat)
{
    uint8_t* dst = dstRow + span.firstByte;
    uint8_t first = dst[0];
    uint8_t last = dst[span.count - 1];
    Rop3Row(rop, dst, src, pat, span.count);
    if (span.firstMask != 0xFF)
        dst[0] = static_cast<uint8_t>((dst[0] & span.firstMask) | (first & ~span.firstMask));
    if (span.lastMask != 0xFF)
        dst[span.count - 1] = static_cast<uint8_t>((dst[span.count - 1] & span.lastMask) | (last & ~span.lastMask));
}

// Whether two formats of one depth give every pixel value the same colour.
bool SameTable(const PixelFormat& a, const PixelFormat& b)
{
    if (a.bitsPerPixel == 24)
        return true;
    if (a.table == b.table)
        return !a.table || a.count == b.count;
    if (!a.table || !b.table || a.count != b.count)
        return false;
    return std::memcmp(a.table, b.table, static_cast<size_t>(a.count) * 4) == 0;
}

// Turns pixel values of one format into pixel values of another.
class Converter {
public:
    bool Init(const PixelFormat& from, const PixelFormat& to, bool monoRules, const MonoColours& colours)
    {
        fromBits_ = from.bitsPerPixel;
        to_ = to;
        if (monoRules && from.bitsPerPixel == 1 && to.bitsPerPixel == 1) {
            raw_ = true;
            return true;
        }
        if (monoRules && from.bitsPerPixel == 1) {
            lut_[0] = MatchPixel(to, colours.text);
            lut_[1] = MatchPixel(to, colours.background);
            kind_ = kLut;
            return true;
        }
        if (monoRules && to.bitsPerPixel == 1 && from.bitsPerPixel != 1) {
            backPixel_ = MatchPixel(from, colours.sourceBackground);
            if (from.bitsPerPixel <= 8) {
                for (uint32_t i = 0; i < (1u << from.bitsPerPixel); ++i)
                    lut_[i] = i == backPixel_ ? 1 : 0;
                kind_ = kLut;
            } else {
                kind_ = kToMono;
            }
            return true;
        }
        if (from.bitsPerPixel == to.bitsPerPixel && SameTable(from, to)) {
            raw_ = true;
            return true;
        }
        if (from.bitsPerPixel <= 8) {
            bool identity = from.bitsPerPixel == to.bitsPerPixel;
            for (uint32_t i = 0; i < (1u << from.bitsPerPixel); ++i) {
                lut_[i] = MatchPixel(to, PixelColour(from, i));
                identity = identity && lut_[i] == i;
            }
            raw_ = identity;
            kind_ = kLut;
            return true;
        }
        if (to.bitsPerPixel == 24) {
            raw_ = true;
            return true;
        }
        kind_ = kMatch;
        try {
            cacheKeys_.assign(kCacheSize, 0xFFFFFFFFu);
            cacheValues_.assign(kCacheSize, 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    bool Raw() const { return raw_; }
    // The table of a conversion from 8 bits or fewer, else null.
    const uint32_t* Table() const { return kind_ == kLut ? lut_ : nullptr; }

    uint32_t Convert(uint32_t value)
    {
        switch (kind_) {
        case kLut:
            return lut_[value & 0xFF];
        case kToMono:
            return value == backPixel_ ? 1 : 0;
        case kMatch:
            return Match(value);
        default:
            return value;
        }
    }

private:
    enum Kind { kNone, kLut, kToMono, kMatch };
    static constexpr uint32_t kCacheSize = 4096;

    uint32_t Match(uint32_t pixel)
    {
        uint32_t slot = (pixel ^ (pixel >> 12) ^ (pixel >> 20)) & (kCacheSize - 1);
        if (cacheKeys_[slot] != pixel) {
            cacheKeys_[slot] = pixel;
            cacheValues_[slot] = MatchPixel(to_, PixelColour(PixelFormat{24, nullptr, 0}, pixel));
        }
        return cacheValues_[slot];
    }

    int fromBits_ = 0;
    PixelFormat to_;
    bool raw_ = false;
    Kind kind_ = kNone;
    uint32_t lut_[256] = {};
    uint32_t backPixel_ = 0;
    std::vector<uint32_t> cacheKeys_;
    std::vector<uint32_t> cacheValues_;
};

// The pattern operand for every row: eight rows of destination-format bytes over
// the columns [x0, x1) of the transfer, or one row for a solid colour.
class PatternRows {
public:
    bool Init(const BlitPattern& pattern, const PixelFormat& dstFormat, int32_t x0, int32_t x1,
              const MonoColours& colours)
    {
        bits_ = dstFormat.bitsPerPixel;
        baseByte_ = static_cast<size_t>(x0) * bits_ / 8;
        originY_ = pattern.originY;
        size_t bytes = (static_cast<size_t>(x1) * bits_ + 7) / 8 - baseByte_ + 8;
        solid_ = pattern.solid;
        if (!solid_ && !ValidSurface(pattern.bits))
            return false;
        try {
            for (int r = 0; r < (solid_ ? 1 : 8); ++r)
                rows_[r].assign(bytes, 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (solid_) {
            FillSolid(pattern.solidPixel, x0, x1);
            return true;
        }
        Converter converter;
        PixelFormat from = pattern.format;
        from.bitsPerPixel = pattern.bits->bitsPerPixel;
        if (!converter.Init(from, dstFormat, pattern.monoRule && from.bitsPerPixel == 1, colours))
            return false;
        const Surface& bits = *pattern.bits;
        int32_t width = std::min<int32_t>(bits.width, 8);
        int32_t height = std::min<int32_t>(bits.height, 8);
        for (int r = 0; r < 8; ++r) {
            const uint8_t* row = bits.Row(r % height);
            uint32_t values[8];
            for (int c = 0; c < 8; ++c)
                values[c] = converter.Convert(GetPixel(row, c % width, bits.bitsPerPixel));
            uint8_t* out = rows_[r].data();
            for (int32_t x = x0; x < x1; ++x) {
                int32_t column = ((x - pattern.originX) % 8 + 8) % 8;
                PutPixel(out, static_cast<size_t>(x) * bits_ - baseByte_ * 8, bits_, values[column]);
            }
        }
        return true;
    }

    const uint8_t* Row(int32_t y, const Span& span) const
    {
        int r = solid_ ? 0 : ((y - originY_) % 8 + 8) % 8;
        return rows_[r].data() + (span.firstByte - baseByte_);
    }

private:
    void FillSolid(uint32_t pixel, int32_t x0, int32_t x1)
    {
        std::vector<uint8_t>& row = rows_[0];
        switch (bits_) {
        case 1:
            std::memset(row.data(), (pixel & 1) ? 0xFF : 0x00, row.size());
            return;
        case 4:
            std::memset(row.data(), static_cast<int>((pixel & 0x0F) * 0x11), row.size());
            return;
        case 8:
            std::memset(row.data(), static_cast<int>(pixel & 0xFF), row.size());
            return;
        default:
            for (int32_t x = x0; x < x1; ++x)
                PutPixel(row.data(), (static_cast<size_t>(x) * 3 - baseByte_) * 8, 24, pixel);
            return;
        }
    }

    int bits_ = 0;
    size_t baseByte_ = 0;
    int32_t originY_ = 0;
    bool solid_ = true;
    std::vector<uint8_t> rows_[8];
};

// A copy of part of a surface in a surface of its own (for transfers whose source
// and destination overlap in ways that the row order cannot handle).
bool CopyArea(const Surface& from, PixelRect area, Surface& to, std::vector<uint8_t>& storage)
{
    int32_t width = area.right - area.left;
    int32_t height = area.bottom - area.top;
    to = Surface{};
    to.width = width;
    to.height = height;
    to.bitsPerPixel = from.bitsPerPixel;
    to.stride = static_cast<int32_t>((static_cast<int64_t>(width) * from.bitsPerPixel + 31) / 32 * 4);
    to.colourTable = from.colourTable;
    to.colourCount = from.colourCount;
    try {
        storage.assign(static_cast<size_t>(to.stride) * height + 8, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    to.bits = storage.data();
    size_t rowBytes = (static_cast<size_t>(from.width) * from.bitsPerPixel + 7) / 8;
    for (int32_t y = 0; y < height; ++y)
        CopyBits(to.Row(y), 0, from.Row(area.top + y), rowBytes, static_cast<size_t>(area.left) * from.bitsPerPixel,
                 static_cast<size_t>(width) * from.bitsPerPixel);
    return true;
}

bool Overlaps(const Surface* a, const Surface* b, PixelRect ra, PixelRect rb)
{
    return a && b && a->bits == b->bits && !IsEmpty(Intersect(ra, rb));
}

// The rectangle from (x, y) over the signed extents, in 64 bits and then kept
// within a range where no later sum overflows.
PixelRect Normalised(int32_t x, int32_t y, int32_t width, int32_t height)
{
    auto limit = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, -(int64_t{1} << 30), int64_t{1} << 30));
    };
    int64_t x1 = int64_t{x} + width;
    int64_t y1 = int64_t{y} + height;
    return PixelRect{limit(std::min<int64_t>(x, x1)), limit(std::min<int64_t>(y, y1)), limit(std::max<int64_t>(x, x1)),
                     limit(std::max<int64_t>(y, y1))};
}

// Everything one transfer shares between its rows.
struct Job {
    const TransferRequest* request = nullptr;
    Surface* dst = nullptr;
    const Surface* src = nullptr;   // null when the operation takes no source
    int dstBits = 0;
    Converter converter;
    PatternRows pattern;
    bool usesPattern = false;
    std::vector<uint8_t> sourceRow;
    std::vector<uint8_t> accumulator;
};

// Fills `out` (laid out as the destination bytes of `span`) with the source pixels
// sx0, sx0 + 1, ... converted; answers the bytes to use, which may be the source
// row itself when nothing needs converting.
const uint8_t* LinearSourceRow(Job& job, const Span& span, const uint8_t* srcRow, int32_t sx0, uint8_t* out,
                               bool sameRow)
{
    const Surface& src = *job.src;
    int bits = job.dstBits;
    if (job.converter.Raw()) {
        if (bits >= 8) {
            const uint8_t* start = srcRow + static_cast<size_t>(sx0) * (bits / 8);
            if (!sameRow)
                return start;
            std::memcpy(out, start, span.count);
            return out;
        }
        size_t rowBytes = (static_cast<size_t>(src.width) * bits + 7) / 8;
        CopyBits(out, span.bitOffset, srcRow, rowBytes, static_cast<size_t>(sx0) * bits,
                 static_cast<size_t>(span.x1 - span.x0) * bits);
        return out;
    }
    int srcBits = src.bitsPerPixel;
    int32_t count = span.x1 - span.x0;
    const uint32_t* table = job.converter.Table();
    // Indexed pixels onto 24 or 8 bits, the screen's formats: one look-up each.
    if (table && srcBits == 8 && bits == 24) {
        const uint8_t* in = srcRow + sx0;
        int32_t i = 0;
        for (; i + 1 < count; ++i)
            StorePixel24(out + 3 * static_cast<size_t>(i), table[in[i]]);
        PutPixel(out, static_cast<size_t>(i) * 24, 24, table[in[i]]);   // exactly the span's bytes
        return out;
    }
    if (table && srcBits == 8 && bits == 8) {
        const uint8_t* in = srcRow + sx0;
        for (int32_t i = 0; i < count; ++i)
            out[i] = static_cast<uint8_t>(table[in[i]]);
        return out;
    }
    if (table && srcBits < 8 && bits == 24) {
        for (int32_t i = 0; i < count; ++i) {
            uint32_t v = table[GetPixel(srcRow, sx0 + i, srcBits)];
            out[3 * i] = static_cast<uint8_t>(v);
            out[3 * i + 1] = static_cast<uint8_t>(v >> 8);
            out[3 * i + 2] = static_cast<uint8_t>(v >> 16);
        }
        return out;
    }
    size_t bit = span.bitOffset;
    for (int32_t x = span.x0; x < span.x1; ++x, bit += bits)
        PutPixel(out, bit, bits, job.converter.Convert(GetPixel(srcRow, sx0 + (x - span.x0), srcBits)));
    return out;
}

bool PrepareBuffers(Job& job, int32_t x0, int32_t x1)
{
    size_t bytes = (static_cast<size_t>(x1) * job.dstBits + 7) / 8 - static_cast<size_t>(x0) * job.dstBits / 8 + 8;
    try {
        job.sourceRow.assign(bytes, 0);
        job.accumulator.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void TransferUnstretched(Job& job, PixelRect dstRect, const PixelRect* clips, size_t clipCount)
{
    const TransferRequest& request = *job.request;
    int32_t dx = request.srcX - dstRect.left;
    int32_t dy = request.srcY - dstRect.top;
    bool bottomUp = job.src && job.src->bits == job.dst->bits && request.dstY > request.srcY;
    bool convertInPlace = job.src && request.rop == 0xCC && !job.converter.Raw() && job.dstBits >= 8;
    for (size_t c = 0; c < clipCount; ++c) {
        PixelRect area = Intersect(clips[c], dstRect);
        if (job.src)
            area = Intersect(area, PixelRect{-dx, -dy, job.src->width - dx, job.src->height - dy});
        if (IsEmpty(area))
            continue;
        Span span = MakeSpan(area.left, area.right, job.dstBits);
        for (int32_t i = 0; i < area.bottom - area.top; ++i) {
            int32_t y = bottomUp ? area.bottom - 1 - i : area.top + i;
            uint8_t* dstRow = job.dst->Row(y);
            const uint8_t* src = nullptr;
            if (job.src) {
                const uint8_t* srcRow = job.src->Row(y + dy);
                // A converting copy writes its pixels straight into whole bytes.
                if (convertInPlace && srcRow != dstRow) {
                    LinearSourceRow(job, span, srcRow, area.left + dx, dstRow + span.firstByte, false);
                    continue;
                }
                src = LinearSourceRow(job, span, srcRow, area.left + dx, job.sourceRow.data(), srcRow == dstRow);
            }
            const uint8_t* pat = job.usesPattern ? job.pattern.Row(y, span) : nullptr;
            ApplyRow(request.rop, dstRow, span, src, pat);
        }
    }
}

// The source columns (or rows) that each destination column (or row) of a stretch
// takes: [start, end), absolute, clipped to the source; empty when none. Only the
// positions [origin, origin + size) that can show on the destination are kept.
struct Mapping {
    int32_t origin = 0;
    std::vector<int32_t> start;
    std::vector<int32_t> end;
    int32_t Start(int32_t position) const { return start[position - origin]; }
    int32_t End(int32_t position) const { return end[position - origin]; }
};

// Destination positions [dstStart, dstStart + dstLength) map onto source
// positions [srcStart, srcStart + srcLength); only [visibleFrom, visibleTo) are
// computed.
bool BuildMapping(Mapping& mapping, int32_t dstStart, int32_t dstLength, int32_t visibleFrom, int32_t visibleTo,
                  int32_t srcStart, int32_t srcLength, bool mirror, int32_t srcLimit)
{
    int32_t count = visibleTo - visibleFrom;
    mapping.origin = visibleFrom;
    try {
        mapping.start.resize(count);
        mapping.end.resize(count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int32_t n = 0; n < count; ++n) {
        int64_t i = visibleFrom + n - dstStart;
        int64_t k = mirror ? dstLength - 1 - i : i;
        int64_t a = k * srcLength / dstLength;
        int64_t b = (k + 1) * srcLength / dstLength;
        if (b <= a)
            b = a + 1;
        int64_t from = std::max<int64_t>(srcStart + a, 0);
        int64_t to = std::min<int64_t>(srcStart + b, srcLimit);
        from = std::min<int64_t>(from, srcLimit);
        mapping.start[n] = static_cast<int32_t>(from);
        mapping.end[n] = static_cast<int32_t>(std::max(from, to));
    }
    return true;
}

// The destination positions [first, last) whose source range is not empty (the
// mapping is monotonic, so they are one run).
void ValidRun(const Mapping& mapping, int32_t& first, int32_t& last)
{
    int32_t n = static_cast<int32_t>(mapping.start.size());
    int32_t i = 0;
    while (i < n && mapping.start[i] >= mapping.end[i])
        ++i;
    int32_t j = n;
    while (j > i && mapping.start[j - 1] >= mapping.end[j - 1])
        --j;
    first = mapping.origin + i;
    last = mapping.origin + j;
}

void StretchedSourceRow(Job& job, const Span& span, const uint8_t* srcRow, const Mapping& columns,
                        bool singleColumns, uint8_t* out)
{
    int mode = job.request->stretchMode;
    int bits = job.dstBits;
    int srcBits = job.src->bitsPerPixel;
    if (singleColumns && job.converter.Raw() && bits == 24) {
        const int32_t* start = columns.start.data() + (span.x0 - columns.origin);
        for (int32_t i = 0; i < span.x1 - span.x0; ++i) {
            const uint8_t* p = srcRow + 3 * static_cast<size_t>(start[i]);
            out[3 * i] = p[0];
            out[3 * i + 1] = p[1];
            out[3 * i + 2] = p[2];
        }
        return;
    }
    const uint32_t* table = job.converter.Table();
    if (singleColumns && table && srcBits == 8 && bits == 24) {
        const int32_t* start = columns.start.data() + (span.x0 - columns.origin);
        for (int32_t i = 0; i < span.x1 - span.x0; ++i)
            StorePixel24(out + 3 * static_cast<size_t>(i), table[srcRow[start[i]]]);
        return;
    }
    if (singleColumns && job.converter.Raw() && bits == 8) {
        const int32_t* start = columns.start.data() + (span.x0 - columns.origin);
        for (int32_t i = 0; i < span.x1 - span.x0; ++i)
            out[i] = srcRow[start[i]];
        return;
    }
    size_t bit = span.bitOffset;
    for (int32_t x = span.x0; x < span.x1; ++x, bit += bits) {
        int32_t from = columns.Start(x);
        int32_t to = columns.End(x);
        uint32_t value = job.converter.Convert(GetPixel(srcRow, from, srcBits));
        if (mode == kStretchAndScans) {
            for (int32_t s = from + 1; s < to; ++s)
                value &= job.converter.Convert(GetPixel(srcRow, s, srcBits));
        } else if (mode == kStretchOrScans) {
            for (int32_t s = from + 1; s < to; ++s)
                value |= job.converter.Convert(GetPixel(srcRow, s, srcBits));
        }
        PutPixel(out, bit, bits, value);
    }
}

bool TransferStretched(Job& job, PixelRect dstRect, PixelRect bounds, PixelRect srcRect, bool mirrorX, bool mirrorY,
                       const PixelRect* clips, size_t clipCount)
{
    const TransferRequest& request = *job.request;
    Mapping columns;
    Mapping rows;
    int32_t width = dstRect.right - dstRect.left;
    int32_t height = dstRect.bottom - dstRect.top;
    if (!BuildMapping(columns, dstRect.left, width, bounds.left, bounds.right, srcRect.left,
                      srcRect.right - srcRect.left, mirrorX, job.src->width) ||
        !BuildMapping(rows, dstRect.top, height, bounds.top, bounds.bottom, srcRect.top, srcRect.bottom - srcRect.top,
                      mirrorY, job.src->height))
        return false;
    PixelRect valid;
    ValidRun(columns, valid.left, valid.right);
    ValidRun(rows, valid.top, valid.bottom);
    bool combine = request.stretchMode == kStretchAndScans || request.stretchMode == kStretchOrScans;
    bool singleColumns = !combine || srcRect.right - srcRect.left <= width;
    for (size_t c = 0; c < clipCount; ++c) {
        PixelRect area = Intersect(Intersect(clips[c], dstRect), valid);
        if (IsEmpty(area))
            continue;
        Span span = MakeSpan(area.left, area.right, job.dstBits);
        // Growing repeats source rows: a row already built is used again.
        int32_t builtFrom = -1, builtTo = -1;
        for (int32_t y = area.top; y < area.bottom; ++y) {
            int32_t from = rows.Start(y);
            int32_t to = combine ? rows.End(y) : from + 1;
            uint8_t* src = job.accumulator.data();
            if (from == builtFrom && to == builtTo) {
                const uint8_t* pat = job.usesPattern ? job.pattern.Row(y, span) : nullptr;
                ApplyRow(request.rop, job.dst->Row(y), span, src, pat);
                continue;
            }
            builtFrom = from;
            builtTo = to;
            StretchedSourceRow(job, span, job.src->Row(from), columns, singleColumns, src);
            for (int32_t s = from + 1; s < to; ++s) {
                uint8_t* extra = job.sourceRow.data();
                StretchedSourceRow(job, span, job.src->Row(s), columns, singleColumns, extra);
                for (size_t i = 0; i < span.count; ++i)
                    src[i] = request.stretchMode == kStretchAndScans ? (src[i] & extra[i]) : (src[i] | extra[i]);
            }
            const uint8_t* pat = job.usesPattern ? job.pattern.Row(y, span) : nullptr;
            ApplyRow(request.rop, job.dst->Row(y), span, src, pat);
        }
    }
    return true;
}

} // namespace

bool Transfer(const TransferRequest& request, const PixelRect* clips, size_t clipCount)
{
    if (!ValidSurface(request.dst) || request.dstFormat.bitsPerPixel != request.dst->bitsPerPixel)
        return false;
    Job job;
    job.request = &request;
    job.dst = request.dst;
    job.dstBits = request.dst->bitsPerPixel;
    bool usesSource = Rop3UsesSource(request.rop);
    job.usesPattern = Rop3UsesPattern(request.rop);
    if (job.usesPattern && !request.pattern)
        return false;
    if (usesSource) {
        if (!ValidSurface(request.src) || request.srcFormat.bitsPerPixel != request.src->bitsPerPixel)
            return false;
        job.src = request.src;
    }

    PixelRect whole{0, 0, request.dst->width, request.dst->height};
    if (!clips || clipCount == 0) {
        clips = &whole;
        clipCount = 1;
    }
    std::vector<PixelRect> clipped;
    try {
        for (size_t i = 0; i < clipCount; ++i) {
            PixelRect r = Intersect(clips[i], whole);
            if (!IsEmpty(r))
                clipped.push_back(r);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }

    PixelRect dstRect = Normalised(request.dstX, request.dstY, request.dstWidth, request.dstHeight);
    PixelRect bounds = Intersect(dstRect, whole);
    if (IsEmpty(bounds) || clipped.empty())
        return true;

    if (job.usesPattern &&
        !job.pattern.Init(*request.pattern, request.dstFormat, bounds.left, bounds.right, request.colours))
        return false;
    if (!PrepareBuffers(job, bounds.left, bounds.right))
        return false;

    if (!job.src) {
        TransferUnstretched(job, dstRect, clipped.data(), clipped.size());
        return true;
    }

    if (!job.converter.Init(request.srcFormat, request.dstFormat, request.monoRules, request.colours))
        return false;
    PixelRect srcRect = Normalised(request.srcX, request.srcY, request.srcWidth, request.srcHeight);
    bool stretched = srcRect.right - srcRect.left != dstRect.right - dstRect.left ||
                     srcRect.bottom - srcRect.top != dstRect.bottom - dstRect.top ||
                     (request.dstWidth < 0) != (request.srcWidth < 0) ||
                     (request.dstHeight < 0) != (request.srcHeight < 0);
    if (IsEmpty(srcRect))
        return true;

    // Rows in the right order handle a single rectangle on one surface; several
    // clip rectangles or a stretch read from a copy of the source instead.
    Surface copy;
    std::vector<uint8_t> storage;
    TransferRequest local = request;
    if ((stretched || clipped.size() > 1) && Overlaps(request.src, request.dst, srcRect, dstRect)) {
        PixelRect area = Intersect(srcRect, PixelRect{0, 0, request.src->width, request.src->height});
        if (IsEmpty(area))
            return true;
        if (!CopyArea(*request.src, area, copy, storage))
            return false;
        local.src = &copy;
        local.srcX -= area.left;
        local.srcY -= area.top;
        srcRect.left -= area.left;
        srcRect.right -= area.left;
        srcRect.top -= area.top;
        srcRect.bottom -= area.top;
        job.src = &copy;
        job.request = &local;
    }

    if (!stretched) {
        local.srcX = srcRect.left;
        local.srcY = srcRect.top;
        local.dstY = dstRect.top;
        job.request = &local;
        TransferUnstretched(job, dstRect, clipped.data(), clipped.size());
        return true;
    }
    bool mirrorX = (request.dstWidth < 0) != (request.srcWidth < 0);
    bool mirrorY = (request.dstHeight < 0) != (request.srcHeight < 0);
    return TransferStretched(job, dstRect, bounds, srcRect, mirrorX, mirrorY, clipped.data(), clipped.size());
}
