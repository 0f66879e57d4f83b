// The nibble code of the compressed block stream: the 15 most frequent byte
// values of a block get one-nibble codes 1..15, the next 15 get two-nibble
// codes 0,1..0,15, and every other byte is written as 0,0 and its two halves.
// Nibbles are stored high half first: nibble k lies in byte k / 2, in the high
// four bits when k is even.
#pragma once

#include <cstdint>

constexpr int kNibbleDecodeTableSize = 30;

struct NibbleCodeTables {
    uint8_t oneNibbleCodes[256]; // code 1..15 of a byte value, else 0
    uint8_t twoNibbleCodes[256]; // second nibble 1..15 of a byte value, else 0
    // The byte value of one-nibble code k at k - 1, of two-nibble code 0,k at
    // k + 14. The only table stored in a file.
    uint8_t nibbleDecodeTable[kNibbleDecodeTableSize];
};

// Byte-value counters that stop at 65,535 instead of wrapping.
struct ByteFrequencies {
    uint16_t counters[256];
};

void CountByte(ByteFrequencies* frequencies, uint8_t value);

// Fills all three tables from the counters, which it uses up (the picked
// values' counters become 0). Thirty picks, each the value with the highest
// remaining counter, ties to the smaller value; once every counter is 0 the
// previous pick is picked again.
void BuildNibbleCode(ByteFrequencies* frequencies, NibbleCodeTables* tables);

// Codes `count` bytes into destination, which must hold 2 * count bytes.
// Answers the number of nibbles written; an odd last nibble leaves the low half
// of the last byte 0.
int32_t NibbleEncode(const NibbleCodeTables& tables, const uint8_t* source, int32_t count,
                     uint8_t* destination);

// Decodes exactly `count` bytes from the `sourceLength` bytes of source.
// Answers the number of nibbles used, or -1 when the source ran out first.
int32_t NibbleDecode(const uint8_t decodeTable[kNibbleDecodeTableSize], const uint8_t* source,
                     int32_t sourceLength, uint8_t* destination, int32_t count);
