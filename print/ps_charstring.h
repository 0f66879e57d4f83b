// The charstring cipher of Type 1 fonts: every charstring of a downloaded
// font is encrypted with it before it is written in hexadecimal. The font's
// other parts are written in clear text.
#pragma once

#include <cstdint>

// Encrypts count bytes in place as one new charstring (the key register
// starts again from 4330). The buffer begins with its four lead bytes, which
// count and are encrypted with the rest.
void EncryptCharstring(uint8_t* buffer, int32_t count);
// One step of the cipher with the current key register.
uint8_t EncryptByte(uint8_t plain);
