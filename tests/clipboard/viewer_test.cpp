// The clipboard viewer: what it shows for each format, its format choice in
// the caption menu, and its place across closing and reopening.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_protocol.h"
#include "shell/frame/clipboard_viewer.h"
#include "win/gdi.h"
#include "win/gdi_metafile.h"
#include "win/global_memory.h"
#include "win/testing/clock.h"
#include "win/testing/display.h"
#include "win/user.h"
#include "win/user_clipboard.h"
#include "win/user_menu.h"

namespace {

constexpr HINSTANCE kInstance = 0x0042;

LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WinplatTestResetUser();
        WinplatSetTestClock(100000);
        WNDCLASS wc{};
        wc.lpfnWndProc = FrameProc;
        wc.hInstance = kInstance;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        wc.lpszClassName = "TestFrame";
        ASSERT_NE(RegisterClass(&wc), 0);
        ASSERT_TRUE(RegisterFloatClasses(kInstance));
        ASSERT_TRUE(RegisterClipboardViewerClass(kInstance));
        frame_ = CreateWindow("TestFrame", "Mardel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, 0, 0,
                              kInstance, nullptr);
        ASSERT_NE(frame_, 0);
        SetAppGlobalShort(kAppGlobalFrameWindow, static_cast<int16_t>(frame_));
        ASSERT_TRUE(OpenClipboard(0));
        EmptyClipboard();
        CloseClipboard();
    }

    void TearDown() override
    {
        if (ClipboardViewerWindow() != 0)
            ToggleClipboardViewer();
        CloseAllFloatWindows();
        WinplatTestResetUser();
        SetAppGlobalShort(kAppGlobalFrameWindow, 0);
        WinplatUseRealClock();
    }

    HWND Open(int16_t width = 260, int16_t height = 160)
    {
        RECT place{300, 100, static_cast<int16_t>(300 + width), static_cast<int16_t>(100 + height)};
        HWND floating = OpenClipboardViewer(&place);
        EXPECT_NE(floating, 0);
        WinplatTestRunUntilIdle();
        EXPECT_NE(ClipboardViewerWindow(), 0);
        return floating;
    }

    static void Put(UINT format, HANDLE data, bool empty = true)
    {
        ASSERT_TRUE(OpenClipboard(0));
        if (empty)
            EmptyClipboard();
        SetClipboardData(format, data);
        CloseClipboard();
        WinplatTestRunUntilIdle();
    }

    static HGLOBAL Block(const void* bytes, DWORD size)
    {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
        std::memcpy(GlobalLock(block), bytes, size);
        GlobalUnlock(block);
        return block;
    }

    // A 40 x 30 DIB of 24 bits, all red.
    static HGLOBAL RedDIB()
    {
        std::vector<uint8_t> dib(40 + 120 * 30, 0);
        auto* header = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
        header->biSize = 40;
        header->biWidth = 40;
        header->biHeight = 30;
        header->biPlanes = 1;
        header->biBitCount = 24;
        for (size_t i = 40; i + 2 < dib.size(); i += 3)
            dib[i + 2] = 0xFF;
        return Block(dib.data(), static_cast<DWORD>(dib.size()));
    }

    // A picture of a black square filling its 100 x 100 window.
    static HGLOBAL SquarePicture(int16_t xExt, int16_t yExt)
    {
        HDC dc = CreateMetaFile(nullptr);
        SetWindowOrg(dc, 0, 0);
        SetWindowExt(dc, 100, 100);
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        Rectangle(dc, 0, 0, 100, 100);
        METAFILEPICT picture{MM_ANISOTROPIC, xExt, yExt, CloseMetaFile(dc)};
        return Block(&picture, sizeof picture);
    }

    // The content window's pixel at a client point.
    static COLORREF Pixel(int x, int y)
    {
        POINT at{static_cast<int16_t>(x), static_cast<int16_t>(y)};
        ClientToScreen(ClipboardViewerWindow(), &at);
        return WinplatTestScreenPixel(at.x, at.y);
    }

    // Pixels of the client area that are not white.
    static int InkedPixels()
    {
        RECT client;
        GetClientRect(ClipboardViewerWindow(), &client);
        int inked = 0;
        for (int y = 0; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x)
                inked += Pixel(x, y) != RGB(255, 255, 255) ? 1 : 0;
        return inked;
    }

    // The screen as a picture when MARDEL_KEEP_PICTURES names a folder.
    static void Save(const char* name)
    {
        if (const char* folder = std::getenv("MARDEL_KEEP_PICTURES")) {
            EXPECT_TRUE(WinplatTestSaveScreen((std::string(folder) + "/viewer_" + name).c_str()));
        }
    }

    HWND frame_ = 0;
};

