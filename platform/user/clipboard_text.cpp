// Windows-1252 <-> UTF-8 for the desktop clipboard. 0x80-0x9F hold the
// typographic characters; the five bytes 1252 leaves unassigned pass through as
// the C1 controls of the same number, so every byte survives a round trip.
#include <cstdint>

#include "platform/user/clipboard_text.h"

static const uint16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

static uint32_t CodePointOf(unsigned char c)
{
    if (c >= 0x80 && c < 0xA0)
        return kHighControls[c - 0x80];
    return c;
}

static void AppendUtf8(uint32_t code, std::string* out)
{
    if (code < 0x80) {
        *out += static_cast<char>(code);
    } else if (code < 0x800) {
        *out += static_cast<char>(0xC0 | (code >> 6));
        *out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *out += static_cast<char>(0xE0 | (code >> 12));
        *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

static char AnsiOf(uint32_t code)
{
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return static_cast<char>(code);
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == code)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

std::string ClipboardTextToUtf8(const std::string& ansi)
{
    std::string out;
    for (size_t i = 0; i < ansi.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(ansi[i]);
        if (c == '\r' && i + 1 < ansi.size() && ansi[i + 1] == '\n')
            continue;
        AppendUtf8(CodePointOf(c), &out);
    }
    return out;
}

// The length of the UTF-8 sequence starting at `lead`, 0 for a byte no
// sequence starts with.
static int SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}

std::string ClipboardTextFromUtf8(const std::string& utf8)
{
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char lead = static_cast<unsigned char>(utf8[i]);
        int length = SequenceLength(lead);
        bool good = length > 0 && i + static_cast<size_t>(length) <= utf8.size();
        uint32_t code = length == 1 ? lead : lead & (0x3F >> (length > 0 ? length - 1 : 0));
        for (int k = 1; good && k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                good = false;
            code = (code << 6) | (next & 0x3F);
        }
        if (!good) {
            out += '?';
            ++i;
            continue;
        }
        i += static_cast<size_t>(length);
        if (code == '\n')
            out += '\r';
        if (code == 0)
            break;
        out += AnsiOf(code);
    }
    return out;
}
