// The Type 1 charstring cipher: what it encrypts, the standard decryption
// gives back, and every charstring starts again from the same key.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "print/ps_charstring.h"

namespace {

// The decryption of the Type 1 format, written independently of the cipher.
std::vector<uint8_t> Decrypt(const std::vector<uint8_t>& cipher)
{
    uint16_t r = 4330;
    std::vector<uint8_t> plain;
    for (uint8_t c : cipher) {
        plain.push_back(static_cast<uint8_t>(c ^ (r >> 8)));
        r = static_cast<uint16_t>((c + r) * 52845u + 22719u);
    }
    return plain;
}

TEST(CharstringCipher, DecryptingGivesBackTheCharstringAfterItsLeadBytes)
{
    // Four lead bytes, hsbw of 0 and 0, endchar.
    std::vector<uint8_t> buffer = {0, 0, 0, 0, 139, 139, 13, 14};
    std::vector<uint8_t> plain = buffer;
    EncryptCharstring(buffer.data(), static_cast<int32_t>(buffer.size()));
    ASSERT_EQ(buffer.size(), 8u);
    EXPECT_NE(buffer, plain);
    // The first byte is the plain byte XOR the key's high byte (4330 >> 8 = 16).
    EXPECT_EQ(buffer[0], 16);
    std::vector<uint8_t> back = Decrypt(buffer);
    EXPECT_EQ(std::vector<uint8_t>(back.begin() + 4, back.end()), (std::vector<uint8_t>{139, 139, 13, 14}));
}

TEST(CharstringCipher, EveryCharstringStartsFromTheSameKey)
{
    std::vector<uint8_t> first = {1, 2, 3, 4, 200, 150, 7, 14};
    std::vector<uint8_t> second = first;
    EncryptCharstring(first.data(), 8);
    EncryptByte(0x55); // a stray step between glyphs changes nothing
    EncryptCharstring(second.data(), 8);
    EXPECT_EQ(first, second);
    EXPECT_EQ(Decrypt(first), (std::vector<uint8_t>{1, 2, 3, 4, 200, 150, 7, 14}));
    // Nothing happens to a null or empty buffer.
    EncryptCharstring(nullptr, 8);
    EncryptCharstring(second.data(), 0);
    EXPECT_EQ(second, first);
}

} // namespace
