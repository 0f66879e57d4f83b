#include "tools/rc/text.h"

#include <cstdint>
#include <cstdio>

namespace {

// Windows-1252 bytes 0x80..0x9F; 0 where the code page leaves the byte undefined.
const uint16_t kWindows1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

bool Windows1252FromCodePoint(uint32_t codePoint, char* byte)
{
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        *byte = static_cast<char>(codePoint);
        return true;
    }
    for (int i = 0; i < 32; ++i) {
        if (kWindows1252High[i] != 0 && kWindows1252High[i] == codePoint) {
            *byte = static_cast<char>(0x80 + i);
            return true;
        }
    }
    return false;
}

// Length of the UTF-8 sequence at text[i] and its code point; 0 when the bytes
// there are not a valid sequence of two to four bytes.
size_t DecodeUtf8(const std::string& text, size_t i, uint32_t* codePoint)
{
    uint8_t lead = static_cast<uint8_t>(text[i]);
    size_t length;
    uint32_t value;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        uint8_t next = static_cast<uint8_t>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (next & 0x3F);
    }
    static const uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[length] || value > 0x10FFFF)
        return 0;
    *codePoint = value;
    return length;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes the escape whose backslash is at body[i]; answers the index after it.
size_t DecodeEscape(const std::string& body, size_t i, std::string* out, const SourceLocation& where)
{
    if (i + 1 >= body.size())
        Fail(where, "string ends with a lone backslash");
    char c = body[i + 1];
    switch (c) {
    case 'n': out->push_back('\n'); return i + 2;
    case 't': out->push_back('\t'); return i + 2;
    case 'r': out->push_back('\r'); return i + 2;
    case 'a': out->push_back('\a'); return i + 2;
    case 'b': out->push_back('\b'); return i + 2;
    case '\\': out->push_back('\\'); return i + 2;
    case '"': out->push_back('"'); return i + 2;
    case '\'': out->push_back('\''); return i + 2;
    case 'x': {
        size_t k = i + 2;
        int value = 0;
        int digits = 0;
        while (k < body.size() && digits < 2 && HexDigit(body[k]) >= 0) {
            value = value * 16 + HexDigit(body[k]);
            ++k;
            ++digits;
        }
        if (digits == 0)
            Fail(where, "\\x needs a hexadecimal digit");
        out->push_back(static_cast<char>(value));
        return k;
    }
    default:
        break;
    }
    if (c >= '0' && c <= '7') {
        size_t k = i + 1;
        int value = 0;
        int digits = 0;
        while (k < body.size() && digits < 3 && body[k] >= '0' && body[k] <= '7') {
            value = value * 8 + (body[k] - '0');
            ++k;
            ++digits;
        }
        if (value > 0xFF)
            Fail(where, "octal escape out of range");
        out->push_back(static_cast<char>(value));
        return k;
    }
    Fail(where, std::string("unknown escape \\") + c);
}

} // namespace

std::string DecodeStringLiteral(const std::string& body, const SourceLocation& where)
{
    std::string out;
    size_t i = 0;
    while (i < body.size()) {
        char c = body[i];
        if (c == '"') {
            // The lexer only lets doubled quotes through.
            out.push_back('"');
            i += 2;
            continue;
        }
        if (c == '\\') {
            i = DecodeEscape(body, i, &out, where);
            continue;
        }
        if (static_cast<uint8_t>(c) < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        uint32_t codePoint = 0;
        size_t length = DecodeUtf8(body, i, &codePoint);
        if (length == 0) {
            out.push_back(c);
            ++i;
            continue;
        }
        char byte = 0;
        if (!Windows1252FromCodePoint(codePoint, &byte))
        {
            char name[16];
            snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
            Fail(where, std::string("character ") + name + " has no Windows-1252 byte");
        }
        out.push_back(byte);
        i += length;
    }
    return out;
}
