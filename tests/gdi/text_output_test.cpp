#include <gtest/gtest.h>

#include <cstring>

#include "tests/gdi/font_test_canvas.h"

namespace {

int SumOfCharWidths(HDC dc, const char* text)
{
    int sum = 0;
    for (const char* p = text; *p; ++p) {
        int16_t width = 0;
        UINT code = static_cast<uint8_t>(*p);
        EXPECT_TRUE(GetCharWidth(dc, code, code, &width));
        sum += width;
    }
    return sum;
}

}  // namespace

TEST(TextOutput, ExtentIsTheSumOfTheCharacterWidths)
{
    TextCanvas canvas(8, 8);
    for (const char* face : {"Arial", "Times New Roman", "Courier New"}) {
        for (int size : {-9, -13, 17, -40}) {
            TestFont font(face, size);
            SelectObject(canvas.dc, font.font);
            const char* text = "Whole-pixel advances: AVAWAY To.";
            DWORD extent = GetTextExtent(canvas.dc, text, static_cast<int>(std::strlen(text)));
            EXPECT_EQ(LOWORD(extent), SumOfCharWidths(canvas.dc, text)) << face << size;
            TEXTMETRIC tm{};
            GetTextMetrics(canvas.dc, &tm);
            EXPECT_EQ(HIWORD(extent), tm.tmHeight);
            SIZE point{};
            ASSERT_TRUE(GetTextExtentPoint(canvas.dc, text, static_cast<int>(std::strlen(text)), &point));
            EXPECT_EQ(point.cx, LOWORD(extent));
            SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
        }
    }
}

TEST(TextOutput, ARunDrawnInPiecesLandsWhereTheWholeRunLands)
{
    const char* text = "Typography, kerned never: AV Wa To";
    const int length = static_cast<int>(std::strlen(text));
    TextCanvas whole(420, 60);
    TextCanvas pieces(420, 60);
    TestFont font("Times New Roman", -22);
    SelectObject(whole.dc, font.font);
    SelectObject(pieces.dc, font.font);
    TEXTMETRIC tm{};
    GetTextMetrics(pieces.dc, &tm);
    SetTextAlign(whole.dc, TA_BASELINE);
    TextOut(whole.dc, 7, 40, text, length);

    MoveTo(pieces.dc, 7, 40 - tm.tmAscent);
    SetTextAlign(pieces.dc, TA_TOP | TA_UPDATECP);
    int at = 0;
    for (int step : {1, 3, 2, 7, 1, 5, 4, 11}) {
        int n = std::min(step, length - at);
        TextOut(pieces.dc, 0, 0, text + at, n);
        at += n;
    }
    ASSERT_EQ(at, length);
    EXPECT_EQ(whole.Pixels(), pieces.Pixels());
    DWORD position = GetCurrentPosition(pieces.dc);
    EXPECT_EQ(LOWORD(position), 7 + LOWORD(GetTextExtent(pieces.dc, text, length)));
    EXPECT_EQ(HIWORD(position), 40 - tm.tmAscent);
}

TEST(TextOutput, AlignmentPlacesTheInkAroundTheReferencePoint)
{
    TextCanvas canvas(300, 120);
    TestFont font("Arial", -30);
    SelectObject(canvas.dc, font.font);
    TEXTMETRIC tm{};
    GetTextMetrics(canvas.dc, &tm);
    int width = LOWORD(GetTextExtent(canvas.dc, "HHH", 3));
    struct Case {
        UINT align;
        int left, right;   // where the ink may lie horizontally, around x = 150
        int top, bottom;   // and vertically, around y = 60
    };
    const Case cases[] = {
        {TA_LEFT | TA_TOP, 150, 150 + width, 60, 60 + tm.tmHeight},
        {TA_RIGHT | TA_TOP, 150 - width, 150, 60, 60 + tm.tmHeight},
        {TA_CENTER | TA_BASELINE, 150 - width / 2 - 1, 150 + width / 2 + 1, 60 - tm.tmAscent, 60},
        {TA_LEFT | TA_BOTTOM, 150, 150 + width, 60 - tm.tmHeight, 60 - tm.tmDescent},
    };
    for (const Case& c : cases) {
        canvas.Clear();
        SetTextAlign(canvas.dc, c.align);
        EXPECT_EQ(GetTextAlign(canvas.dc), c.align);
        TextOut(canvas.dc, 150, 60, "HHH", 3);
        RECT ink = canvas.Ink();
        EXPECT_GE(ink.left, c.left) << c.align;
        EXPECT_LE(ink.right, c.right) << c.align;
        EXPECT_GE(ink.top, c.top) << c.align;
        EXPECT_LE(ink.bottom, c.bottom) << c.align;
        EXPECT_GT(ink.right - ink.left, width / 2) << c.align;
    }
    // "H" sits on the baseline: its ink ends on the row above it.
    canvas.Clear();
    SetTextAlign(canvas.dc, TA_BASELINE);
    TextOut(canvas.dc, 10, 60, "H", 1);
    EXPECT_EQ(canvas.Ink().bottom, 60);
}

