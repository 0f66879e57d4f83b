// The document's fill-pattern list: 8x8 one-bit patterns, 8 bytes each (one
// byte a row, row 0 first), that pens and fills name by a 1-based index.
//
// The list is the handle in DocumentState::fillPatternList and its count is
// DocumentState::fillPatternCount. The handle starts with a 2-byte word; the
// pattern of index k sits at byte 8k - 6. The entry at index count is the
// list's open slot: it is never matched, and the next new pattern goes there.
#pragma once

#include <cstdint>

constexpr int32_t kPatternBytes = 8;

// Byte offset of the pattern of index k (k >= 1) in the list.
constexpr int32_t PatternOffset(int32_t index)
{
    return kPatternBytes * index - 6;
}

// The index of an entry equal to the 8 bytes at `bits` or to one of the shifted
// forms the search tries, else the index of a new entry holding the bytes as
// given. 0 when there is no list, its count is below 1, or it cannot grow.
int16_t FindOrAddPattern(const void* bits);

// Each of the four bytes rotated right by one bit (bit 0 moves to bit 7): on
// both halves of a pattern, a shift of one pixel column.
uint32_t RotatePatternBits(uint32_t fourBytes);

// Rotates the 8 rows up by one in place: row i takes row i + 1, row 7 row 0.
void RotatePatternRows(uint8_t* pattern);
