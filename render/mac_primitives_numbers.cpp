// Whole numbers as counted strings.
#include "render/mac_primitives_numbers.h"

void NumToString(int32_t n, unsigned char* out)
{
    if (!out)
        return;
    uint8_t length = 0;
    // The magnitude as unsigned, so that the most negative long has one too.
    uint32_t magnitude = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    if (n < 0)
        out[++length] = '-';
    uint32_t power = 1000;
    if (magnitude > 9999)
        power = magnitude > 99999999 ? 1000000000u : 10000000u;
    bool leading = true;
    for (; power > 0; power /= 10) {
        uint32_t digit = magnitude / power;
        magnitude %= power;
        if (digit == 0 && leading && power > 1)
            continue;
        leading = false;
        out[++length] = static_cast<unsigned char>('0' + digit);
    }
    out[0] = length;
}

void StringToNum(const unsigned char* text, int32_t* out)
{
    if (!out)
        return;
    *out = 0;
    if (!text)
        return;
    uint32_t sum = 0, power = 1;
    bool negative = false;
    for (int i = text[0]; i >= 1; --i) {
        unsigned char c = text[i];
        if (c == '-') {
            negative = true;
        } else if (c >= '0' && c <= '9') {
            sum += static_cast<uint32_t>(c - '0') * power;
            power *= 10;
        }
    }
    *out = static_cast<int32_t>(negative ? 0u - sum : sum);
}
