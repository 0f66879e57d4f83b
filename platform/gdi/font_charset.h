// Internal to winplat: how the bytes of a string become characters of a font.
// A font's character set decides the decoding: ANSI fonts read Windows-1252,
// OEM fonts code page 437, Shift-JIS fonts code page 932 (a lead byte and a
// trail byte make one character), and symbol fonts take each byte as it is.
#pragma once

#include <cstddef>
#include <cstdint>

enum class CharDecoding : uint8_t {
    Ansi,
    Oem,
    Symbol,
    ShiftJis,
};

// The decoding a realised font of character set `charSet` uses.
CharDecoding DecodingForCharSet(uint8_t charSet);

// Whether `byte` starts a two-byte character in code page 932.
bool IsShiftJisLeadByte(uint8_t byte);

// Reads the character at `text` (`remaining` > 0 bytes left): its code (the
// byte, or lead * 256 + trail for a Shift-JIS pair) and the bytes it takes.
size_t ReadCharacter(CharDecoding decoding, const uint8_t* text, size_t remaining, uint32_t* code);

// The Unicode character a code stands for, 0 when it stands for none. Symbol
// codes have no Unicode meaning and answer 0.
uint32_t CharacterToUnicode(CharDecoding decoding, uint32_t code);

// Converts a face name given in the font's bytes to UTF-8 (Shift-JIS names of
// Japanese faces); other names are Windows-1252. Writes at most `size` - 1
// bytes and a NUL.
void FaceNameToUtf8(CharDecoding decoding, const char* name, char* out, size_t size);
