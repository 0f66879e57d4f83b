// The 100% view: it opens for a zoomed paint edit and closes at 100%, keeps
// the working point inside without leaving the image, is never larger than
// the image, and reopens where it was.
#include "tests/shell_ui/ui_fixture.h"

#include "basalt/offscreen_pixmap.h"
#include "core/basalt_services.h"
#include "paint/paint_drawing.h"
#include "render/draw_port.h"
#include "win/testing/display.h"
#include "render/zoom_refresh.h"
#include "shell/document/actual_size_view.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_protocol.h"
#include "win/user.h"

namespace {

// Drives the 100% view's window beside a real document window, with a 200 x 150 off-screen map as
// the edited paint image. The fixture registers the window classes, builds the map and installs
// it. Each test sets the view scale first and then calls ShowActualSizeView, because that call
// opens or closes the window according to the scale. Results are read back through
// ActualSizeViewWindow and ActualSizeViewRect, from the window menu, or from pixels on the screen.
class ActualSizeView : public RulerWindowTest {
protected:
    void SetUp() override
    {
        RulerWindowTest::SetUp();
        ASSERT_TRUE(RegisterFloatClasses(kInstance));
        ASSERT_NE(RegisterActualSizeViewClass(kInstance), 0);
        map = NewOffscrnPixMap();
        ASSERT_NE(map, nullptr);
        // The bounds are 16.16 fixed point with the vertical coordinate first, so 150 is the
        // bottom and 200 the right, while IOffPixMap takes the width before the height.
        LongRect bounds{0, 0, 150 << 16, 200 << 16};
        ASSERT_EQ(map->IOffPixMap(&bounds, 8, 200, 150, nullptr, 0), 0);
        SetEditedPaintMap(map);
    }
    void TearDown() override
    {
        // The view is hidden and the edited map cleared while the map still exists, so that
        // neither is left referring to a disposed map.
        HideActualSizeView(1);
        SetEditedPaintMap(nullptr);
        // TearDown runs even when a failed assertion ended SetUp early, so the map can still be
        // null here.
        if (map)
            map->Dispose();
        RulerWindowTest::TearDown();
    }
    COffscrnPixMap* map = nullptr;
};

TEST_F(ActualSizeView, OpensWhenZoomedAndClosesAtFullSize)
{
    SetViewScale(2 * kFixedOne);
    ShowActualSizeView(1);
    HWND content = ActualSizeViewWindow();
    ASSERT_NE(content, 0);
    ShowActualSizeView(1);
    EXPECT_EQ(ActualSizeViewWindow(), content) << "an open window stays";
    SetViewScale(kFixedOne);
    ShowActualSizeView(1);
    EXPECT_EQ(ActualSizeViewWindow(), 0);
    EXPECT_FALSE(IsWindow(content));
}

TEST_F(ActualSizeView, KeepsTheWorkingPointInsideAndStaysOnTheImage)
{
    SetViewScale(2 * kFixedOne);
    ShowActualSizeView(1);
    ASSERT_NE(ActualSizeViewWindow(), 0);
    RECT start = ActualSizeViewRect();
    int width = start.right - start.left;
    int height = start.bottom - start.top;
    ASSERT_GT(width, 20);
    ASSERT_LT(width, 200);
    EXPECT_EQ(start.left, 0);

    // The view keeps 10 pixels between the working point and its edge. With a width of 120, point
    // 115 is only 5 from the right edge, so the view moves by 5 to cover 5 to 125.
    POINT near{static_cast<int16_t>(width - 5), 20};
    UpdateActualSizeView(&near);
    EXPECT_EQ(ActualSizeViewRect().left, 5);
    EXPECT_EQ(ActualSizeViewRect().right - ActualSizeViewRect().left, width);

    POINT beyond{500, 500};
    UpdateActualSizeView(&beyond);
    EXPECT_EQ(ActualSizeViewRect().right, 200);
    // A view taller than the 150-pixel image has no room to move down, so its bottom then equals
    // its own height.
    EXPECT_EQ(ActualSizeViewRect().bottom, height < 150 ? 150 : height);
    POINT before{-50, -50};
    UpdateActualSizeView(&before);
    EXPECT_EQ(ActualSizeViewRect().left, 0);
    EXPECT_EQ(ActualSizeViewRect().top, 0);
}

TEST_F(ActualSizeView, NoLargerThanTheImageAndReopensInPlace)
{
    SetViewScale(2 * kFixedOne);
    ShowActualSizeView(1);
    HWND content = ActualSizeViewWindow();
    ASSERT_NE(content, 0);
    int16_t size[2] = {500, 10};
    // The window corrects the proposed size in the array itself: 500 comes down to the image's
    // width of 200, and 10 goes up to a minimum of 40.
    SendMessage(content, kPaletteSnapSize, 0, reinterpret_cast<LPARAM>(size));
    EXPECT_EQ(size[0], 200);
    EXPECT_EQ(size[1], 40);

    HWND floating = GetParent(content);
    MoveWindow(floating, 300, 200, 120, 100, TRUE);
    RECT placed;
    GetWindowRect(floating, &placed);
    HideActualSizeView(0);
    ShowActualSizeView(0);
    ASSERT_NE(ActualSizeViewWindow(), 0);
    RECT again;
    GetWindowRect(GetParent(ActualSizeViewWindow()), &again);
    EXPECT_EQ(again.left, placed.left);
    EXPECT_EQ(again.top, placed.top);
}

TEST_F(ActualSizeView, ShowsOneImagePixelPerScreenPixel)
{
    // A black block over the image's top-left 100 x 60 pixels.
    ASSERT_EQ(map->BeginOffscreen(), 0);
    // Between BeginOffscreen and EndOffscreen the current port is the map's, so these fills go
    // into the image and not to the screen.
    HDC dc = LoadPortField<HDC>(&CurrentPort()->dc);
    RECT white{0, 0, 200, 150};
    FillRect(dc, &white, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT block{0, 0, 100, 60};
    FillRect(dc, &block, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    map->EndOffscreen();

    SetViewScale(4 * kFixedOne);
    ShowActualSizeView(1);
    HWND content = ActualSizeViewWindow();
    ASSERT_NE(content, 0);
    WinplatTestRunUntilIdle();
    auto pixel = [&](int x, int y) {
        POINT p{static_cast<int16_t>(x), static_cast<int16_t>(y)};
        ClientToScreen(content, &p);
        return WinplatTestScreenPixel(p.x, p.y);
    };
    WinplatTestSaveScreen(PicturePath("actual_size_view.png").c_str());
    // FillRect leaves out the right and bottom edges, so (99, 59) is the last black pixel. At the
    // document's scale of 4 the edge would lie near 400 instead of 100.
    EXPECT_EQ(pixel(99, 59), RGB(0, 0, 0));
    EXPECT_EQ(pixel(100, 59), RGB(255, 255, 255));
    EXPECT_EQ(pixel(99, 60), RGB(255, 255, 255));

    // Scrolled 30 pixels right, the block's edge moves 30 pixels left.
    RECT r = ActualSizeViewRect();
    // A point 10 pixels inside the right edge would not scroll, so one 30 pixels beyond that moves
    // the view by exactly 30, and the edge at 100 appears at 70.
    POINT edge{static_cast<int16_t>(r.right - 10 + 30), 20};
    UpdateActualSizeView(&edge);
    ASSERT_EQ(ActualSizeViewRect().left, r.left + 30);
    EXPECT_EQ(pixel(69, 20), RGB(0, 0, 0));
    EXPECT_EQ(pixel(70, 20), RGB(255, 255, 255));
}

TEST_F(ActualSizeView, TheWindowMenuGetsItsItemBeforeClipboard)
{
    HMENU bar = CreateMenu();
    HMENU windows = CreatePopupMenu();
    AppendMenu(windows, MF_STRING, 7683, "&Arrange Icons");
    AppendMenu(windows, MF_STRING, 7685, "Clip&board");
    AppendMenu(bar, MF_POPUP, static_cast<UINT>(windows), "&Window");
    SetMenu(frame, bar);
    SetViewScale(2 * kFixedOne);
    ShowActualSizeView(1);
    // The second call finds the item already there, so the count stays at 3: the two original
    // items and one new one.
    ShowActualSizeView(1);
    ASSERT_EQ(GetMenuItemCount(windows), 3);
    EXPECT_EQ(GetMenuItemID(windows, 1), kActualSizeViewCommand);
    // Closing at 100% keeps the item; hiding with the flag removes it.
    SetViewScale(kFixedOne);
    ShowActualSizeView(0);
    EXPECT_EQ(GetMenuItemCount(windows), 3);
    HideActualSizeView(1);
    EXPECT_EQ(GetMenuItemCount(windows), 2);
    // The menu is taken off the frame before it is destroyed, and destroying the bar destroys its
    // pop-up as well.
    SetMenu(frame, 0);
    DestroyMenu(bar);
}

TEST_F(ActualSizeView, AClickTakesTheViewToFullSize)
{
    SetViewScale(4 * kFixedOne);
    ShowActualSizeView(1);
    HWND content = ActualSizeViewWindow();
    ASSERT_NE(content, 0);
    SendMessage(content, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(ActualSizeViewWindow(), 0);
    EXPECT_EQ(GetViewScale(), kFixedOne);
}

} // namespace
