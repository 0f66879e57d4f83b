// A palette's saved bits come back only while its scroll bar stands where it
// stood when they were saved: scrolled, the palette shows other cells.
#include <gtest/gtest.h>

#include "render/bit_cache.h"
#include "shell/floating/float_scroll_bar.h"
#include "shell/floating/palette_frame.h"
#include "tests/floating/floating_fixture.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

class PaletteSavedBits : public FloatingTest {};

void Fill(HDC dc, RECT r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

TEST_F(PaletteSavedBits, ScrollingThePaletteMakesItsSavedBitsStale)
{
    WNDCLASS wc{};
    // The class has no drawing code and no background brush, so the pixels change only through the
    // fills and the restore below.
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = kInstance;
    wc.cbWndExtra = 32;
    wc.lpszClassName = "SavedBitsContent";
    // The result is not checked here; a failed registration shows up as a zero content window
    // below.
    RegisterClass(&wc);
    HWND content = CreateWindow("SavedBitsContent", nullptr, WS_CHILD | WS_VISIBLE, 10, 10, 80, 100, frame, 0,
                                kInstance, nullptr);
    HWND bar = CreateWindow("FWScrollBarClass", nullptr, WS_CHILD | WS_VISIBLE, 90, 10, 11, 100, frame, 0,
                            kInstance, nullptr);
    ASSERT_NE(content, 0);
    ASSERT_NE(bar, 0);
    // The bar must be tied to the content before the save, because the saved bits depend on its
    // position.
    SetPaletteScrollBar(content, bar);
    SetFloatScrollRange(bar, 0, 9, FALSE);
    SetFloatScrollPos(bar, 0, FALSE);

    HDC dc = GetDC(content);
    const RECT area{0, 0, 20, 20};
    Fill(dc, area, RGB(255, 0, 0));
    SavedBitsRecord record{};
    SaveChildWindowBits(&record, content, &area);
    ASSERT_NE(record.bitmap, 0);
    // Painted over in white, so that a restore can be told from pixels that were simply left
    // alone.
    Fill(dc, area, RGB(255, 255, 255));

    SetFloatScrollPos(bar, 5, FALSE);
    // A refused restore must leave both the window and the record untouched, since the same record
    // has to succeed once the bar is back at 0.
    EXPECT_EQ(RestoreChildWindowBits(&record, content, &area), 0) << "bits of other cells came back";
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 255, 255));
    SetFloatScrollPos(bar, 0, FALSE);
    EXPECT_EQ(RestoreChildWindowBits(&record, content, &area), 1);
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 0, 0));

    // The DC is given back before its window is destroyed.
    ReleaseDC(content, dc);
    DeleteSavedBitsBitmap(&record);
    DestroyWindow(bar);
    DestroyWindow(content);
}

} // namespace
