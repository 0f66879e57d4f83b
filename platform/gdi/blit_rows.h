// Internal to the transfer engine: the row machinery that plain transfers and
// stretches share. A destination row is built from operands laid out exactly as
// its bytes (see blit.cpp); these are the pieces that build them.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdi/blit.h"

namespace blit {

// A surface with bits, a size, a supported depth and rows long enough for it.
bool ValidSurface(const Surface* surface);

inline PixelRect Intersect(PixelRect a, PixelRect b)
{
    PixelRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

inline bool IsEmpty(PixelRect r)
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
void CopyBits(uint8_t* out, unsigned outBit, const uint8_t* row, size_t rowBytes, size_t srcBit, size_t bitCount);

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

Span MakeSpan(int32_t x0, int32_t x1, int bitsPerPixel);

// Runs the raster operation over the span's bytes of a destination row, keeping
// the bits of its first and last byte that lie outside the span.
void ApplyRow(uint8_t rop, uint8_t* dstRow, const Span& span, const uint8_t* src, const uint8_t* pat);

// Turns pixel values of one format into pixel values of another.
class Converter {
public:
    bool Init(const PixelFormat& from, const PixelFormat& to, bool monoRules, const MonoColours& colours);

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
              const MonoColours& colours);

    const uint8_t* Row(int32_t y, const Span& span) const
    {
        int r = solid_ ? 0 : ((y - originY_) % 8 + 8) % 8;
        return rows_[r].data() + (span.firstByte - baseByte_);
    }

private:
    void FillSolid(uint32_t pixel, int32_t x0, int32_t x1);

    int bits_ = 0;
    size_t baseByte_ = 0;
    int32_t originY_ = 0;
    bool solid_ = true;
    std::vector<uint8_t> rows_[8];
};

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
                               bool sameRow);

// Sizes the job's row buffers for the columns [x0, x1).
bool PrepareBuffers(Job& job, int32_t x0, int32_t x1);

} // namespace blit
