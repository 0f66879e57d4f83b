// While another program's window is in front, the frame keeps a picture of
// itself and paints it back when that program changes the palette; coming
// back to the front forgets it. A window of the drawing's own in front keeps
// nothing.
#include <gtest/gtest.h>

#include "render/bit_cache.h"
#include "shell/frame/frame_window.h"
#include "tests/scenario/scenario.h"
#include "win/gdi.h"
#include "win/module.h"
#include "win/user.h"

using namespace scenario;

namespace {

HWND MakeWindow(HWND parent, int x, int y)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.lpszClassName = "OtherProgramWindow";
    RegisterClass(&wc);
    return CreateWindow("OtherProgramWindow", "Other", WS_POPUP | WS_VISIBLE, x, y, 120, 80, parent, 0,
                        wc.hInstance, nullptr);
}

bool FrameBitsKept()
{
    return FindWindowBitsEntry(FrameWindowBitsCache(), FrameWindow()) >= 0;
}

TEST(FrameBitsScenario, AnotherProgramInFrontKeepsTheFramesPictureForAPaletteChange)
{
    bool keptForOwn = true, kept = false, spoiled = false, restored = false, forgotten = false;
    Script user;
    user.Tool(kRectangleTool);
    user.Drag({100, 100}, {200, 160});
    user.Do([&] {
        ASSERT_NE(FrameWindowBitsCache(), nullptr);
        // A window of the program's own (owned by the frame) comes to the front.
        HWND own = MakeWindow(FrameWindow(), 820, 600);
        SetActiveWindow(own);
        keptForOwn = FrameBitsKept();
        DestroyWindow(own);
        SetActiveWindow(FrameWindow());

        // The frame's caption and menu bar.
        RECT frame{};
        GetWindowRect(FrameWindow(), &frame);
        RECT area{frame.left + 40, frame.top + 2, frame.left + 240, frame.top + 36};
        HWND other = MakeWindow(0, 820, 600);
        SetActiveWindow(other);
        kept = FrameBitsKept();
        const std::vector<COLORREF> before = ScreenPixels(area);
        // The other program's drawing spoils the frame's pixels...
        HDC screen = GetDC(0);
        PatBlt(screen, area.left, area.top, area.right - area.left, area.bottom - area.top, BLACKNESS);
        ReleaseDC(0, screen);
        spoiled = ScreenPixels(area) != before;
        // ...and its palette change gets them back.
        SendMessage(FrameWindow(), WM_PALETTECHANGED, reinterpret_cast<WPARAM>(other), 0);
        restored = ScreenPixels(area) == before;
        SendMessage(FrameWindow(), WM_ACTIVATEAPP, TRUE, 0);
        forgotten = !FrameBitsKept();
        DestroyWindow(other);
        SetActiveWindow(FrameWindow());
    });
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);
    EXPECT_FALSE(keptForOwn) << "a window of the program's own made the frame keep its bits";
    EXPECT_TRUE(kept) << "the frame kept no picture of itself";
    EXPECT_TRUE(spoiled) << "the test did not spoil the frame's pixels";
    EXPECT_TRUE(restored) << "the palette change did not paint the frame back";
    EXPECT_TRUE(forgotten) << "coming back kept the old picture";
}

} // namespace
