// Painting over the screen: update regions, what a paint may touch, visible
// regions between windows, window and desktop DCs, scrolling.
#include "tests/user/user_fixture.h"

#include "tests/support/temp_dir.h"
#include "win/gdi.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

class PaintTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        // Windows of class "Painted" fill what they are asked to paint with
        // the colour kept in their first window long.
        RegisterLoggedClass("Painted", 0, 4);
        log.handler = [this](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT* result) {
            if (message != WM_PAINT)
                return false;
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(hwnd, &paint);
            lastPaint[hwnd] = paint.rcPaint;
            HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLong(hwnd, 0)));
            RECT client;
            GetClientRect(hwnd, &client);
            FillRect(dc, &client, brush);  // the whole client: only the update shows
            DeleteObject(brush);
            EndPaint(hwnd, &paint);
            *result = 0;
            return true;
        };
    }

    HWND Painted(int x, int y, int width, int height, COLORREF colour, HWND parent = 0,
                 DWORD style = WS_POPUP | WS_VISIBLE)
    {
        HWND hwnd = CreateWindow("Painted", "", style, x, y, width, height, parent, parent ? 1 : 0,
                                 kInstance, nullptr);
        EXPECT_NE(hwnd, 0);
        SetWindowLong(hwnd, 0, static_cast<LONG>(colour));
        return hwnd;
    }

    static COLORREF Pixel(int x, int y) { return WinplatTestScreenPixel(x, y); }

    std::map<HWND, RECT> lastPaint;
};

TEST_F(PaintTest, OnlyTheInvalidAreaIsPainted)
{
    HWND hwnd = Painted(10, 10, 100, 100, kRed);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(Pixel(50, 50), kRed);
    // Paint it blue behind USER's back, then ask for a small part again.
    SetWindowLong(hwnd, 0, static_cast<LONG>(kBlue));
    HDC dc = GetDC(hwnd);
    ASSERT_NE(dc, 0);
    RECT all{0, 0, 100, 100};
    HBRUSH blue = CreateSolidBrush(kBlue);
    FillRect(dc, &all, blue);
    DeleteObject(blue);
    EXPECT_EQ(ReleaseDC(hwnd, dc), 1);
    SetWindowLong(hwnd, 0, static_cast<LONG>(kGreen));
    RECT part{20, 30, 40, 35};
    InvalidateRect(hwnd, &part, FALSE);
    RECT update;
    EXPECT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
    EXPECT_EQ(update.left, 20);
    EXPECT_EQ(update.bottom, 35);
    UpdateWindow(hwnd);
    EXPECT_FALSE(GetUpdateRect(hwnd, &update, FALSE));
    EXPECT_EQ(lastPaint[hwnd].left, 20);
    EXPECT_EQ(lastPaint[hwnd].top, 30);
    EXPECT_EQ(Pixel(10 + 25, 10 + 32), kGreen);
    EXPECT_EQ(Pixel(10 + 19, 10 + 32), kBlue);
    EXPECT_EQ(Pixel(10 + 25, 10 + 35), kBlue);

    // Validating takes a part out again; two areas merge.
    InvalidateRect(hwnd, &part, FALSE);
    RECT other{60, 60, 70, 70};
    InvalidateRect(hwnd, &other, FALSE);
    ValidateRect(hwnd, &part);
    GetUpdateRect(hwnd, &update, FALSE);
    EXPECT_EQ(update.left, 60);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetUpdateRgn(hwnd, region, FALSE), SIMPLEREGION);
    EXPECT_TRUE(PtInRegion(region, 65, 65));
    ValidateRgn(hwnd, region);
    EXPECT_FALSE(GetUpdateRect(hwnd, &update, FALSE));
    DeleteObject(region);
}

TEST_F(PaintTest, OverlappingWindowsClipEachOther)
{
    HWND below = Painted(0, 0, 100, 100, kRed);
    HWND above = Painted(50, 50, 100, 100, kBlue);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(Pixel(25, 25), kRed);
    EXPECT_EQ(Pixel(75, 75), kBlue);
    // Repainting the lower window never reaches into the upper one.
    SetWindowLong(below, 0, static_cast<LONG>(kGreen));
    InvalidateRect(below, nullptr, FALSE);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(Pixel(25, 25), kGreen);
    EXPECT_EQ(Pixel(75, 75), kBlue);
    EXPECT_EQ(Pixel(120, 120), kBlue);

    // Moving the upper window away uncovers the lower one: only that part is repainted.
    SetWindowLong(below, 0, static_cast<LONG>(kRed));
    MoveWindow(above, 300, 300, 100, 100, TRUE);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(Pixel(75, 75), kRed);
    EXPECT_EQ(Pixel(25, 25), kGreen);
    EXPECT_EQ(lastPaint[below].left, 50);
    EXPECT_EQ(lastPaint[below].top, 50);
    EXPECT_EQ(Pixel(350, 350), kBlue);
    EXPECT_EQ(Pixel(120, 120), GetSysColor(COLOR_BACKGROUND));
}

