// DrawText: line breaking, alignment, tabs, prefixes, clipping and measuring.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "win/gdi.h"
#include "win/gdi_font.h"
#include "win/user.h"

namespace {

class DrawTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dc_ = CreateCompatibleDC(0);
        bitmap_ = CreateBitmap(200, 120, 1, 24, nullptr);
        old_ = SelectObject(dc_, bitmap_);
        RECT all{0, 0, 200, 120};
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        TEXTMETRIC metrics{};
        GetTextMetrics(dc_, &metrics);
        lineHeight_ = metrics.tmHeight;
        charWidth_ = LOWORD(GetTextExtent(dc_, "x", 1));
    }
    void TearDown() override
    {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }

    // The bounding box of the ink inside `area`: left, top, right, bottom
    // (all -1 without ink).
    RECT Ink(RECT area) const
    {
        RECT box{-1, -1, -1, -1};
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                if (GetPixel(dc_, x, y) == RGB(255, 255, 255))
                    continue;
                if (box.left < 0 || x < box.left)
                    box.left = static_cast<int16_t>(x);
                if (box.top < 0)
                    box.top = static_cast<int16_t>(y);
                box.right = std::max<int16_t>(box.right, static_cast<int16_t>(x + 1));
                box.bottom = static_cast<int16_t>(y + 1);
            }
        return box;
    }

    HDC dc_ = 0;
    HBITMAP bitmap_ = 0;
    HGDIOBJ old_ = 0;
    int lineHeight_ = 0;
    int charWidth_ = 0;
};

TEST_F(DrawTextTest, LinesBreakAtLineEndsAndWordBreaksFitTheWidth)
{
    RECT area{0, 0, 200, 120};
    EXPECT_EQ(DrawText(dc_, "one\r\ntwo\nthree\rfour", -1, &area, DT_NOPREFIX), 4 * lineHeight_);
    // "alpha beta gamma" in a box as wide as its widest word: one word a line.
    int widest = 0;
    for (const char* word : {"alpha", "beta", "gamma"})
        widest = std::max<int>(widest, LOWORD(GetTextExtent(dc_, word, static_cast<int>(strlen(word)))));
    RECT narrow{0, 0, static_cast<int16_t>(widest + 1), 120};
    EXPECT_EQ(DrawText(dc_, "alpha beta gamma", -1, &narrow, DT_WORDBREAK | DT_CALCRECT), 3 * lineHeight_);
    EXPECT_EQ(narrow.right, widest);
    // Without the word break the line stays whole.
    RECT whole{0, 0, static_cast<int16_t>(widest + 1), 120};
    EXPECT_EQ(DrawText(dc_, "alpha beta gamma", -1, &whole, DT_CALCRECT), lineHeight_);
    EXPECT_GT(whole.right, widest + 1);
}

TEST_F(DrawTextTest, AlignmentPlacesTheLineAndClippingKeepsItInside)
{
    RECT right{0, 0, 200, 40};
    DrawText(dc_, "end", -1, &right, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
    RECT ink = Ink(RECT{0, 0, 200, 40});
    EXPECT_GT(ink.left, 150);
    EXPECT_GT(ink.top, 5);
    EXPECT_LT(ink.bottom, 36);

    RECT small{0, 60, static_cast<int16_t>(charWidth_ * 2), 120};
    DrawText(dc_, "wwwwwwwwww", -1, &small, DT_SINGLELINE);
    ink = Ink(RECT{0, 60, 200, 120});
    EXPECT_LE(ink.right, charWidth_ * 2);
}

TEST_F(DrawTextTest, TabsExpandAndPrefixesUnderline)
{
    RECT tabbed{0, 0, 200, 40};
    DrawText(dc_, "\tx", -1, &tabbed, DT_EXPANDTABS | DT_CALCRECT | DT_NOPREFIX);
    RECT plain{0, 0, 200, 40};
    DrawText(dc_, "x", -1, &plain, DT_CALCRECT | DT_NOPREFIX);
    TEXTMETRIC metrics{};
    GetTextMetrics(dc_, &metrics);
    EXPECT_EQ(tabbed.right, 8 * metrics.tmAveCharWidth + plain.right);

    // "&&" shows one ampersand; "&x" draws x with a line under it.
    RECT a{0, 0, 200, 40};
    RECT b{0, 0, 200, 40};
    DrawText(dc_, "a&&b", -1, &a, DT_CALCRECT);
    DrawText(dc_, "a&b", -1, &b, DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(a.right, b.right);
    RECT marked{0, 0, 200, 40};
    DrawText(dc_, "&x", -1, &marked, 0);
    RECT under = Ink(RECT{0, 0, 200, 40});
    RECT fresh{0, 60, 200, 100};
    DrawText(dc_, "x", -1, &fresh, DT_NOPREFIX);
    RECT bare = Ink(RECT{0, 60, 200, 100});
    EXPECT_GT(under.bottom - under.top, bare.bottom - bare.top);
}

} // namespace
