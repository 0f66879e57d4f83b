/*
 * Keeps one palette state that tests write and the palette procedure reads, so a test decides what
 * a window answers by assigning fields. SetUp sets the test clock, resets that state and creates
 * the frame window. A test then fills in the layout, title and flags before it calls OpenPalette,
 * because the procedure hands them out when messages ask for them. Marking and pressing messages
 * are logged back into the same state for the test to compare. TearDown closes the floating
 * windows before it resets the window system beneath them.
 */
#include "tests/floating/floating_fixture.h"

#include "core/app_globals.h"
#include "shell/floating/default_palette_proc.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_frame.h"
#include "win/testing/clock.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

TestPalette gPalette;

LRESULT TestFrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

} // namespace

TestPalette& CurrentTestPalette()
{
    return gPalette;
}

LRESULT TestPaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kPaletteFillRecord: {
        // The default procedure goes first so that the test's values are written last and win.
        DefPaletteProc(window, message, wParam, lParam);
        FloatWindowRecord* record = reinterpret_cast<FloatWindowRecord*>(lParam);
        record->flags = gPalette.windowFlags;
        record->title = gPalette.title;
        record->paletteId = gPalette.paletteId;
        record->minWidth = gPalette.minWidth;
        record->minHeight = gPalette.minHeight;
        return 0;
    }
    case kPaletteDescribe:
        *reinterpret_cast<PaletteLayout*>(lParam) = gPalette.layout;
        return 0;
    case kPaletteDrawCell: {
        // Odd cells grey, even ones white, so that a picture shows the grid.
        HDC dc = GetDC(window);
        FillRect(dc, reinterpret_cast<const RECT*>(lParam),
                 static_cast<HBRUSH>(GetStockObject(wParam % 2 ? GRAY_BRUSH : WHITE_BRUSH)));
        ReleaseDC(window, dc);
        return 0;
    }
    case kPaletteHighlight:
    case kPaletteUnhighlight:
    case kPaletteMark:
    case kPaletteUnmark:
        // The cast keeps a negative cell negative. Message and cell can be told apart while the
        // cell stays between 0 and 99.
        gPalette.marks.push_back(static_cast<int>(message) * 100 + static_cast<int16_t>(wParam));
        return DefPaletteProc(window, message, wParam, lParam);
    case kPaletteFirstHighlight:
        return gPalette.firstHighlight;
    case kPalettePress:
        gPalette.presses.push_back(static_cast<int16_t>(wParam));
        // A press without a record leaves the rectangle of the previous press in place.
        if (lParam != 0)
            gPalette.pressedWindowRect = reinterpret_cast<const PaletteTrackRecord*>(lParam)->windowRect;
        return gPalette.pressAnswer;
    default:
        return DefPaletteProc(window, message, wParam, lParam);
    }
}

void FloatingTest::SetUp()
{
    WinplatSetTestClock(100000);
    // Assigned in place, because each fixture's palette reference is bound to this very object.
    // This also empties both logs.
    gPalette = TestPalette{};
    WNDCLASS wc{};
    wc.lpfnWndProc = TestFrameProc;
    wc.hInstance = kInstance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "TestFrame";
    ASSERT_NE(RegisterClass(&wc), 0);
    ASSERT_TRUE(RegisterFloatClasses(kInstance));
    frame = CreateWindow("TestFrame", "Mardel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, 0, 0, kInstance,
                         nullptr);
    ASSERT_NE(frame, 0);
    SetAppGlobalShort(kAppGlobalFrameWindow, static_cast<int16_t>(frame));
    SetActiveWindow(frame);
}

void FloatingTest::TearDown()
{
    CloseAllFloatWindows();
    WinplatTestResetUser();
    SetAppGlobalShort(kAppGlobalFrameWindow, 0);
    WinplatUseRealClock();
}

HWND FloatingTest::OpenPalette(int16_t x, int16_t y)
{
    HWND floating = CreatePaletteWindow(TestPaletteProc, POINT{x, y});
    // EXPECT rather than ASSERT, as a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_NE(floating, 0);
    WinplatTestRunUntilIdle();
    return floating;
}

POINT FloatingTest::OnScreen(HWND window, int16_t x, int16_t y)
{
    POINT point{x, y};
    ClientToScreen(window, &point);
    return point;
}

void FloatingTest::Click(POINT screen)
{
    // The move comes first because the button calls carry no position. Pending messages are not
    // run here; that is left to the caller.
    WinplatTestMouseMove(screen.x, screen.y, 0);
    WinplatTestMouseButton(0, TRUE, 0);
    WinplatTestMouseButton(0, FALSE, 0);
}
