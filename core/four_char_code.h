// Four-character codes: a 32-bit value whose four bytes, in memory order, are the
// four characters. Tool codes, record-store keys, file types and Macintosh scrap
// types are all of this kind. Codes are built by FourCharCodeOf, never by
// multi-character literals, whose value the compiler chooses.
#pragma once

#include <cstdint>

typedef uint32_t FourCharCode;

// The code whose bytes in memory are text[0], text[1], text[2], text[3].
constexpr FourCharCode FourCharCodeOf(const char (&text)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(text[0]))
        | static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8
        | static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16
        | static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24;
}

// Character i (0 to 3) of a code, in memory order.
constexpr char FourCharCodeChar(FourCharCode code, int i)
{
    return static_cast<char>((code >> (8 * i)) & 0xFF);
}
