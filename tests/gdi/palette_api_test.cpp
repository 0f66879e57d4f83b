// Palette objects through the API, on the default 24-bit screen and on an 8-bit
// palette screen.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gdi/display_dc.h"
#include "platform/gdi/palette_internal.h"
#include "platform/gdi/palette_system.h"
#include "win/gdi.h"

namespace {

struct LogPalette {
    WORD version = 0x300;
    WORD count = 0;
    PALETTEENTRY entries[8];
};

HPALETTE MakePalette(std::vector<PALETTEENTRY> entries)
{
    LogPalette log;
    log.count = static_cast<WORD>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        log.entries[i] = entries[i];
    return CreatePalette(reinterpret_cast<LOGPALETTE*>(&log));
}

TEST(PaletteApi, EntriesNearestIndexAndResizing)
{
    HPALETTE palette = MakePalette({{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 0, 255, 0}});
    ASSERT_NE(palette, 0);
    EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(200, 30, 30)), 1u);
    EXPECT_EQ(GetNearestPaletteIndex(palette, PALETTERGB(10, 10, 240)), 2u);
    PALETTEENTRY e[8] = {};
    EXPECT_EQ(GetPaletteEntries(palette, 1, 4, e), 2u);
    EXPECT_EQ(e[0].peRed, 255);
    EXPECT_EQ(GetPaletteEntries(palette, 3, 1, e), 0u);
    PALETTEENTRY green{0, 255, 0, 0};
    EXPECT_EQ(SetPaletteEntries(palette, 2, 5, &green), 1u);
    EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(0, 200, 0)), 2u);
    EXPECT_TRUE(ResizePalette(palette, 5));
    EXPECT_EQ(GetPaletteEntries(palette, 0, 8, e), 5u);
    EXPECT_EQ(e[4].peRed, 0);   // new entries are black
    WORD count = 0;
    EXPECT_EQ(GetObject(palette, sizeof count, &count), 2);
    EXPECT_EQ(count, 5);
    EXPECT_TRUE(DeleteObject(palette));

    // Bad handles and records.
    EXPECT_EQ(GetNearestPaletteIndex(0, RGB(1, 2, 3)), 0u);
    EXPECT_EQ(CreatePalette(nullptr), 0);
    LogPalette empty;
    EXPECT_EQ(CreatePalette(reinterpret_cast<LOGPALETTE*>(&empty)), 0);
    HBRUSH brush = CreateSolidBrush(0);
    EXPECT_EQ(GetPaletteEntries(static_cast<HPALETTE>(brush), 0, 1, e), 0u);
    DeleteObject(brush);
}

TEST(PaletteApi, TheDefaultPaletteHoldsTheStaticColours)
{
    HPALETTE stock = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    ASSERT_NE(stock, 0);
    PALETTEENTRY e[20];
    ASSERT_EQ(GetPaletteEntries(stock, 0, 20, e), 20u);
    EXPECT_EQ(e[8].peGreen, 220);
    EXPECT_EQ(e[19].peRed, 255);
    DeleteObject(stock);   // a stock object outlives DeleteObject
    EXPECT_EQ(GetPaletteEntries(stock, 0, 20, e), 20u);
}

TEST(PaletteApi, ATrueColourScreenHasNothingToRealise)
{
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 24, nullptr);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HPALETTE palette = MakePalette({{1, 2, 3, 0}});
    EXPECT_EQ(SelectPalette(dc, palette, FALSE), GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(RealizePalette(dc), 0u);
    PALETTEENTRY e;
    EXPECT_EQ(GetSystemPaletteEntries(dc, 0, 1, &e), 0u);
    EXPECT_EQ(GetSystemPaletteUse(dc), static_cast<UINT>(SYSPAL_ERROR));
    EXPECT_EQ(GetNearestColor(dc, RGB(1, 2, 3)), RGB(1, 2, 3));
    SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteObject(palette);
    DeleteDC(dc);
}

class PaletteScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        previous_ = GdiScreenSurface();
        pixels_.assign(64 * 4, 0);
        screen_.width = 64;
        screen_.height = 4;
        screen_.bitsPerPixel = 8;
        screen_.stride = 64;
        screen_.bits = pixels_.data();
        // An 8-bit screen shows its pixels through the system palette.
        screen_.colourTable = const_cast<uint8_t*>(SystemPaletteQuads());
        screen_.colourCount = 256;
        GdiSetScreenSurface(&screen_);
        SystemPaletteReset();
    }
    void TearDown() override
    {
        GdiSetScreenSurface(previous_);
        SystemPaletteReset();
    }
    Surface* previous_ = nullptr;
    Surface screen_;
    std::vector<uint8_t> pixels_;
};

