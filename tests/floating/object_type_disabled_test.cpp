// The object-type palette of a dialog's box: the cells the dialog disables
// (message 1534) are drawn grey, are not hit and take no mark.
#include <gtest/gtest.h>

#include <functional>

#include "shell/app/grayed_bitmap.h"
#include "shell/dialogs/popup_box.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_frame.h"
#include "shell/floating/palette_protocol.h"
#include "shell/palettes/object_type_palette.h"
#include "tests/floating/floating_fixture.h"
#include "win/gdi.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

// Bit n - 1 stands for cell n, so bit 2 disables cell 3 and bit 4 disables cell 5.
constexpr uint16_t kDisabled = (1u << 2) | (1u << 4); // cells 3 and 5
constexpr UINT kDisabledCellsMessage = 1534;

// Plays the dialog: it answers the question about disabled cells with the mask and leaves the rest
// to the default.
LRESULT HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kDisabledCellsMessage)
        return kDisabled;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The black pixels of a cell's bitmap drawn by itself on white.
int BlackOfBitmap(int16_t id, BOOL greyed)
{
    HDC screen = GetDC(0);
    HDC memory = CreateCompatibleDC(screen);
    // Made compatible with the screen, not with the memory DC: a new memory DC holds a monochrome
    // bitmap, and a canvas made from it would have no colours.
    HBITMAP canvas = CreateCompatibleBitmap(screen, 40, 40);
    HGDIOBJ old = SelectObject(memory, canvas);
    RECT all{0, 0, 40, 40};
    // A new bitmap has undefined contents, so the canvas must be whitened before its black pixels
    // can be counted.
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawGrayedBitmap(memory, POINT{0, 0}, 0, id, greyed);
    int n = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            n += GetPixel(memory, x, y) == RGB(0, 0, 0) ? 1 : 0;
    // The canvas has to be deselected before it is deleted.
    SelectObject(memory, old);
    DeleteObject(canvas);
    DeleteDC(memory);
    ReleaseDC(0, screen);
    return n;
}

class ObjectTypeDisabled : public FloatingTest {
protected:
    void SetUp() override
    {
        // The base class goes first, as it creates the frame that owns the host window and
        // registers the floating-window classes.
        FloatingTest::SetUp();
        ASSERT_TRUE(RegisterPopupBoxClass(kInstance));
        WNDCLASS wc{};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = kInstance;
        wc.lpszClassName = "MaskHost";
        ASSERT_NE(RegisterClass(&wc), 0);
        host_ = CreateWindow("MaskHost", "Host", WS_POPUP | WS_VISIBLE, 20, 300, 120, 60, frame, 0, kInstance, nullptr);
        // A placeholder control whose id, 100, is what the call below uses to find the control to
        // replace.
        CreateWindow("static", "", WS_CHILD | WS_VISIBLE, 4, 4, 40, 26, host_, static_cast<HMENU>(100), kInstance,
                     nullptr);
        box_ = ReplaceWithObjectTypePopup(host_, 100, 0, &value_);
        ASSERT_NE(box_, 0);
        floating_ = CreateLinkedPaletteWindow(ObjectTypePaletteProc, box_, 200, 100);
        ASSERT_NE(floating_, 0);
        content_ = FloatContentWindow(floating_);
        ASSERT_NE(content_, 0);
        // Pending messages are run so that the cells are painted before a test counts their
        // pixels.
        WinplatTestRunUntilIdle();
    }

    // The centre is in client coordinates of the content window, as the hit test expects.
    POINT CellCentre(int16_t cell)
    {
        RECT r{};
        PaletteGetItemRect(content_, cell, &r);
        return POINT{static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>((r.top + r.bottom) / 2)};
    }

