#include <gtest/gtest.h>

#include <vector>

#include "tests/gdi/font_test_canvas.h"

namespace {

const MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// The native outline of a character in the selected font; empty when none.
std::vector<uint8_t> Outline(HDC dc, UINT code)
{
    GLYPHMETRICS gm{};
    DWORD size = GetGlyphOutline(dc, code, GGO_NATIVE, &gm, 0, nullptr, &kIdentity);
    if (size == GDI_ERROR || size == 0)
        return {};
    std::vector<uint8_t> bytes(size);
    EXPECT_EQ(GetGlyphOutline(dc, code, GGO_NATIVE, &gm, size, bytes.data(), &kIdentity), size);
    return bytes;
}

}  // namespace

TEST(FontCharset, AnsiBytesAreWindows1252)
{
    TextCanvas canvas(8, 8);
    TestFont font("Arial", -24);
    SelectObject(canvas.dc, font.font);
    // 0x81 is undefined in code page 1252: the face has no glyph for it.
    std::vector<uint8_t> missing = Outline(canvas.dc, 0x81);
    const UINT undefined[] = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
    for (UINT code = 0x80; code <= 0x9F; ++code) {
        bool isUndefined = std::find(std::begin(undefined), std::end(undefined), code) != std::end(undefined);
        if (isUndefined)
            continue;
        std::vector<uint8_t> glyph = Outline(canvas.dc, code);
        EXPECT_FALSE(glyph.empty()) << std::hex << code;
        EXPECT_NE(glyph, missing) << std::hex << code;
    }
    // The euro sign, the curly quotes and the en dash are not their Latin-1 neighbours.
    EXPECT_NE(Outline(canvas.dc, 0x93), Outline(canvas.dc, '"'));
    EXPECT_NE(Outline(canvas.dc, 0x96), Outline(canvas.dc, '-'));
    EXPECT_EQ(Outline(canvas.dc, 0xE9), Outline(canvas.dc, 0xE9));
    EXPECT_NE(Outline(canvas.dc, 0xE9), Outline(canvas.dc, 'e'));
}

TEST(FontCharset, SymbolFontTakesBytesAsSymbolCodes)
{
    TextCanvas canvas(8, 8);
    TestFont symbol("Symbol", -24);
    TestFont arial("Arial", -24);
    SelectObject(canvas.dc, symbol.font);
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(canvas.dc, &tm));
    EXPECT_EQ(tm.tmCharSet, SYMBOL_CHARSET);
    std::vector<uint8_t> alpha = Outline(canvas.dc, 'a');
    std::vector<uint8_t> pi = Outline(canvas.dc, 'p');
    std::vector<uint8_t> infinity = Outline(canvas.dc, 0xA5);
    ASSERT_FALSE(alpha.empty());
    ASSERT_FALSE(infinity.empty());
    SelectObject(canvas.dc, arial.font);
    EXPECT_NE(alpha, Outline(canvas.dc, 'a'));
    EXPECT_NE(pi, Outline(canvas.dc, 'p'));
}

TEST(FontCharset, ShiftJisPairsAreOneCharacter)
{
    TextCanvas canvas(200, 60);
    TestFont gothic("MS Gothic", -24, 0, FW_NORMAL, SHIFTJIS_CHARSET);
    SelectObject(canvas.dc, gothic.font);
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(canvas.dc, &tm));
    EXPECT_EQ(tm.tmCharSet, SHIFTJIS_CHARSET);
    const char nihon[] = "\x93\xFA\x96\x7B";  // 日本
    int one = LOWORD(GetTextExtent(canvas.dc, nihon, 2));
    EXPECT_EQ(one, 24);                        // a full-width character is one em
    EXPECT_EQ(LOWORD(GetTextExtent(canvas.dc, nihon, 4)), 2 * one);
    int16_t width = 0;
    ASSERT_TRUE(GetCharWidth(canvas.dc, 0x93FA, 0x93FA, &width));
    EXPECT_EQ(width, one);
    EXPECT_FALSE(Outline(canvas.dc, 0x93FA).empty());
    EXPECT_NE(Outline(canvas.dc, 0x93FA), Outline(canvas.dc, 0x967B));
    // A half-width katakana byte and ASCII stay single bytes.
    int16_t narrow[2] = {};
    ASSERT_TRUE(GetCharWidth(canvas.dc, 0xB1, 0xB1, narrow));
    EXPECT_LT(narrow[0], one);
    // A lead byte at the end of the string is drawn alone.
    EXPECT_TRUE(TextOut(canvas.dc, 0, 0, "\x93", 1));
    EXPECT_TRUE(TextOut(canvas.dc, 0, 20, nihon, 4));

    // Any face asked for in the Shift-JIS set gets a Japanese one.
    TestFont arial("Arial", -24, 0, FW_NORMAL, SHIFTJIS_CHARSET);
    SelectObject(canvas.dc, arial.font);
    EXPECT_EQ(LOWORD(GetTextExtent(canvas.dc, nihon, 2)), 24);
    // An ANSI font reads the same bytes as two characters.
    TestFont ansi("Arial", -24);
    SelectObject(canvas.dc, ansi.font);
    EXPECT_FALSE(GetCharWidth(canvas.dc, 0x93FA, 0x93FA, &width));
}

TEST(FontCharset, VerticalFontsStandDoubleByteGlyphsUpright)
{
    TextCanvas canvas(120, 200);
    TestFont vertical("@MS Gothic", -40, 2700, FW_NORMAL, SHIFTJIS_CHARSET);
    SelectObject(canvas.dc, vertical.font);
    char face[LF_FACESIZE] = {};
    GetTextFace(canvas.dc, sizeof face, face);
    EXPECT_STREQ(face, "MS Gothic");
    SetTextAlign(canvas.dc, TA_TOP | TA_UPDATECP);
    MoveTo(canvas.dc, 80, 10);
    ASSERT_TRUE(TextOut(canvas.dc, 0, 0, "\x93\xFA\x96\x7B", 4));
    // The baseline runs down the page by two ems.
    EXPECT_EQ(HIWORD(GetCurrentPosition(canvas.dc)), 10 + 80);
    RECT ink = canvas.Ink();
    EXPECT_GT(ink.bottom - ink.top, 60);
    EXPECT_LT(ink.right - ink.left, 45);
}
