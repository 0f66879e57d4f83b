#include <gtest/gtest.h>

#include <cstring>

#include "tests/gdi/font_test_canvas.h"

namespace {

const MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

int CALLBACK CountFonts(const LOGFONT*, const TEXTMETRIC*, int, LPARAM data)
{
    ++*reinterpret_cast<int*>(data);
    return 1;
}

}  // namespace

TEST(FontBadInput, NullDCAnswersTheFailureValues)
{
    TEXTMETRIC tm{};
    SIZE size{};
    GLYPHMETRICS gm{};
    int16_t widths[4] = {};
    char face[LF_FACESIZE] = {};
    uint8_t buffer[16];
    int count = 0;
    EXPECT_FALSE(TextOut(0, 0, 0, "x", 1));
    EXPECT_FALSE(ExtTextOut(0, 0, 0, 0, nullptr, "x", 1, nullptr));
    EXPECT_EQ(GetTextExtent(0, "x", 1), 0u);
    EXPECT_FALSE(GetTextExtentPoint(0, "x", 1, &size));
    EXPECT_FALSE(GetTextMetrics(0, &tm));
    EXPECT_FALSE(GetCharWidth(0, 'a', 'd', widths));
    EXPECT_EQ(GetTextFace(0, sizeof face, face), 0);
    EXPECT_EQ(GetTextAlign(0), 0u);
    EXPECT_EQ(SetTextAlign(0, TA_RIGHT), 0u);
    EXPECT_EQ(SetTextCharacterExtra(0, 2), static_cast<int16_t>(0x8000));
    EXPECT_EQ(SetTextJustification(0, 10, 2), 0);
    EXPECT_EQ(GetOutlineTextMetrics(0, 0, nullptr), 0u);
    EXPECT_EQ(GetGlyphOutline(0, 'a', GGO_METRICS, &gm, 0, nullptr, &kIdentity), GDI_ERROR);
    EXPECT_EQ(GetFontData(0, 0, 0, buffer, sizeof buffer), GDI_ERROR);
    EXPECT_EQ(EnumFonts(0, nullptr, CountFonts, reinterpret_cast<LPARAM>(&count)), 0);
    EXPECT_EQ(count, 0);
    // A font handle is not a DC either.
    TestFont font("Arial", -12);
    EXPECT_FALSE(GetTextMetrics(font.font, &tm));
}

TEST(FontBadInput, WrongKindsAndBrokenRecords)
{
    TextCanvas canvas(40, 40);
    EXPECT_EQ(CreateFontIndirect(nullptr), 0);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    LOGFONT logFont{};
    EXPECT_EQ(GetObject(brush, sizeof logFont, &logFont), static_cast<int>(sizeof(LOGBRUSH)));
    DeleteObject(brush);

    // A face name without its NUL is read no further than the field.
    std::memset(logFont.lfFaceName, 'A', sizeof logFont.lfFaceName);
    logFont.lfHeight = -12;
    HFONT unterminated = CreateFontIndirect(&logFont);
    ASSERT_NE(unterminated, 0);
    SelectObject(canvas.dc, unterminated);
    char face[LF_FACESIZE] = {};
    EXPECT_GT(GetTextFace(canvas.dc, sizeof face, face), 0);
    EXPECT_TRUE(TextOut(canvas.dc, 0, 0, "ok", 2));

    // Text calls check their own arguments.
    EXPECT_FALSE(TextOut(canvas.dc, 0, 0, "x", -1));
    EXPECT_FALSE(TextOut(canvas.dc, 0, 0, nullptr, 3));
    EXPECT_TRUE(TextOut(canvas.dc, 0, 0, nullptr, 0));
    EXPECT_FALSE(GetCharWidth(canvas.dc, 'z', 'a', nullptr));
    EXPECT_FALSE(GetTextExtentPoint(canvas.dc, "x", 1, nullptr));
    EXPECT_EQ(GetTextFace(canvas.dc, 0, face), 0);
    GLYPHMETRICS gm{};
    EXPECT_EQ(GetGlyphOutline(canvas.dc, 'a', GGO_NATIVE, &gm, 0, nullptr, nullptr), GDI_ERROR);
    EXPECT_EQ(GetGlyphOutline(canvas.dc, 'a', 7, &gm, 0, nullptr, &kIdentity), GDI_ERROR);
    EXPECT_EQ(GetGlyphOutline(canvas.dc, 0x8140, GGO_METRICS, &gm, 0, nullptr, &kIdentity), GDI_ERROR);
    EXPECT_EQ(EnumFontFamilies(canvas.dc, nullptr, nullptr, 0), 0);

    // A selected font that is deleted stays usable until it is deselected.
    DeleteObject(unterminated);
    TEXTMETRIC tm{};
    EXPECT_TRUE(GetTextMetrics(canvas.dc, &tm));
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(unterminated);
}

TEST(FontBadInput, HugeSizesFailWithoutDrawing)
{
    TextCanvas canvas(60, 60);
    TEXTMETRIC tm{};
    for (int height : {-32768, -20000, 32767}) {
        TestFont huge("Arial", height);
        HGDIOBJ old = SelectObject(canvas.dc, huge.font);
        EXPECT_NE(old, 0) << height;
        EXPECT_FALSE(GetTextMetrics(canvas.dc, &tm)) << height;
        EXPECT_FALSE(TextOut(canvas.dc, 0, 0, "W", 1)) << height;
        EXPECT_EQ(GetTextExtent(canvas.dc, "W", 1), 0u) << height;
        SelectObject(canvas.dc, old);
    }
    LOGFONT wide{};
    wide.lfHeight = -12;
    wide.lfWidth = 32767;
    HFONT stretched = CreateFontIndirect(&wide);
    SelectObject(canvas.dc, stretched);
    EXPECT_FALSE(GetTextMetrics(canvas.dc, &tm));
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(stretched);

    // Large but realisable: only the part inside the DC is scan-converted.
    TestFont large("Arial", -12000);
    SelectObject(canvas.dc, large.font);
    ASSERT_TRUE(GetTextMetrics(canvas.dc, &tm));
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 12000);
    EXPECT_TRUE(TextOut(canvas.dc, -3000, -2000, "W", 1));
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
}

TEST(FontBadInput, MappingModesScaleFontsAndAnswers)
{
    TextCanvas canvas(200, 100);
    SetMapMode(canvas.dc, MM_ANISOTROPIC);
    SetWindowExt(canvas.dc, 1, 1);
    SetViewportExt(canvas.dc, 2, 2);
    TestFont font("Arial", -20);
    SelectObject(canvas.dc, font.font);
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(canvas.dc, &tm));
    EXPECT_NEAR(tm.tmHeight - tm.tmInternalLeading, 20, 1);
    TextOut(canvas.dc, 5, 5, "H", 1);
    SetMapMode(canvas.dc, MM_TEXT);
    RECT ink = canvas.Ink();
    EXPECT_GT(ink.bottom - ink.top, 25);  // drawn at twice the logical size
    EXPECT_GE(ink.left, 10);
}