    // Counts the pixels that pass the test in the cell as it stands on the screen. The right and
    // bottom edges are excluded, as usual for a RECT.
    int CountPixels(int16_t cell, const std::function<bool(COLORREF)>& test)
    {
        RECT r{};
        PaletteGetItemRect(content_, cell, &r);
        HDC dc = GetDC(content_);
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += test(GetPixel(dc, x, y)) ? 1 : 0;
        ReleaseDC(content_, dc);
        return n;
    }

    HWND host_ = 0;
    HWND box_ = 0;
    HWND floating_ = 0;
    HWND content_ = 0;
    // A member rather than a local of SetUp, because the box is given its address.
    int16_t value_ = 1;
};

TEST_F(ObjectTypeDisabled, DisabledCellsAreGreyUnhitAndUnmarked)
{
    auto black = [](COLORREF c) { return c == RGB(0, 0, 0); };
    for (int16_t cell : {3, 5}) {
        // Cell 3 shows bitmap 773 and cell 5 shows 775. The count must equal that of the greyed
        // bitmap drawn alone, so nothing else black may lie in the cell. The next check makes sure
        // that greying really removes black pixels.
        EXPECT_EQ(CountPixels(cell, black), BlackOfBitmap(static_cast<int16_t>(770 + cell), TRUE)) << "cell " << cell;
        EXPECT_LT(CountPixels(cell, black), BlackOfBitmap(static_cast<int16_t>(770 + cell), FALSE)) << "cell " << cell;
        POINT p = CellCentre(cell);
        EXPECT_EQ(PaletteHitTest(content_, p), 0) << "cell " << cell;
    }
    // The neighbours of the disabled cells show that the mask is not shifted by a cell.
    for (int16_t cell : {2, 4, 6}) {
        EXPECT_GT(CountPixels(cell, black), 0) << "cell " << cell;
        POINT p = CellCentre(cell);
        EXPECT_EQ(PaletteHitTest(content_, p), cell);
    }
    // Counted before the message, because a black frame around the cell would raise the number.
    int before = CountPixels(3, black);
    EXPECT_EQ(SendMessage(content_, kPaletteHighlight, 3, 0), 0);
    EXPECT_EQ(CountPixels(3, black), before) << "a disabled cell takes no highlight frame";
    // Highlights an enabled cell for the saved picture; no check follows.
    SendMessage(content_, kPaletteHighlight, 4, 0);
    WinplatTestSaveScreen("object_type_disabled.png");
}

TEST_F(ObjectTypeDisabled, ColouredBitmapKeepsEveryOtherPixel)
{
    int whole = BlackOfBitmap(773, FALSE);
    int greyed = BlackOfBitmap(773, TRUE);
    // The first check rules out a nearly empty bitmap, which would make the others meaningless.
    // The bounds leave room around one half, as black pixels need not be spread evenly: with 40
    // black pixels, 11 to 29 may remain.
    EXPECT_GT(whole, 20);
    EXPECT_GT(greyed, whole / 4);
    EXPECT_LT(greyed, whole * 3 / 4);
}

TEST_F(ObjectTypeDisabled, MonochromeBitmapTakesTheGreyTextColour)
{
    HDC screen = GetDC(0);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP canvas = CreateCompatibleBitmap(screen, 20, 20);
    HGDIOBJ old = SelectObject(memory, canvas);
    RECT all{0, 0, 20, 20};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // Bitmap 50, the "no pen" mark, is a monochrome one.
    DrawGrayedBitmap(memory, POINT{0, 0}, 0, 50, TRUE);
    // Both colours are counted, since grey pixels alone would not show that the black ones are
    // gone.
    int grey = 0, black = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            COLORREF c = GetPixel(memory, x, y);
            grey += c == GetSysColor(COLOR_GRAYTEXT) ? 1 : 0;
            black += c == RGB(0, 0, 0) ? 1 : 0;
        }
    SelectObject(memory, old);
    DeleteObject(canvas);
    DeleteDC(memory);
    ReleaseDC(0, screen);
    EXPECT_GT(grey, 10);
    EXPECT_EQ(black, 0);
}

} // namespace