TEST_F(ViewerTest, EmptyAndUndrawableClipboardsShowTheirMessages)
{
    Open();
    int empty = InkedPixels();
    EXPECT_GT(empty, 0);
    Save("empty.png");
    uint8_t bytes[] = {1, 2, 3};
    Put(RegisterClipboardFormat("Other Program Data"), Block(bytes, 3));
    EXPECT_EQ(ClipboardViewerFormat(), 0u);
    int cannot = InkedPixels();
    EXPECT_GT(cannot, 0);
    EXPECT_NE(cannot, empty);
    Save("cannot.png");
}

TEST_F(ViewerTest, TextIsShownAndANewCopyFromAnotherProgramSwitchesTheView)
{
    Open();
    Put(CF_DIB, RedDIB());
    EXPECT_EQ(ClipboardViewerFormat(), static_cast<UINT>(CF_DIB));
    // The DIB keeps its origin at the window's corner, clipped by the inset.
    EXPECT_EQ(Pixel(1, 1), RGB(255, 255, 255));
    EXPECT_EQ(Pixel(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(39, 29), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(41, 10), RGB(255, 255, 255));
    Save("dib.png");

    const char text[] = "Hello from elsewhere";
    Put(CF_TEXT, Block(text, sizeof text));
    EXPECT_EQ(ClipboardViewerFormat(), static_cast<UINT>(CF_TEXT));
    EXPECT_NE(Pixel(5, 5), RGB(255, 0, 0));
    EXPECT_GT(InkedPixels(), 20);
    Save("text.png");
}

TEST_F(ViewerTest, PicturesShowAtTheirNaturalSizeOrFillTheViewInProportion)
{
    Open(300, 200);
    HDC screen = GetDC(0);
    int dpiX = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(0, screen);
    // One inch square.
    Put(CF_METAFILEPICT, SquarePicture(2540, 2540));
    EXPECT_EQ(Pixel(2 + dpiX / 2, 2 + dpiX / 2), RGB(0, 0, 0));
    EXPECT_EQ(Pixel(2 + dpiX + 4, 10), RGB(255, 255, 255));
    Save("inch.png");

    // Only a shape, twice as wide as high: as large as the area allows.
    Put(CF_METAFILEPICT, SquarePicture(-2, -1));
    RECT client;
    GetClientRect(ClipboardViewerWindow(), &client);
    int width = std::min((client.bottom - 4) * 2, client.right - 4);
    int height = width / 2;
    EXPECT_EQ(Pixel(2 + width - 4, 2 + height - 4), RGB(0, 0, 0));
    EXPECT_EQ(Pixel(10, 2 + height + 4), RGB(255, 255, 255));
    Save("shape.png");
}

TEST_F(ViewerTest, CaptionMenuListsEveryNamedFormatAndGraysTheUndrawable)
{
    Open();
    const char text[] = "x";
    Put(CF_TEXT, Block(text, sizeof text));
    uint8_t bytes[] = {1};
    Put(RegisterClipboardFormat("Other Program Data"), Block(bytes, 1), false);
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 1, "Close");
    SendMessage(ClipboardViewerWindow(), kPaletteCaptionMenu, menu, 0);
    ASSERT_EQ(GetMenuItemCount(menu), 4);
    char name[60];
    GetMenuString(menu, 2, name, sizeof name, MF_BYPOSITION);
    EXPECT_STREQ(name, "&Text");
    EXPECT_TRUE(GetMenuState(menu, 2, MF_BYPOSITION) & MF_CHECKED);
    GetMenuString(menu, 3, name, sizeof name, MF_BYPOSITION);
    EXPECT_STREQ(name, "Other Program Data");
    EXPECT_TRUE(GetMenuState(menu, 3, MF_BYPOSITION) & MF_GRAYED);
    DestroyMenu(menu);

    // Choosing a format the viewer cannot draw changes nothing.
    UINT other = RegisterClipboardFormat("Other Program Data");
    EXPECT_EQ(SendMessage(ClipboardViewerWindow(), kPaletteCaptionCommand, 0, MAKELPARAM(3, 0x8000 | other)), 0);
    EXPECT_EQ(ClipboardViewerFormat(), static_cast<UINT>(CF_TEXT));
}

TEST_F(ViewerTest, ClosingAndReopeningFromTheWindowMenuKeepsThePlace)
{
    HWND floating = Open(220, 140);
    RECT before;
    GetWindowRect(floating, &before);
    ToggleClipboardViewer();
    WinplatTestRunUntilIdle();
    EXPECT_EQ(ClipboardViewerWindow(), 0);
    EXPECT_EQ(GetClipboardViewer(), 0);
    RECT place = ClipboardViewerPlace();
    EXPECT_EQ(place.left, before.left);
    EXPECT_EQ(place.right, before.right - before.left);

    ToggleClipboardViewer();
    WinplatTestRunUntilIdle();
    ASSERT_NE(ClipboardViewerWindow(), 0);
    RECT after;
    GetWindowRect(GetParent(ClipboardViewerWindow()), &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
    EXPECT_EQ(GetClipboardViewer(), ClipboardViewerWindow());
}

} // namespace
