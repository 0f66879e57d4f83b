// The view: key codes, help keys, the state swap for painting another
// document, deferred painting, and a look at the screen.
#include <cstring>
#include <string>

#include "tests/shell_document/shell_document_fixture.h"

#include "core/active_document.h"
#include "core/app_globals.h"
#include "core/memory.h"
#include "document/document_windows.h"
#include "print/page_grid.h"
#include "render/draw_hooks.h"
#include "shell/document/document_window.h"
#include "shell/document/view_window.h"
#include "win/profile.h"
#include "win/shellapi.h"
#include "win/testing/display.h"
#include "win/testing/shell.h"
#include "win/user.h"

namespace {

TEST(ViewKeys, NavigationKeysBecomeTheProgramsCodes)
{
    const struct {
        WPARAM key;
        int16_t code;
    } keys[] = {{VK_LEFT, 28}, {VK_RIGHT, 29}, {VK_UP, 30},   {VK_DOWN, 31}, {VK_DELETE, 127},
                {VK_HOME, 4},  {VK_END, 5},    {VK_PRIOR, 6}, {VK_NEXT, 7},  {VK_BACK, 0},
                {'A', 0},      {VK_F1, 0}};
    for (const auto& k : keys)
        EXPECT_EQ(ViewKeyCode(k.key), k.code) << "key " << k.key;
}

TEST_F(ShellDocumentTest, F1OpensHelpShiftF1AsksForContextHelp)
{
    HWND view = GetDlgItem(NewDocument(), kViewId);
    WriteProfileString("Mardel", "HelpFile", "drawing.hlp");
    WinplatHelpRequest requests[4];
    WinplatTestTakeHelpRequests(requests, 4);

    SendMessage(view, WM_KEYDOWN, VK_F1, 0);
    ASSERT_EQ(WinplatTestTakeHelpRequests(requests, 4), 1);
    EXPECT_EQ(requests[0].hwnd, frame);
    EXPECT_STREQ(requests[0].file, "drawing.hlp");
    EXPECT_EQ(requests[0].command, static_cast<UINT>(HELP_CONTEXT));
    EXPECT_EQ(requests[0].data, 1u);

    WinplatTestKey(VK_SHIFT, TRUE, 0);
    SendMessage(view, WM_KEYDOWN, VK_F1, 0);
    WinplatTestKey(VK_SHIFT, FALSE, 0);
    EXPECT_EQ(WinplatTestTakeHelpRequests(requests, 4), 0);
    EXPECT_EQ(ContextHelpMode(), 1);
    SendMessage(view, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(ContextHelpMode(), 0);
}

TEST_F(ShellDocumentTest, TheActiveStateIsCopiedAsideAndBack)
{
    NewDocument();
    TheDocumentState().toolNumber = 9;
    ActiveDocument().placePointer = &frame;
    Handle saved = SwapOutActiveState();
    ASSERT_NE(saved, 0);
    TheDocumentState().toolNumber = 3;
    ActiveDocument().placePointer = nullptr;
    EXPECT_EQ(SwapInActiveState(saved), 1);
    EXPECT_EQ(TheDocumentState().toolNumber, 9);
    EXPECT_EQ(ActiveDocument().placePointer, &frame);
    DisposeHandle(saved);
    EXPECT_EQ(SwapInActiveState(0), 1);
    EXPECT_EQ(TheDocumentState().toolNumber, 9);
}

TEST_F(ShellDocumentTest, PaintingAnotherDocumentsViewLeavesTheActiveOneActive)
{
    HWND first = NewDocument();
    HWND second = NewDocument();
    SetClientSize(second, 200, 150);
    TheDocumentState().toolNumber = 5;
    InvalidateRect(GetDlgItem(first, kViewId), nullptr, TRUE);
    UpdateWindow(GetDlgItem(first, kViewId));
    EXPECT_EQ(GetActiveDocWindow(), second);
    EXPECT_EQ(TheDocumentState().toolNumber, 5);
    RECT update;
    EXPECT_FALSE(GetUpdateRect(GetDlgItem(first, kViewId), &update, FALSE));
}

TEST_F(ShellDocumentTest, DeferredPaintingOnlyGrowsThePendingArea)
{
    HWND window = NewDocument();
    HWND view = GetDlgItem(window, kViewId);
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = kInstance;
    wc.lpszClassName = "OtherApp";
    RegisterClass(&wc);
    HWND other = CreateWindow("OtherApp", "", WS_OVERLAPPED | WS_VISIBLE, 600, 400, 30, 30, 0, 0, kInstance,
                              nullptr);
    SetActiveWindow(other);
    TheDocumentState().var136 = 1;
    RECT a{10, 10, 20, 20};
    RECT b{50, 40, 60, 45};
    InvalidateRect(view, &a, FALSE);
    UpdateWindow(view);
    InvalidateRect(view, &b, FALSE);
    UpdateWindow(view);
    RECT pending;
    GetPendingViewPaintRect(&pending);
    EXPECT_LE(pending.left, 10);
    EXPECT_LE(pending.top, 10);
    EXPECT_GE(pending.right, 60);
    EXPECT_GE(pending.bottom, 45);
    RECT update;
    EXPECT_FALSE(GetUpdateRect(view, &update, FALSE));

    // Once the frame is active again a paint draws and empties it.
    SetActiveWindow(frame);
    InvalidateRect(view, &a, FALSE);
    UpdateWindow(view);
    GetPendingViewPaintRect(&pending);
    EXPECT_TRUE(pending.right <= pending.left || pending.bottom <= pending.top);
}

// A print job's begin-paint hook paints nothing; what the view put off then
// is painted later, whether another paint comes first or the job's end asks.
TEST_F(ShellDocumentTest, AnAreaPutOffByTheBeginPaintHookIsPaintedLater)
{
    HWND view = GetDlgItem(NewDocument(), kViewId);
    DrawHookTable* hooks = LiveDrawHooks();
    ASSERT_NE(hooks, nullptr);
    HookBeginPaintProc drawing = hooks->beginPaint;
    for (bool anotherPaintFirst : {true, false}) {
        SCOPED_TRACE(anotherPaintFirst ? "another paint first" : "asked at the end");
        hooks->beginPaint = [](HWND, RECT*) -> int16_t { return 0; };
        RECT putOff{10, 10, 40, 30};
        InvalidateRect(view, &putOff, TRUE);
        UpdateWindow(view);
        hooks->beginPaint = drawing;
        RECT update;
        ASSERT_FALSE(GetUpdateRect(view, &update, FALSE));
        if (anotherPaintFirst) {
            RECT elsewhere{200, 150, 220, 160};
            InvalidateRect(view, &elsewhere, TRUE);
            UpdateWindow(view);
        } else {
            InvalidatePendingViewPaint();
        }
        ASSERT_TRUE(GetUpdateRect(view, &update, FALSE));
        EXPECT_LE(update.left, putOff.left);
        EXPECT_LE(update.top, putOff.top);
        EXPECT_GE(update.right, putOff.right);
        EXPECT_GE(update.bottom, putOff.bottom);
        UpdateWindow(view);
        EXPECT_FALSE(GetUpdateRect(view, &update, FALSE));
    }
}

// Two documents, the second, smaller than its view, in a window of its own
// over the first: saved as a picture beside the test program.
TEST_F(ShellDocumentTest, ScreenShowsTheDocumentWindows)
{
    NewDocument(2, 2);
    HWND second = NewDocument(1, 1);
    SetClientSize(second, 320, 220);
    SetWindowText(second, "Drawing 2");
    TheDocumentState().pageLayoutFlags |= kPageCountsFromSize;
    LongRect small{0, 0, 60 << 16, 80 << 16};
    SetDocumentSize(&small);
    WinplatTestRunUntilIdle();
    std::string path = std::string(MARDEL_FIXTURE_BUILD_DIR) + "/../shell_document_screen.png";
    EXPECT_TRUE(WinplatTestSaveScreen(path.c_str()));
    RECT view;
    GetWindowRect(GetDlgItem(second, kViewId), &view);
    EXPECT_EQ(WinplatTestScreenPixel(view.left + 20, view.top + 20), RGB(255, 255, 255));
}

} // namespace
