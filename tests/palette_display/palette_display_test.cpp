// On an 8-bit palette display: the application palette and the colour brushes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "basalt/basalt.h"
#include "basalt/offscreen_pixmap.h"
#include "core/services.h"
#include "shell/app/startup.h"

#include "core/active_document.h"
#include "core/app_globals.h"
#include "core/memory.h"
#include "document/document_state.h"
#include "paint/dithered_brush.h"
#include "paint/screen_palette.h"
#include "render/color_brush.h"
#include "win/gdi.h"
#include "win/global_memory.h"
#include "win/testing/display.h"
#include "win/user_paint.h"
#include "win/user_window.h"

namespace {

// The screen is made at the first window call, after main has started.
const bool kEightBitScreen = setenv("WINPLAT_SCREEN", "640x480x8", 1) == 0;

constexpr int32_t kPreferences = 293;

// The window system (and with it the screen) starts at its first call.
bool StartWindows()
{
    WNDCLASS button = {};
    return kEightBitScreen && GetClassInfo(0, "Button", &button);
}

struct DitherOn {
    DitherOn()
    {
        saved = GetAppGlobalByte(kPreferences);
        SetAppGlobalByte(kPreferences, static_cast<uint8_t>(saved | kDitherColorsPreference));
        EXPECT_TRUE(CreateAppPalette());
    }
    ~DitherOn()
    {
        SetAppGlobalByte(kPreferences, saved);
        DeleteAppPalette();
    }
    uint8_t saved;
};

LOGBRUSH BrushRecord(HBRUSH brush)
{
    LOGBRUSH record = {};
    EXPECT_EQ(GetObject(brush, sizeof record, &record), static_cast<int>(sizeof record));
    return record;
}

RGBColor Wide(uint8_t r, uint8_t g, uint8_t b)
{
    return {static_cast<uint16_t>(r * 257), static_cast<uint16_t>(g * 257), static_cast<uint16_t>(b * 257)};
}

} // namespace

TEST(PaletteDisplay, DitheredBrushPaintsItsPatternCells)
{
    ASSERT_TRUE(StartWindows());
    DitherOn dither;
    HDC screen = GetDC(0);
    ASSERT_NE(screen, 0);
    ASSERT_NE(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, 0);
    HBRUSH brush = CreateColorBrush(Wide(64, 0, 0));
    ASSERT_NE(brush, 0);
    EXPECT_EQ(BrushRecord(brush).lbStyle, BS_PATTERN);
    HGDIOBJ old = SelectObject(screen, brush);
    PatBlt(screen, 0, 0, 16, 16, PATCOPY);
    SelectObject(screen, old);
    DeleteObject(brush);
    ReleaseDC(0, screen);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(WinplatTestScreenPixel(x, y), ((y % 8) * 8 + x % 8) % 2 == 0 ? RGB(0, 0, 0) : RGB(128, 0, 0))
                << x << "," << y;
}

TEST(PaletteDisplay, SolidBrushWhenThePaletteHoldsTheColourOrDitheringIsOff)
{
    ASSERT_TRUE(StartWindows());
    {
        DitherOn dither;
        LOGBRUSH exact = {};
        HBRUSH brush = CreateColorBrush(Wide(128, 0, 0));
        exact = BrushRecord(brush);
        DeleteObject(brush);
        EXPECT_EQ(exact.lbStyle, BS_SOLID);
        EXPECT_EQ(COLORREF{exact.lbColor}, PALETTERGB(128, 0, 0));

        // While a metafile is rendered: a solid brush of a plain colour.
        SetAppGlobalShort(kMetafileRenderingDC, 0x1234);
        brush = CreateColorBrush(Wide(64, 0, 0));
        LOGBRUSH plain = BrushRecord(brush);
        DeleteObject(brush);
        SetAppGlobalShort(kMetafileRenderingDC, 0);
        EXPECT_EQ(plain.lbStyle, BS_SOLID);
        EXPECT_EQ(COLORREF{plain.lbColor}, RGB(64, 0, 0));
    }
    HBRUSH brush = CreateColorBrush(Wide(64, 0, 0));
    LOGBRUSH off = BrushRecord(brush);
    DeleteObject(brush);
    EXPECT_EQ(off.lbStyle, BS_SOLID);
    EXPECT_EQ(COLORREF{off.lbColor}, PALETTERGB(64, 0, 0));
}

