// The mouse, button, key and invalidation queries against a document window
// whose view is its child with id 1.
#include <gtest/gtest.h>

#include "core/app_globals.h"
#include "core/input_state.h"
#include "render/mac_primitives_input.h"
#include "win/module.h"
#include "win/system.h"
#include "win/testing/clock.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

// Tests input queries that work in the coordinates of a document's view. The fixture creates a
// document window with a child of id 1 and records the document as the active one, from which the
// view is found. Queued messages and simulated mouse events then drive the queries, and the tests
// count what stays in the queue.
class ViewInputTest : public testing::Test {
protected:
    void SetUp() override
    {
        WinplatTestResetUser();
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.hInstance = GetModuleHandle(nullptr);
        wc.lpszClassName = "ViewInputTest";
        RegisterClass(&wc);
        document_ = CreateWindow("ViewInputTest", "", WS_POPUP | WS_VISIBLE, 100, 50, 300, 200, 0, 0,
                                 wc.hInstance, nullptr);
        view_ = CreateWindow("ViewInputTest", "", WS_CHILD | WS_VISIBLE, 20, 10, 200, 150, document_,
                             static_cast<HMENU>(1), wc.hInstance, nullptr);
        ASSERT_NE(view_, 0);
        saved_ = GetAppGlobalShort(kAppGlobalActiveDocWindow);
        SetAppGlobalShort(kAppGlobalActiveDocWindow, static_cast<int16_t>(document_));
        // Zero means no window of its own, so the mouse view falls back to the active view.
        SetMouseViewWindow(0);
        // Clears the messages and the update area left by creating the windows, so tests see only
        // what they cause themselves.
        WinplatTestRunUntilIdle();
        ValidateRect(view_, nullptr);
        InitMouseButtons();
    }
    void TearDown() override
    {
        // The global is put back first; destroying the document then takes its child view with it.
        SetAppGlobalShort(kAppGlobalActiveDocWindow, saved_);
        DestroyWindow(document_);
    }
    // Removes the messages it counts, so it also serves to empty the queue.
    int Pending(UINT first, UINT last)
    {
        int n = 0;
        MSG msg;
        while (PeekMessage(&msg, 0, first, last, PM_REMOVE))
            ++n;
        return n;
    }
    HWND document_ = 0, view_ = 0;
    int16_t saved_ = 0;
};

TEST_F(ViewInputTest, ActiveViewIsTheChildWithIdOne)
{
    EXPECT_EQ(ActiveViewWindow(), view_);
    EXPECT_EQ(MouseViewWindow(), view_);
    SetMouseViewWindow(document_);
    EXPECT_EQ(MouseViewWindow(), document_);
    SetMouseViewWindow(0);
}

TEST_F(ViewInputTest, InvalRectMarksTheViewDirtyAndInvalidatesItsArea)
{
    // Cleared first, so the flag can only have been set by the call under test.
    SetViewDirtyFlag(FALSE);
    RECT r = {5, 6, 25, 16};
    InvalRect(&r);
    EXPECT_TRUE(ViewDirtyFlag());
    RECT update;
    ASSERT_TRUE(GetUpdateRect(view_, &update, FALSE));
    EXPECT_EQ(update.left, 5);
    EXPECT_EQ(update.bottom, 16);
}

TEST_F(ViewInputTest, MouseInViewCoordinates)
{
    WinplatTestMouseMove(150, 90, 0);
    POINT p;
    GetMouse(&p);
    POINT origin = {0, 0};
    // The view's origin is asked for rather than assumed, so the expected point follows from where
    // the view really lies.
    ClientToScreen(view_, &origin);
    EXPECT_EQ(p.x, 150 - origin.x);
    EXPECT_EQ(p.y, 90 - origin.y);
    ViewClientToScreen(&p);
    EXPECT_EQ(p.x, 150);
    EXPECT_EQ(p.y, 90);
}

TEST_F(ViewInputTest, ButtonTakesOneSystemKeyAndKeysStayQueued)
{
    PostMessage(view_, WM_SYSKEYDOWN, VK_MENU, 0);
    PostMessage(view_, WM_SYSKEYUP, VK_MENU, 0);
    // Of the two queued system keys one is taken, and with no mouse button down the answer is 0.
    EXPECT_EQ(Button(), 0);
    EXPECT_EQ(Pending(WM_SYSKEYDOWN, WM_SYSKEYUP), 1);

    EXPECT_EQ(IsKeyPending(0), 0);
    PostMessage(view_, WM_CHAR, 'a', 0);
    // With 1 as argument the waiting character isn't reported. With 0 it is, twice in a row,
    // because the query looks without removing.
    EXPECT_EQ(IsKeyPending(1), 0);
    EXPECT_EQ(IsKeyPending(0), 1);
    EXPECT_EQ(IsKeyPending(0), 1);
    EXPECT_EQ(Pending(WM_CHAR, WM_CHAR), 1);

    WinplatTestMouseMove(150, 90, 0);
    WinplatTestMouseButton(0, TRUE, 0);
    EXPECT_EQ(Button(), 1);
    WinplatTestMouseButton(0, FALSE, 0);
    // Drops the leftover mouse messages so they don't reach another test.
    Pending(0, 0xFFFF);
}

TEST(DelayTest, WaitsSixteenMillisecondsATick)
{
    // The wait is measured in real time, two ticks of 16 milliseconds making 32. The differences
    // are unsigned, so they stay right even if the tick counter wraps.
    WinplatUseRealClock();
    DWORD start = GetTickCount();
    int32_t final = 0;
    Delay(2, &final);
    EXPECT_GE(static_cast<DWORD>(final) - start, 32u);
    EXPECT_GE(GetTickCount() - start, 32u);
    // A negative count must return rather than wait for a huge unsigned time, and the output
    // pointer may be null.
    Delay(-5, &final);
    Delay(0, nullptr);
}

} // namespace
