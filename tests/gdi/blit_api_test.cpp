// BitBlt, StretchBlt and PatBlt through device contexts: the 1-bit colour rules,
// the brush, the clip and the mapping mode, and bad input.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "win/gdi.h"

namespace {

const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kGreen = RGB(0, 255, 0);
const COLORREF kWhite = RGB(255, 255, 255);

// A memory DC with a bitmap of its own selected.
struct MemoryDC {
    HDC dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ previous = 0;
    MemoryDC(int width, int height, UINT bits, const void* data = nullptr)
    {
        dc = CreateCompatibleDC(0);
        bitmap = CreateBitmap(width, height, 1, bits, data);
        previous = SelectObject(dc, bitmap);
    }
    ~MemoryDC()
    {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

TEST(BitBltApi, MonoToColourPaintsZeroInTextColourAndOneInBackground)
{
    const uint8_t bits[2] = {0xF0, 0x00};   // pixels 0-3 set
    MemoryDC mono(8, 1, 1, bits);
    MemoryDC colour(8, 1, 24);
    ASSERT_TRUE(mono.dc && colour.dc && mono.bitmap && colour.bitmap);
    SetTextColor(colour.dc, kRed);
    SetBkColor(colour.dc, kBlue);
    ASSERT_TRUE(BitBlt(colour.dc, 0, 0, 8, 1, mono.dc, 0, 0, SRCCOPY));
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(GetPixel(colour.dc, x, 0), x < 4 ? kBlue : kRed) << x;
}

TEST(BitBltApi, ColourToMonoSetsPixelsOfTheSourceBackground)
{
    MemoryDC colour(6, 1, 24);
    MemoryDC mono(6, 1, 1);
    for (int x = 0; x < 6; ++x)
        SetPixel(colour.dc, x, 0, x % 2 ? kGreen : kRed);
    SetBkColor(colour.dc, kGreen);
    SetBkColor(mono.dc, kRed);   // the destination's colours play no part
    ASSERT_TRUE(BitBlt(mono.dc, 0, 0, 6, 1, colour.dc, 0, 0, SRCCOPY));
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(GetPixel(mono.dc, x, 0), x % 2 ? kWhite : RGB(0, 0, 0)) << x;
}

TEST(BitBltApi, PatBltUsesBrushClipAndLogicalUnits)
{
    MemoryDC target(20, 20, 24);
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ old = SelectObject(target.dc, red);
    PatBlt(target.dc, 0, 0, 20, 20, WHITENESS);
    SetMapMode(target.dc, MM_ANISOTROPIC);
    SetWindowExt(target.dc, 1, 1);
    SetViewportExt(target.dc, 2, 2);
    IntersectClipRect(target.dc, 0, 0, 4, 10);   // device x below 8
    ASSERT_TRUE(PatBlt(target.dc, 2, 2, 3, 3, PATCOPY));
    SetMapMode(target.dc, MM_TEXT);
    SelectClipRgn(target.dc, 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            bool inside = x >= 4 && x < 8 && y >= 4 && y < 10;
            ASSERT_EQ(GetPixel(target.dc, x, y), inside ? kRed : kWhite) << x << "," << y;
        }
    SelectObject(target.dc, old);
    DeleteObject(red);
}

TEST(BitBltApi, StretchBltShrinksBlackOnWhiteByDefault)
{
    MemoryDC src(4, 1, 24);
    MemoryDC dst(2, 1, 24);
    PatBlt(src.dc, 0, 0, 4, 1, WHITENESS);
    SetPixel(src.dc, 1, 0, RGB(0, 0, 0));
    EXPECT_EQ(GetStretchBltMode(dst.dc), BLACKONWHITE);
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 4, 1, SRCCOPY));
    EXPECT_EQ(GetPixel(dst.dc, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dst.dc, 1, 0), kWhite);
    SetStretchBltMode(dst.dc, COLORONCOLOR);
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 4, 1, SRCCOPY));
    EXPECT_EQ(GetPixel(dst.dc, 0, 0), kWhite);
}

