#include "core/nibble_code.h"

#include <cstring>

void CountByte(ByteFrequencies* frequencies, uint8_t value)
{
    uint16_t& counter = frequencies->counters[value];
    if (counter != 0xFFFF)
        ++counter;
}

void BuildNibbleCode(ByteFrequencies* frequencies, NibbleCodeTables* tables)
{
    if (!frequencies || !tables)
        return;
    memset(tables->oneNibbleCodes, 0, sizeof tables->oneNibbleCodes);
    memset(tables->twoNibbleCodes, 0, sizeof tables->twoNibbleCodes);
    int pick = -1;
    for (int i = 0; i < kNibbleDecodeTableSize; ++i) {
        for (int value = 0; value < 256; ++value) {
            if (pick < 0 || frequencies->counters[value] > frequencies->counters[pick])
                pick = value;
        }
        tables->nibbleDecodeTable[i] = static_cast<uint8_t>(pick);
        if (i < 15)
            tables->oneNibbleCodes[pick] = static_cast<uint8_t>(i + 1);
        else
            tables->twoNibbleCodes[pick] = static_cast<uint8_t>(i - 14);
        frequencies->counters[pick] = 0;
    }
}

namespace {

struct NibbleWriter {
    uint8_t* bytes;
    int32_t count = 0;

    void Put(uint8_t nibble)
    {
        uint8_t& byte = bytes[count / 2];
        if (count % 2 == 0)
            byte = static_cast<uint8_t>(nibble << 4);
        else
            byte = static_cast<uint8_t>(byte | nibble);
        ++count;
    }
};

struct NibbleReader {
    const uint8_t* bytes;
    int32_t available; // nibbles
    int32_t used = 0;

    bool Get(uint8_t* nibble)
    {
        if (used >= available)
            return false;
        uint8_t byte = bytes[used / 2];
        *nibble = used % 2 == 0 ? static_cast<uint8_t>(byte >> 4) : static_cast<uint8_t>(byte & 0x0F);
        ++used;
        return true;
    }
};

} // namespace

int32_t NibbleEncode(const NibbleCodeTables& tables, const uint8_t* source, int32_t count,
                     uint8_t* destination)
{
    if (!source || !destination || count <= 0)
        return 0;
    NibbleWriter out{destination};
    for (int32_t i = 0; i < count; ++i) {
        uint8_t value = source[i];
        if (uint8_t code = tables.oneNibbleCodes[value]) {
            out.Put(code);
        } else if (uint8_t second = tables.twoNibbleCodes[value]) {
            out.Put(0);
            out.Put(second);
        } else {
            out.Put(0);
            out.Put(0);
            out.Put(static_cast<uint8_t>(value >> 4));
            out.Put(static_cast<uint8_t>(value & 0x0F));
        }
    }
    return out.count;
}

int32_t NibbleDecode(const uint8_t decodeTable[kNibbleDecodeTableSize], const uint8_t* source,
                     int32_t sourceLength, uint8_t* destination, int32_t count)
{
    if (!decodeTable || !destination || count < 0 || sourceLength < 0 || (sourceLength > 0 && !source))
        return -1;
    NibbleReader in{source, 2 * sourceLength};
    for (int32_t i = 0; i < count; ++i) {
        uint8_t a, b, high, low;
        if (!in.Get(&a))
            return -1;
        if (a != 0) {
            destination[i] = decodeTable[a - 1];
            continue;
        }
        if (!in.Get(&b))
            return -1;
        if (b != 0) {
            destination[i] = decodeTable[b + 14];
            continue;
        }
        if (!in.Get(&high) || !in.Get(&low))
            return -1;
        destination[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return in.used;
}
