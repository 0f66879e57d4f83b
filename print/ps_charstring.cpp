// The Type 1 charstring cipher.
#include "print/ps_charstring.h"

namespace {

constexpr uint16_t kCharstringKey = 4330;
constexpr uint16_t kCipherC1 = 52845;
constexpr uint16_t kCipherC2 = 22719;

uint16_t gKey = kCharstringKey;

} // namespace

uint8_t EncryptByte(uint8_t plain)
{
    uint8_t cipher = static_cast<uint8_t>(plain ^ (gKey >> 8));
    // The feedback uses the cipher byte, not the plain one, and keeps the low 16 bits. From key
    // 4330 a plain 0 becomes 16 and the key 48945.
    uint32_t sum = static_cast<uint32_t>(cipher) + gKey;
    gKey = static_cast<uint16_t>(sum * kCipherC1 + kCipherC2);
    return cipher;
}

void EncryptCharstring(uint8_t* buffer, int32_t count)
{
    // The reset comes before the check, so an empty call restarts the register too.
    gKey = kCharstringKey;
    if (!buffer || count <= 0)
        return;
    for (int32_t i = 0; i < count; ++i)
        buffer[i] = EncryptByte(buffer[i]);
}