TEST(BitBltApi, BadHandlesAndOperationsFail)
{
    MemoryDC a(4, 4, 24);
    HBRUSH brush = CreateSolidBrush(kRed);
    EXPECT_FALSE(BitBlt(0, 0, 0, 4, 4, a.dc, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(a.dc, 0, 0, 4, 4, 0, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(a.dc, 0, 0, 4, 4, static_cast<HDC>(brush), 0, 0, SRCCOPY));
    EXPECT_FALSE(PatBlt(a.dc, 0, 0, 4, 4, SRCCOPY));   // PatBlt takes no source
    // Operations without a source need no source DC.
    EXPECT_TRUE(BitBlt(a.dc, 0, 0, 4, 4, 0, 0, 0, BLACKNESS));
    EXPECT_EQ(GetPixel(a.dc, 3, 3), RGB(0, 0, 0));
    EXPECT_TRUE(BitBlt(a.dc, 0, 0, 4, 4, 0, 0, 0, DSTINVERT));
    EXPECT_EQ(GetPixel(a.dc, 0, 0), kWhite);
    DeleteObject(brush);
}

// 1-bit DIBs drawn through the "DIB" device: bits are copied as they are, so an
// OR puts the source's 1-bits into the mask whatever the two colour tables say.
TEST(BitBltApi, MonoDibDevicesCombineRawBits)
{
    auto makeDib = [](uint8_t firstRow, bool whiteFirst) {
        std::vector<uint8_t> dib(40 + 8 + 4 * 2, 0);
        BITMAPINFOHEADER header{40, 8, 2, 1, 1, BI_RGB, 0, 0, 0, 2, 0};
        std::memcpy(dib.data(), &header, 40);
        uint8_t white[4] = {255, 255, 255, 0};
        std::memcpy(dib.data() + (whiteFirst ? 40 : 44), white, 4);
        dib[48 + 4] = firstRow;   // the top row is stored last
        return dib;
    };
    std::vector<uint8_t> spray = makeDib(0x81, true);   // table white, black
    std::vector<uint8_t> mask = makeDib(0x18, false);   // table black, white
    HDC source = CreateDC("DIB", nullptr, nullptr, spray.data());
    HDC target = CreateDC("DIB", nullptr, nullptr, mask.data());
    ASSERT_TRUE(source && target);
    ASSERT_TRUE(BitBlt(target, 0, 0, 8, 2, source, 0, 0, SRCPAINT));
    EXPECT_EQ(mask[48 + 4], 0x99);
    EXPECT_EQ(mask[48], 0x00);
    DeleteDC(source);
    DeleteDC(target);
}

// PatBlt with a mono pattern brush: 0 bits in the text colour, 1 bits in the
// background colour, pattern (0, 0) at the brush origin in force at selection.
TEST(BitBltApi, PatternBrushesFollowColoursAndTheBrushOrigin)
{
    uint8_t rows[16] = {};
    for (int y = 0; y < 8; ++y)
        rows[2 * y] = 0x7F;   // only column 0 is a 0 bit
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH brush = CreatePatternBrush(pattern);
    DeleteObject(pattern);   // the brush keeps its own copy
    MemoryDC target(16, 2, 24);
    SetTextColor(target.dc, kRed);
    SetBkColor(target.dc, kBlue);
    SetBrushOrg(target.dc, 3, 0);
    HGDIOBJ old = SelectObject(target.dc, brush);
    ASSERT_TRUE(PatBlt(target.dc, 0, 0, 16, 2, PATCOPY));
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(GetPixel(target.dc, x, 1), x % 8 == 3 ? kRed : kBlue) << x;
    // PATINVERT twice puts every pixel back.
    ASSERT_TRUE(PatBlt(target.dc, 0, 0, 16, 2, PATINVERT));
    ASSERT_TRUE(PatBlt(target.dc, 0, 0, 16, 2, PATINVERT));
    EXPECT_EQ(GetPixel(target.dc, 3, 0), kRed);
    EXPECT_EQ(GetPixel(target.dc, 4, 0), kBlue);
    SelectObject(target.dc, old);
    DeleteObject(brush);
}

} // namespace