TEST_F(PaintTest, ChildrenClipTheirParentOnlyWithWsClipChildren)
{
    HWND clipping = Painted(0, 0, 100, 100, kRed, 0, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
    Painted(10, 10, 30, 30, kBlue, clipping, WS_CHILD | WS_VISIBLE);
    HWND plain = Painted(200, 0, 100, 100, kRed);
    HWND plainChild = Painted(10, 10, 30, 30, kBlue, plain, WS_CHILD | WS_VISIBLE);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(Pixel(20, 20), kBlue);
    EXPECT_EQ(Pixel(220, 20), kBlue);  // the child paints after its parent

    SetWindowLong(clipping, 0, static_cast<LONG>(kGreen));
    SetWindowLong(plain, 0, static_cast<LONG>(kGreen));
    HDC dc = GetDC(clipping);
    RECT all{0, 0, 100, 100};
    HBRUSH green = CreateSolidBrush(kGreen);
    FillRect(dc, &all, green);
    ReleaseDC(clipping, dc);
    dc = GetDC(plain);
    FillRect(dc, &all, green);
    ReleaseDC(plain, dc);
    DeleteObject(green);
    EXPECT_EQ(Pixel(20, 20), kBlue);   // kept out
    EXPECT_EQ(Pixel(220, 20), kGreen); // painted over
    // Invalidating the parent without WS_CLIPCHILDREN invalidates the child too.
    InvalidateRect(plain, nullptr, FALSE);
    RECT update;
    EXPECT_TRUE(GetUpdateRect(plainChild, &update, FALSE));
    WinplatTestRunUntilIdle();
    EXPECT_EQ(Pixel(220, 20), kBlue);
}

TEST_F(PaintTest, TheDesktopDCDrawsAcrossWindows)
{
    Painted(0, 0, 100, 100, kRed);
    Painted(100, 0, 100, 100, kBlue);
    WinplatTestRunUntilIdle();
    HDC desktop = GetDC(0);
    ASSERT_NE(desktop, 0);
    RECT across{50, 40, 150, 60};
    InvertRect(desktop, &across);
    ReleaseDC(0, desktop);
    EXPECT_EQ(Pixel(60, 50), RGB(0, 255, 255));
    EXPECT_EQ(Pixel(140, 50), RGB(255, 255, 0));
    EXPECT_EQ(Pixel(60, 70), kRed);
}

TEST_F(PaintTest, AnOwnDCKeepsItsStateBetweenUses)
{
    RegisterLoggedClass("Own", CS_OWNDC);
    HWND hwnd = CreateWindow("Own", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, kInstance,
                             nullptr);
    HDC first = GetDC(hwnd);
    SetTextColor(first, RGB(1, 2, 3));
    ReleaseDC(hwnd, first);
    HDC second = GetDC(hwnd);
    EXPECT_EQ(second, first);
    EXPECT_EQ(GetTextColor(second), RGB(1, 2, 3));
    ReleaseDC(hwnd, second);
    PAINTSTRUCT paint;
    InvalidateRect(hwnd, nullptr, FALSE);
    EXPECT_EQ(BeginPaint(hwnd, &paint), first);
    EndPaint(hwnd, &paint);
    // A common DC starts fresh every time.
    HWND common = Painted(100, 0, 50, 50, kRed);
    HDC dc = GetDC(common);
    SetTextColor(dc, RGB(1, 2, 3));
    ReleaseDC(common, dc);
    dc = GetDC(common);
    EXPECT_NE(GetTextColor(dc), RGB(1, 2, 3));
    ReleaseDC(common, dc);
}

TEST_F(PaintTest, ScrollWindowMovesPixelsAndInvalidatesTheStripLeftBehind)
{
    HWND hwnd = Painted(0, 0, 100, 100, kRed);
    WinplatTestRunUntilIdle();
    HDC dc = GetDC(hwnd);
    RECT right{50, 0, 100, 100};
    HBRUSH blue = CreateSolidBrush(kBlue);
    FillRect(dc, &right, blue);
    DeleteObject(blue);
    ReleaseDC(hwnd, dc);
    ScrollWindow(hwnd, -20, 0, nullptr, nullptr);
    EXPECT_EQ(Pixel(35, 50), kBlue);  // was at 55
    EXPECT_EQ(Pixel(25, 50), kRed);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
    EXPECT_EQ(update.left, 80);
    EXPECT_EQ(update.right, 100);
    EXPECT_EQ(update.top, 0);
    EXPECT_EQ(update.bottom, 100);
}

TEST_F(PaintTest, EraseUsesTheClassBrushAndTheFrameIsDrawn)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = kInstance;
    wc.hbrBackground = COLOR_WINDOW + 1;
    wc.lpszClassName = "Framed";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND frame = CreateWindow("Framed", "Untitled", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE,
                              40, 40, 300, 200, 0, 0, kInstance, nullptr);
    ASSERT_NE(frame, 0);
    SetScrollRange(frame, SB_VERT, 0, 10, TRUE);
    WinplatTestRunUntilIdle();
    RECT window;
    GetWindowRect(frame, &window);
    POINT inside{50, 50};
    ClientToScreen(frame, &inside);
    EXPECT_EQ(Pixel(inside.x, inside.y), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(Pixel(window.left, window.top + 50), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(Pixel(window.left + 2, window.top + 50), GetSysColor(COLOR_ACTIVEBORDER));
    EXPECT_EQ(Pixel((window.left + window.right) / 2, window.top + 10),
              GetSysColor(COLOR_ACTIVECAPTION));
    EXPECT_EQ(Pixel(5, 5), GetSysColor(COLOR_BACKGROUND));

    TempDir dir;
    std::string path = dir.file("screen.png");
    EXPECT_TRUE(WinplatTestSaveScreen(path.c_str()));
    FILE* file = fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    unsigned char signature[8] = {};
    EXPECT_EQ(fread(signature, 1, 8, file), 8u);
    fclose(file);
    EXPECT_EQ(signature[1], 'P');
    if (const char* keep = getenv("MARDEL_KEEP_SCREEN"))
        WinplatTestSaveScreen(keep);
}

} // namespace
