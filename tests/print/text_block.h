// Stored data of a one-line text object in the extended layout, for the
// printing tests: the text, one run per style given (each style used by its
// run, the last `unused` styles by none), and the transform kind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "text/text_object_data.h"
#include "text/text_record.h"

// Builds the block by appending little-endian values, so the order of the calls is the layout:
// header, padded text, run table, styles, then the line data. The sizes in the header are worked
// out ahead of the tables and have to change with them. At least one style is needed, because the
// header copies the first, and unused must not exceed the number of styles.
struct PrintTextStyle {
    int16_t font;
    uint8_t face;
    int16_t size;
};

inline std::vector<uint8_t> PrintTextBlock(const std::string& text, const std::vector<PrintTextStyle>& styles,
                                           int16_t transformKind = 0, uint16_t unused = 0)
{
    auto put16 = [](std::vector<uint8_t>& out, uint32_t v) {
        uint8_t b[2];
        WriteLE16(b, static_cast<uint16_t>(v));
        out.insert(out.end(), b, b + 2);
    };
    auto put32 = [](std::vector<uint8_t>& out, uint32_t v) {
        uint8_t b[4];
        WriteLE32(b, v);
        out.insert(out.end(), b, b + 4);
    };
    uint32_t runs = static_cast<uint32_t>(styles.size() - unused);
    uint32_t length = static_cast<uint32_t>(text.size());
    std::vector<uint8_t> out;
    put16(out, static_cast<uint16_t>(styles[0].font));
    out.push_back(styles[0].face);
    out.push_back(0);
    put16(out, static_cast<uint16_t>(styles[0].size));
    put16(out, 0), put16(out, 0), put16(out, 0), put16(out, 0);
    put16(out, kExtendedTextMark);
    put16(out, 0);
    put32(out, length);
    put16(out, static_cast<uint16_t>(transformKind)), put16(out, 0);
    // The run table's size: 20 bytes of counts and zeros, then 6 per run and 6 for the sentinel.
    // Two runs take 20 + 18 = 38.
    put32(out, 20 + 6 * (runs + 1));
    put32(out, 16);
    put32(out, 50 * static_cast<uint32_t>(styles.size()));
    out.insert(out.end(), text.begin(), text.end());
    // Text of odd length gets a pad byte that the stored length leaves out: 11 characters take 12
    // bytes.
    if (length % 2)
        out.push_back(0);
    put16(out, runs), put16(out, static_cast<uint32_t>(styles.size()));
    for (int i = 0; i < 4; ++i)
        put32(out, 0);
    // The runs share the text evenly, rounded down: 11 characters and two runs start at 0 and 5.
    for (uint32_t r = 0; r < runs; ++r)
        put32(out, r * length / runs), put16(out, r);
    // The sentinel starts one past the text's end, at 12 for 11 characters.
    put32(out, length + 1), put16(out, kStyleRunSentinel);
    for (size_t i = 0; i < styles.size(); ++i) {
        std::vector<uint8_t> style(50, 0);
        WriteLE16(style.data(), i < runs ? 1 : 0); // reference count
        WriteLE16(style.data() + 6, static_cast<uint16_t>(styles[i].font));
        style[8] = styles[i].face;
        WriteLE16(style.data() + 10, static_cast<uint16_t>(styles[i].size));
        out.insert(out.end(), style.begin(), style.end());
    }
    // Two pairs of 4-byte values make up the 16 bytes announced in the header.
    for (int i = 0; i < 2; ++i)
        put32(out, 14u << 16), put32(out, 11u << 16);
    put16(out, 2);
    out.insert(out.end(), {0x54, 0x72, 0x52, 0x32});
    put32(out, 0);
    put16(out, 1);
    put32(out, 8), put32(out, 4), put32(out, 8);
    put32(out, 0), put32(out, 6), put32(out, 0), put32(out, 0);
    put32(out, 0), put32(out, 1u << 16), put32(out, 11u << 16), put32(out, 0);
    put16(out, 10), put16(out, 0);
    for (int i = 0; i < 15; ++i)
        put32(out, 0);
    put32(out, 0), put32(out, length);
    put16(out, 0), put16(out, kLineParagraphEnd);
    put32(out, 30u << 16), put32(out, 0);
    put32(out, 36u << 16), put16(out, 0);
    return out;
}
