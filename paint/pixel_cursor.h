// Cursors over the pixels of one row for the stretch routines: a byte pointer
// and, for 1- and 4-bit rows, the position inside the byte. Values are the
// pixel's bit, nibble or byte, or for 24 bits blue | green << 8 | red << 16.
#pragma once

#include <cstdint>

// Gives each pixel depth the same Get, Put and Advance, so a stretch loop can be written once as a
// template over Depth. A cursor starts from a row byte and a position inside it, which the 8- and
// 24-bit forms ignore. It knows no row end, so the caller counts the pixels. The functions at the
// end work on packed colours.
constexpr uint32_t kPackedWhite = 0xFFFFFF;

template <int Depth> struct PixelCursor;

template <> struct PixelCursor<1> {
    uint8_t* byte;
    uint8_t mask;
    // Here subByte is the bit mask itself, with one bit set: 0x10 for the fourth pixel of a byte.
    PixelCursor(uint8_t* row, uint16_t subByte) : byte(row), mask(static_cast<uint8_t>(subByte)) {}
    uint32_t Get() const { return (*byte & mask) ? 1 : 0; }
    void Put(uint32_t value)
    {
        if (value)
            *byte |= mask;
        else
            *byte &= static_cast<uint8_t>(~mask);
    }
    void Advance()
    {
        // Shifting 0x01 gives 0, the sign to go on to the next byte's leftmost pixel.
        mask >>= 1;
        if (!mask) {
            mask = 0x80;
            ++byte;
        }
    }
};

template <> struct PixelCursor<4> {
    uint8_t* byte;
    bool high;
    // Any nonzero subByte means the high nibble, the left pixel of the pair.
    PixelCursor(uint8_t* row, uint16_t subByte) : byte(row), high(subByte != 0) {}
    uint32_t Get() const { return high ? *byte >> 4 : *byte & 0x0F; }
    void Put(uint32_t value)
    {
        if (high)
            *byte = static_cast<uint8_t>((*byte & 0x0F) | ((value & 0x0F) << 4));
        else
            *byte = static_cast<uint8_t>((*byte & 0xF0) | (value & 0x0F));
    }
    void Advance()
    {
        if (high) {
            high = false;
        } else {
            high = true;
            ++byte;
        }
    }
};

template <> struct PixelCursor<8> {
    uint8_t* byte;
    PixelCursor(uint8_t* row, uint16_t) : byte(row) {}
    uint32_t Get() const { return *byte; }
    void Put(uint32_t value) { *byte = static_cast<uint8_t>(value); }
    void Advance() { ++byte; }
};

template <> struct PixelCursor<24> {
    uint8_t* byte;
    PixelCursor(uint8_t* row, uint16_t) : byte(row) {}
    uint32_t Get() const
    {
        return byte[0] | (static_cast<uint32_t>(byte[1]) << 8) | (static_cast<uint32_t>(byte[2]) << 16);
    }
    void Put(uint32_t value)
    {
        byte[0] = static_cast<uint8_t>(value);
        byte[1] = static_cast<uint8_t>(value >> 8);
        byte[2] = static_cast<uint8_t>(value >> 16);
    }
    void Advance() { byte += 3; }
};

// The packed colour of RGBQUAD entry `index` of a table.
inline uint32_t PackedEntry(const uint8_t* table, uint32_t index)
{
    const uint8_t* entry = table + 4 * index;
    return entry[0] | (static_cast<uint32_t>(entry[1]) << 8) | (static_cast<uint32_t>(entry[2]) << 16);
}

inline uint32_t PackedSum(uint32_t color)
{
    // The top byte must be clear, as red is not masked; the sum then runs from 0 to 765.
    return (color & 0xFF) + ((color >> 8) & 0xFF) + (color >> 16);
}

inline int32_t PackedCell(uint32_t color)
{
    // Keeps the upper four bits of each channel as a 12-bit number, red highest: 0x123456 gives
    // 0x135.
    return static_cast<int32_t>(((color >> 12) & 0xF00) | ((color >> 8) & 0xF0) | ((color >> 4) & 0x0F));
}