TEST(TextOutput, OpaqueBackgroundFillsTheCellsAndTransparentLeavesThem)
{
    TextCanvas canvas(200, 60);
    TestFont font("Arial", -20);
    SelectObject(canvas.dc, font.font);
    SetBkColor(canvas.dc, RGB(0, 0, 255));
    SetTextColor(canvas.dc, RGB(255, 0, 0));
    SetBkMode(canvas.dc, OPAQUE);
    TextOut(canvas.dc, 10, 10, "Hi there", 8);
    DWORD extent = GetTextExtent(canvas.dc, "Hi there", 8);
    RECT cells = canvas.Ink();
    EXPECT_EQ(cells.left, 10);
    EXPECT_EQ(cells.top, 10);
    EXPECT_EQ(cells.right, 10 + LOWORD(extent));
    EXPECT_EQ(cells.bottom, 10 + HIWORD(extent));
    EXPECT_EQ(GetPixel(canvas.dc, 11, 11), RGB(0, 0, 255));
    bool red = false;
    for (int x = cells.left; x < cells.right; ++x)
        for (int y = cells.top; y < cells.bottom; ++y)
            red = red || GetPixel(canvas.dc, x, y) == RGB(255, 0, 0);
    EXPECT_TRUE(red);

    canvas.Clear();
    SetBkMode(canvas.dc, TRANSPARENT);
    TextOut(canvas.dc, 10, 10, "Hi there", 8);
    EXPECT_EQ(canvas.Ink(RGB(255, 255, 255)).right - canvas.Ink().left < LOWORD(extent), true);
    EXPECT_EQ(GetPixel(canvas.dc, 11, 11), RGB(255, 255, 255));
}

TEST(TextOutput, CharacterExtraAndJustificationWidenTheRunExactly)
{
    TextCanvas canvas(400, 60);
    TestFont font("Arial", -16);
    SelectObject(canvas.dc, font.font);
    const char* text = "a b c d";
    int plain = LOWORD(GetTextExtent(canvas.dc, text, 7));
    EXPECT_EQ(SetTextCharacterExtra(canvas.dc, 3), 0);
    EXPECT_EQ(GetTextCharacterExtra(canvas.dc), 3);
    EXPECT_EQ(LOWORD(GetTextExtent(canvas.dc, text, 7)), plain + 7 * 3);
    SetTextCharacterExtra(canvas.dc, 0);

    // 10 pixels over 3 breaks: the shares add up to 10, and TextOut uses them up.
    ASSERT_TRUE(SetTextJustification(canvas.dc, 10, 3));
    EXPECT_EQ(LOWORD(GetTextExtent(canvas.dc, text, 7)), plain + 10);
    SetTextAlign(canvas.dc, TA_UPDATECP);
    MoveTo(canvas.dc, 5, 5);
    TextOut(canvas.dc, 0, 0, text, 7);
    EXPECT_EQ(LOWORD(GetCurrentPosition(canvas.dc)), 5 + plain + 10);
    EXPECT_EQ(LOWORD(GetTextExtent(canvas.dc, text, 7)), plain);
    SetTextJustification(canvas.dc, 0, 0);
}

