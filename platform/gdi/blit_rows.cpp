// The row machinery of the transfer engine: bit copies, spans, format
// conversion, pattern rows and converted source rows.
#include "platform/gdi/blit_rows.h"

#include <algorithm>
#include <new>

#include "platform/gdi/rop3.h"

namespace blit {

namespace {

bool ValidDepth(int bitsPerPixel)
{
    return bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 24;
}

} // namespace

bool ValidSurface(const Surface* surface)
{
    return surface && surface->bits && surface->width > 0 && surface->height > 0 &&
           ValidDepth(surface->bitsPerPixel) &&
           surface->stride >= (static_cast<int64_t>(surface->width) * surface->bitsPerPixel + 7) / 8;
}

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

namespace {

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

} // namespace

bool Converter::Init(const PixelFormat& from, const PixelFormat& to, bool monoRules, const MonoColours& colours)
{
    fromBits_ = from.bitsPerPixel;
    to_ = to;
    if (monoRules && from.bitsPerPixel == 1 && to.bitsPerPixel == 1) {
        raw_ = true;
        return true;
    }
    if (monoRules && from.bitsPerPixel == 1) {
        lut_[0] = colours.matched ? colours.textPixel : MatchPixel(to, colours.text);
        lut_[1] = colours.matched ? colours.backgroundPixel : MatchPixel(to, colours.background);
        kind_ = kLut;
        return true;
    }
    if (monoRules && to.bitsPerPixel == 1 && from.bitsPerPixel != 1) {
        backPixel_ = colours.matched ? colours.sourceBackgroundPixel : MatchPixel(from, colours.sourceBackground);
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

bool PatternRows::Init(const BlitPattern& pattern, const PixelFormat& dstFormat, int32_t x0, int32_t x1,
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

void PatternRows::FillSolid(uint32_t pixel, int32_t x0, int32_t x1)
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

} // namespace blit