TEST(PaletteDisplay, ApplicationPaletteIndexes)
{
    ASSERT_TRUE(StartWindows());
    ASSERT_TRUE(CreateAppPalette());
    HPALETTE palette = AppPalette();
    PALETTEENTRY entries[3] = {{255, 255, 255, 0}, {128, 128, 128, 0}, {127, 0, 0, 0}};
    SetPaletteEntries(palette, 10, 3, entries);
    RGBColor grey = {0x8000, 0x8000, 0x8000};
    EXPECT_EQ(Color2Index(&grey), 11);
    RGBColor red = {0x80FF, 0x0100, 0x00FF};
    EXPECT_EQ(Color2Index(&red), 12);
    HDC screen = GetDC(0);
    EXPECT_GT(RealizeAppPalette(screen), 0);
    EXPECT_EQ(RealizeAppPalette(0), 0);
    ReleaseDC(0, screen);
    DeleteAppPalette();
    EXPECT_EQ(AppPalette(), 0);
    EXPECT_EQ(Color2Index(&grey), 0);
}

TEST(PaletteDisplay, IndexToColourReadsTheActiveDocumentsTable)
{
    DocumentState* state = reinterpret_cast<DocumentState*>(ActiveDocumentState());
    ASSERT_NE(state, nullptr);
    Handle saved = state->colorTable;
    Handle table = NewHandle(kColorTableBytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
    ASSERT_NE(table, 0u);
    uint16_t* channels = static_cast<uint16_t*>(HLock(table));
    channels[3 * 255] = 0x1234, channels[3 * 255 + 1] = 0x5678, channels[3 * 255 + 2] = 0x9ABC;
    state->colorTable = table;
    RGBColor out = {1, 2, 3};
    EXPECT_EQ(Index2Color(255, &out), static_cast<void*>(channels + 3 * 255));
    EXPECT_EQ(out.red, 0x1234);
    EXPECT_EQ(out.green, 0x5678);
    EXPECT_EQ(out.blue, 0x9ABC);
    for (int16_t index : {-1, 256, -32768}) {
        RGBColor untouched = {1, 2, 3};
        EXPECT_EQ(Index2Color(index, &untouched), nullptr);
        EXPECT_EQ(untouched.red, 1);
        EXPECT_EQ(untouched.blue, 3);
    }
    // A table shorter than 256 entries serves nothing.
    ASSERT_EQ(SetHandleSize(&table, 600), 0);
    state->colorTable = table;
    EXPECT_EQ(Index2Color(0, &out), nullptr);
    state->colorTable = saved;
    DisposeHandle(table);
}

TEST(PaletteDisplay, ScreenInverseTableFollowsTheSystemPalette)
{
    ASSERT_TRUE(StartWindows());
    ASSERT_TRUE(CreateAppPalette());
    DocumentState* state = reinterpret_cast<DocumentState*>(ActiveDocumentState());
    Handle saved = state->colorTable;
    Handle table = NewHandle(kColorTableBytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
    ASSERT_NE(table, 0u);
    uint16_t* channels = static_cast<uint16_t*>(HLock(table));
    // One colour besides black, at the centre of its inverse-table cell.
    channels[9] = 0x4848, channels[10] = 0xC8C8, channels[11] = 0x8888;
    state->colorTable = table;
    // The pixel maps live in the library, which reaches the program through its services.
    ASSERT_NE(MakeServiceThunk(), nullptr);
    ASSERT_EQ(CreateSharedOffscreenMap(), 0);
    ApplyColorTablePalette();
    state->colorTable = saved;
    DisposeHandle(table);

    uint8_t* inverse = ScreenInverseTable();
    ASSERT_NE(inverse, nullptr);
    int index = inverse[(0x48 >> 4) << 8 | (0xC8 >> 4) << 4 | (0x88 >> 4)];
    PALETTEENTRY shown = {};
    HDC screen = GetDC(0);
    GetSystemPaletteEntries(screen, static_cast<UINT>(index), 1, &shown);
    ReleaseDC(0, screen);
    EXPECT_EQ(shown.peRed, 0x48);
    EXPECT_EQ(shown.peGreen, 0xC8);
    EXPECT_EQ(shown.peBlue, 0x88);
    EXPECT_GE(index, 10);
    EXPECT_LT(index, 246);

    // The shared map shows the screen's entries, and the bitmap port's index
    // table leads each screen entry back to the palette entry it came from.
    COffscrnPixMap* map = SharedOffscreenMap();
    ASSERT_EQ(map->GetPixelDepth(), 8);
    RGBQUAD quad = {};
    map->GetCTableEntries(&quad, static_cast<uint16_t>(index), 1, 0);
    EXPECT_TRUE(quad.rgbRed == 0x48 && quad.rgbGreen == 0xC8 && quad.rgbBlue == 0x88);
    const uint8_t* header = static_cast<const uint8_t*>(SharedOffscreenIndexBuffer());
    ASSERT_NE(header, nullptr);
    uint16_t paletteIndex = 0;
    std::memcpy(&paletteIndex, header + 40 + 2 * index, sizeof paletteIndex);
    EXPECT_EQ(paletteIndex, 3);
    DisposeSharedOffscreenMap();
    InitBasalt(nullptr);
    FreeServiceThunk();
    DisposeScreenInverseTable();
    DeleteAppPalette();
}