TEST(TextOutput, ExtTextOutWidthsOpaqueRectangleAndClipping)
{
    TextCanvas canvas(300, 80);
    TestFont font("Courier New", -20);
    SelectObject(canvas.dc, font.font);
    const int16_t dx[4] = {30, 30, 30, 30};
    SetTextAlign(canvas.dc, TA_UPDATECP);
    MoveTo(canvas.dc, 10, 10);
    ASSERT_TRUE(ExtTextOut(canvas.dc, 0, 0, 0, nullptr, "IIII", 4, dx));
    EXPECT_EQ(LOWORD(GetCurrentPosition(canvas.dc)), 130);
    RECT ink = canvas.Ink();
    EXPECT_GT(ink.right - ink.left, 90);
    SetTextAlign(canvas.dc, TA_TOP);

    canvas.Clear();
    SetBkColor(canvas.dc, RGB(0, 255, 0));
    RECT box{20, 20, 60, 50};
    ASSERT_TRUE(ExtTextOut(canvas.dc, 25, 22, ETO_OPAQUE | ETO_CLIPPED, &box, "WWWWWW", 6, nullptr));
    RECT drawn = canvas.Ink();
    EXPECT_EQ(drawn.left, 20);
    EXPECT_EQ(drawn.top, 20);
    EXPECT_EQ(drawn.right, 60);
    EXPECT_EQ(drawn.bottom, 50);
    EXPECT_EQ(GetPixel(canvas.dc, 21, 48), RGB(0, 255, 0));
    EXPECT_TRUE(ExtTextOut(canvas.dc, 0, 0, ETO_OPAQUE, &box, nullptr, 0, nullptr));
}

TEST(TextOutput, TextIsClippedByTheClipRegionAndMapped)
{
    TextCanvas canvas(200, 80);
    TestFont font("Arial", -30);
    SelectObject(canvas.dc, font.font);
    IntersectClipRect(canvas.dc, 0, 0, 40, 80);
    TextOut(canvas.dc, 10, 10, "MMMMMM", 6);
    RECT ink = canvas.Ink();
    EXPECT_LE(ink.right, 40);
    EXPECT_GT(ink.right, 30);
    SelectClipRgn(canvas.dc, 0);

    canvas.Clear();
    SetViewportOrg(canvas.dc, 100, 0);
    TextOut(canvas.dc, 0, 10, "M", 1);
    SetViewportOrg(canvas.dc, 0, 0);
    EXPECT_GE(canvas.Ink().left, 100);
}

TEST(TextOutput, UnderlineAndStrikeOutRunUnderBlanksToo)
{
    TextCanvas canvas(300, 60);
    LOGFONT logFont{};
    logFont.lfHeight = -24;
    std::strcpy(logFont.lfFaceName, "Arial");
    logFont.lfUnderline = 1;
    logFont.lfStrikeOut = 1;
    HFONT font = CreateFontIndirect(&logFont);
    SelectObject(canvas.dc, font);
    SetTextAlign(canvas.dc, TA_BASELINE);
    TextOut(canvas.dc, 10, 40, "a      b", 8);
    int left = 10 + LOWORD(GetTextExtent(canvas.dc, "a ", 2));
    int right = 10 + LOWORD(GetTextExtent(canvas.dc, "a     ", 6));
    // In the gap between the letters only the two lines are inked: one below
    // the baseline, one through the middle of the lower-case letters.
    for (int x = left; x < right; ++x) {
        bool below = false, through = false, elsewhere = false;
        for (int y = 0; y < 60; ++y) {
            bool inked = GetPixel(canvas.dc, x, y) != RGB(255, 255, 255);
            if (!inked)
                continue;
            if (y >= 40 && y < 45)
                below = true;
            else if (y > 25 && y < 40)
                through = true;
            else
                elsewhere = true;
        }
        EXPECT_TRUE(below && through && !elsewhere) << x;
    }
    TEXTMETRIC tm{};
    GetTextMetrics(canvas.dc, &tm);
    EXPECT_TRUE(tm.tmUnderlined && tm.tmStruckOut);
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}