TEST_F(PaletteScreenTest, RealisationFillsTheSystemPaletteAfterTheStaticColours)
{
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 8, nullptr);   // a device bitmap of the screen's format
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HPALETTE palette = MakePalette({{255, 0, 0, 0}, {1, 2, 3, 0}, {4, 5, 6, PC_RESERVED}});
    SelectPalette(dc, palette, FALSE);
    EXPECT_EQ(RealizePalette(dc), 3u);
    EXPECT_EQ(RealizePalette(dc), 0u);
    PALETTEENTRY e[256];
    ASSERT_EQ(GetSystemPaletteEntries(dc, 0, 256, e), 256u);
    EXPECT_EQ(e[9].peRed, 166);
    EXPECT_EQ(e[10].peBlue, 3);
    EXPECT_EQ(e[11].peBlue, 6);
    EXPECT_EQ(e[255].peGreen, 255);
    EXPECT_EQ(GetSystemPaletteUse(dc), static_cast<UINT>(SYSPAL_STATIC));

    // Only reserved entries animate, and the screen's entry with them.
    PALETTEENTRY changes[3] = {{9, 9, 9, 0}, {9, 9, 9, 0}, {7, 7, 7, 0}};
    AnimatePalette(palette, 0, 3, changes);
    ASSERT_EQ(GetSystemPaletteEntries(dc, 10, 2, e), 2u);
    EXPECT_EQ(e[0].peRed, 1);
    EXPECT_EQ(e[1].peRed, 7);
    ASSERT_EQ(GetPaletteEntries(palette, 0, 3, e), 3u);
    EXPECT_EQ(e[0].peRed, 255);
    EXPECT_EQ(e[2].peRed, 7);

    // Palette-relative colours draw through the slots they were given.
    EXPECT_EQ(GetNearestColor(dc, PALETTEINDEX(1)), RGB(1, 2, 3));
    EXPECT_EQ(GetNearestColor(dc, RGB(250, 10, 10)), RGB(255, 0, 0));

    // Unrealised, the palette is mapped afresh.
    EXPECT_TRUE(PaletteUnrealize(palette));
    EXPECT_EQ(RealizePalette(dc), 3u);
    SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteObject(palette);
    DeleteDC(dc);
}

TEST_F(PaletteScreenTest, NoStaticUseLeavesOnlyBlackAndWhite)
{
    HDC dc = CreateCompatibleDC(0);
    EXPECT_EQ(SetSystemPaletteUse(dc, SYSPAL_NOSTATIC), static_cast<UINT>(SYSPAL_STATIC));
    HPALETTE palette = MakePalette({{1, 2, 3, 0}});
    SelectPalette(dc, palette, FALSE);
    EXPECT_EQ(RealizePalette(dc), 1u);
    PALETTEENTRY e;
    ASSERT_EQ(GetSystemPaletteEntries(dc, 1, 1, &e), 1u);
    EXPECT_EQ(e.peBlue, 3);
    EXPECT_EQ(SetSystemPaletteUse(dc, SYSPAL_STATIC), static_cast<UINT>(SYSPAL_NOSTATIC));
    EXPECT_EQ(SetSystemPaletteUse(dc, 7), static_cast<UINT>(SYSPAL_ERROR));
    SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    DeleteObject(palette);
    DeleteDC(dc);
}

// An 8-bit device bitmap holds system palette slots; read as an 8-bit DIB it
// keeps them, with the system palette as its colour table.
TEST_F(PaletteScreenTest, DeviceBitmapsReadBackAsSystemPaletteIndexes)
{
    HDC dc = CreateCompatibleDC(0);
    HPALETTE palette = MakePalette({{1, 2, 3, 0}});
    SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
    const uint8_t cells[4] = {10, 246, 3, 200};
    HBITMAP bitmap = CreateBitmap(4, 1, 1, 8, cells);
    std::vector<uint8_t> dib(40 + 1024 + 4, 0);
    BITMAPINFOHEADER header{40, 4, 1, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(dib.data(), &header, 40);
    ASSERT_EQ(GetDIBits(dc, bitmap, 0, 1, dib.data() + 40 + 1024, reinterpret_cast<BITMAPINFO*>(dib.data()),
                        DIB_RGB_COLORS), 1);
    EXPECT_EQ(std::vector<uint8_t>(dib.end() - 4, dib.end()), std::vector<uint8_t>(cells, cells + 4));
    EXPECT_EQ(dib[40 + 10 * 4], 3);       // slot 10: the realised (1, 2, 3), blue first
    EXPECT_EQ(dib[40 + 246 * 4 + 2], 255); // slot 246: cream
    SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    DeleteObject(bitmap);
    DeleteObject(palette);
    DeleteDC(dc);
}

// A mono source onto an 8-bit device bitmap takes its text and background colours
// through the DC's palette, as the DC's own drawing does.
TEST_F(PaletteScreenTest, MonoToPaletteDeviceColoursGoThroughThePalette)
{
    HDC dc = CreateCompatibleDC(0);
    HPALETTE palette = MakePalette({{1, 2, 3, 0}});
    SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
    HBITMAP bitmap = CreateBitmap(2, 1, 1, 8, nullptr);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HDC monoDC = CreateCompatibleDC(0);
    const uint8_t bits[2] = {0x40, 0};   // pixel 0 clear, pixel 1 set
    HBITMAP mono = CreateBitmap(2, 1, 1, 1, bits);
    HGDIOBJ oldMono = SelectObject(monoDC, mono);

    SetTextColor(dc, PALETTEINDEX(0));   // the realised slot
    SetBkColor(dc, RGB(1, 2, 3));        // a plain colour: the nearest static colour
    ASSERT_TRUE(BitBlt(dc, 0, 0, 2, 1, monoDC, 0, 0, SRCCOPY));
    uint8_t pixels[2] = {};
    ASSERT_EQ(GetBitmapBits(bitmap, 2, pixels), 2);
    EXPECT_EQ(pixels[0], 10);
    EXPECT_EQ(pixels[1], 0);

    SelectObject(monoDC, oldMono);
    DeleteObject(mono);
    DeleteDC(monoDC);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    DeleteObject(palette);
    DeleteDC(dc);
}

} // namespace
