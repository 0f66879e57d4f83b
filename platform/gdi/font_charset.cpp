// Code page tables are read once from the C library's converters (iconv), which
// every glibc system carries, so no table is written out here. A byte that a
// code page leaves undefined stands for the Unicode character of the same value,
// as Windows maps it.
#include "platform/gdi/font_charset.h"

#include <iconv.h>

#include <cstring>
#include <vector>

#include "win/gdi_font.h"

namespace {

// Decodes `bytes` (one character) from `codePage` to one UTF-32 character;
// 0 when the converter rejects it or yields more than one character.
uint32_t DecodeOne(iconv_t converter, const uint8_t* bytes, size_t count)
{
    char input[2];
    std::memcpy(input, bytes, count);
    uint32_t output[2] = {0, 0};
    char* in = input;
    size_t inLeft = count;
    char* out = reinterpret_cast<char*>(output);
    size_t outLeft = sizeof(output);
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
    if (result == static_cast<size_t>(-1) || inLeft != 0 || outLeft != sizeof(uint32_t))
        return 0;
    return output[0];
}

// 256 entries: the Unicode character of each byte of a single-byte code page.
std::vector<uint32_t> BuildSingleByteTable(const char* codePage)
{
    std::vector<uint32_t> table(256);
    for (uint32_t b = 0; b < 256; ++b)
        table[b] = b;
    iconv_t converter = iconv_open("UTF-32LE", codePage);
    if (converter == reinterpret_cast<iconv_t>(-1))
        return table;
    for (uint32_t b = 0x80; b < 256; ++b) {
        uint8_t byte = static_cast<uint8_t>(b);
        uint32_t u = DecodeOne(converter, &byte, 1);
        if (u != 0)
            table[b] = u;
    }
    iconv_close(converter);
    return table;
}

const std::vector<uint32_t>& Cp1252Table()
{
    static const std::vector<uint32_t> table = BuildSingleByteTable("CP1252");
    return table;
}

const std::vector<uint32_t>& Cp437Table()
{
    static const std::vector<uint32_t> table = BuildSingleByteTable("IBM437");
    return table;
}

// 65536 entries indexed by the code: single bytes below 256, pairs above.
std::vector<uint32_t> BuildShiftJisTable()
{
    std::vector<uint32_t> table(65536, 0);
    for (uint32_t b = 0; b < 0x80; ++b)
        table[b] = b;
    iconv_t converter = iconv_open("UTF-32LE", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return table;
    for (uint32_t b = 0xA1; b <= 0xDF; ++b) {
        uint8_t byte = static_cast<uint8_t>(b);
        table[b] = DecodeOne(converter, &byte, 1);
    }
    for (uint32_t lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsShiftJisLeadByte(static_cast<uint8_t>(lead)))
            continue;
        for (uint32_t trail = 0x40; trail <= 0xFC; ++trail) {
            uint8_t pair[2] = {static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)};
            table[lead << 8 | trail] = DecodeOne(converter, pair, 2);
        }
    }
    iconv_close(converter);
    return table;
}

const std::vector<uint32_t>& ShiftJisTable()
{
    static const std::vector<uint32_t> table = BuildShiftJisTable();
    return table;
}

void AppendUtf8(uint32_t u, char* out, size_t size, size_t* used)
{
    char bytes[4];
    size_t n = 0;
    if (u < 0x80) {
        bytes[n++] = static_cast<char>(u);
    } else if (u < 0x800) {
        bytes[n++] = static_cast<char>(0xC0 | (u >> 6));
        bytes[n++] = static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        bytes[n++] = static_cast<char>(0xE0 | (u >> 12));
        bytes[n++] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        bytes[n++] = static_cast<char>(0x80 | (u & 0x3F));
    } else {
        bytes[n++] = static_cast<char>(0xF0 | (u >> 18));
        bytes[n++] = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        bytes[n++] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        bytes[n++] = static_cast<char>(0x80 | (u & 0x3F));
    }
    if (*used + n + 1 > size)
        return;
    std::memcpy(out + *used, bytes, n);
    *used += n;
}

}  // namespace

CharDecoding DecodingForCharSet(uint8_t charSet)
{
    switch (charSet) {
    case SYMBOL_CHARSET: return CharDecoding::Symbol;
    case SHIFTJIS_CHARSET: return CharDecoding::ShiftJis;
    case OEM_CHARSET: return CharDecoding::Oem;
    default: return CharDecoding::Ansi;
    }
}

bool IsShiftJisLeadByte(uint8_t byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

size_t ReadCharacter(CharDecoding decoding, const uint8_t* text, size_t remaining, uint32_t* code)
{
    if (decoding == CharDecoding::ShiftJis && remaining >= 2 && IsShiftJisLeadByte(text[0])) {
        *code = static_cast<uint32_t>(text[0]) << 8 | text[1];
        return 2;
    }
    *code = text[0];
    return 1;
}

uint32_t CharacterToUnicode(CharDecoding decoding, uint32_t code)
{
    if (code > 0xFFFF)
        return 0;
    switch (decoding) {
    case CharDecoding::Ansi: return code < 256 ? Cp1252Table()[code] : 0;
    case CharDecoding::Oem: return code < 256 ? Cp437Table()[code] : 0;
    case CharDecoding::ShiftJis: return ShiftJisTable()[code];
    case CharDecoding::Symbol: return 0;
    }
    return 0;
}

void FaceNameToUtf8(CharDecoding decoding, const char* name, char* out, size_t size)
{
    if (size == 0)
        return;
    size_t used = 0;
    CharDecoding nameDecoding = decoding == CharDecoding::ShiftJis ? decoding : CharDecoding::Ansi;
    size_t length = strnlen(name, LF_FACESIZE);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(name);
    for (size_t at = 0; at < length;) {
        uint32_t code = 0;
        at += ReadCharacter(nameDecoding, bytes + at, length - at, &code);
        uint32_t u = CharacterToUnicode(nameDecoding, code);
        if (u != 0)
            AppendUtf8(u, out, size, &used);
    }
    out[used] = '\0';
}
