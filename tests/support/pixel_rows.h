// Reading and writing one stored pixel of a bottom-up image row at 1, 4, 8 or
// 24 bits: the index, the bit, or blue | green << 8 | red << 16.
#pragma once

#include <cstdint>

inline uint32_t RowPixel(const uint8_t* row, int x, int depth)
{
    switch (depth) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) == 0 ? row[x >> 1] >> 4 : row[x >> 1] & 0x0F;
    case 8: return row[x];
    default: return row[3 * x] | (row[3 * x + 1] << 8) | (static_cast<uint32_t>(row[3 * x + 2]) << 16);
    }
}

inline void SetRowPixel(uint8_t* row, int x, int depth, uint32_t value)
{
    switch (depth) {
    case 1: {
        uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
        row[x >> 3] = static_cast<uint8_t>(value ? row[x >> 3] | bit : row[x >> 3] & ~bit);
        break;
    }
    case 4:
        row[x >> 1] = (x & 1) == 0 ? static_cast<uint8_t>((row[x >> 1] & 0x0F) | (value << 4))
                                   : static_cast<uint8_t>((row[x >> 1] & 0xF0) | (value & 0x0F));
        break;
    case 8: row[x] = static_cast<uint8_t>(value); break;
    default:
        row[3 * x] = static_cast<uint8_t>(value);
        row[3 * x + 1] = static_cast<uint8_t>(value >> 8);
        row[3 * x + 2] = static_cast<uint8_t>(value >> 16);
        break;
    }
}
