// The message queue: order and filters, sending, timers, hooks.
#include "tests/user/user_fixture.h"

#include "win/system.h"

namespace {

using MessageTest = UserTest;

TEST_F(MessageTest, PeekMessageFiltersByWindowAndRangeAndCanLeaveMessagesQueued)
{
    HWND a = MakeTopLevel(0, 0, 10, 10, WS_POPUP);
    HWND b = MakeTopLevel(0, 0, 10, 10, WS_POPUP);
    PostMessage(a, WM_USER + 1, 1, 0);
    PostMessage(b, WM_USER + 2, 2, 0);
    PostMessage(a, WM_USER + 3, 3, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, b, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 2u);
    ASSERT_TRUE(PeekMessage(&msg, 0, WM_USER + 3, WM_USER + 3, PM_REMOVE | PM_NOYIELD));
    EXPECT_EQ(msg.wParam, 3);
    EXPECT_FALSE(PeekMessage(&msg, a, WM_USER + 2, WM_USER + 2, PM_REMOVE));
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, WM_USER + 1u);
    EXPECT_EQ(msg.time, 100000u);
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, WM_USER + 2u);
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));

    PostQuitMessage(3);
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3);
}

TEST_F(MessageTest, PaintMessagesComeWhenNothingElseIsQueuedAndThroughFilters)
{
    HWND hwnd = MakeTopLevel(0, 0, 50, 50);
    WinplatTestRunUntilIdle();
    InvalidateRect(hwnd, nullptr, TRUE);
    PostMessage(hwnd, WM_USER, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 0u);
    // Taking WM_PAINT does not validate: it stays until the window paints.
    ASSERT_TRUE(PeekMessage(&msg, hwnd, WM_PAINT, WM_PAINT, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
    ASSERT_TRUE(PeekMessage(&msg, hwnd, WM_PAINT, WM_PAINT, PM_REMOVE));
    DispatchMessage(&msg);
    EXPECT_FALSE(PeekMessage(&msg, hwnd, WM_PAINT, WM_PAINT, PM_REMOVE));
}

TEST_F(MessageTest, SendMessageIsReentrant)
{
    HWND hwnd = MakeTopLevel(0, 0, 10, 10);
    int depth = 0;
    int deepest = 0;
    log.handler = [&](HWND self, UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
        if (message != WM_USER)
            return false;
        ++depth;
        deepest = std::max(deepest, depth);
        *result = wParam == 0 ? 1 : wParam + SendMessage(self, WM_USER, wParam - 1, 0);
        --depth;
        return true;
    };
    EXPECT_EQ(SendMessage(hwnd, WM_USER, 5, 0), 5 + 4 + 3 + 2 + 1 + 1);
    EXPECT_EQ(deepest, 6);

    // A window destroyed inside a send answers nothing afterwards.
    log.handler = [&](HWND self, UINT message, WPARAM, LPARAM, LRESULT* result) {
        if (message != WM_USER + 1)
            return false;
        DestroyWindow(self);
        *result = SendMessage(self, WM_USER, 0, 0) + 7;
        return true;
    };
    EXPECT_EQ(SendMessage(hwnd, WM_USER + 1, 0, 0), 7);
    EXPECT_FALSE(IsWindow(hwnd));
}

int timerProcCalls = 0;
void CountingTimerProc(HWND, UINT message, UINT, DWORD)
{
    if (message == WM_TIMER)
        ++timerProcCalls;
}

TEST_F(MessageTest, TimersFireFromTheQueueWithOrWithoutAProcedure)
{
    HWND hwnd = MakeTopLevel(0, 0, 10, 10);
    WinplatTestRunUntilIdle();
    EXPECT_NE(SetTimer(hwnd, 5, 100, nullptr), 0);
    timerProcCalls = 0;
    UINT windowless = SetTimer(0, 0, 250, CountingTimerProc);
    EXPECT_NE(windowless, 0);

    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, 0, WM_TIMER, WM_TIMER, PM_REMOVE));
    WinplatAdvanceTestClock(100);
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(msg.hwnd, hwnd);
    EXPECT_EQ(msg.wParam, 5);
    // One message however late it is taken.
    EXPECT_FALSE(PeekMessage(&msg, hwnd, WM_TIMER, WM_TIMER, PM_REMOVE));

    // GetMessage waits for the next timer: the stopped clock jumps to it.
    DWORD before = GetTickCount();
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.wParam, 5);
    EXPECT_EQ(GetTickCount() - before, 100u);
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.hwnd, 0);
    EXPECT_EQ(msg.wParam, windowless);
    DispatchMessage(&msg);
    EXPECT_EQ(timerProcCalls, 1);

    EXPECT_TRUE(KillTimer(hwnd, 5));
    EXPECT_FALSE(KillTimer(hwnd, 5));
    EXPECT_TRUE(KillTimer(0, windowless));
    WinplatAdvanceTestClock(1000);
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
}

// A modal loop of the program's own (a drag loop, a dialog) takes messages
// with GetMessage: the frame's timers keep firing inside it.
TEST_F(MessageTest, TimersFireInsideAModalLoop)
{
    HWND frame = MakeTopLevel(0, 0, 100, 100);
    WinplatTestRunUntilIdle();
    SetTimer(frame, 1, 100, nullptr);
    int ticksInLoop = 0;
    bool inLoop = false;
    log.handler = [&](HWND self, UINT message, WPARAM, LPARAM, LRESULT*) {
        if (message == WM_TIMER && inLoop && ++ticksInLoop == 3)
            PostMessage(self, WM_USER + 9, 0, 0);
        if (message != WM_USER)
            return false;
        inLoop = true;
        MSG msg;
        while (GetMessage(&msg, 0, 0, 0) && msg.message != WM_USER + 9) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        inLoop = false;
        return true;
    };
    SendMessage(frame, WM_USER, 0, 0);
    EXPECT_EQ(ticksInLoop, 3);

    // The system's own modal loops do the same: the move loop of the caption.
    ticksInLoop = 0;
    inLoop = true;
    log.handler = [&](HWND, UINT message, WPARAM, LPARAM, LRESULT*) {
        if (message == WM_TIMER && ++ticksInLoop == 2)
            WinplatTestKey(VK_ESCAPE, TRUE, 0);
        return false;
    };
    SendMessage(frame, WM_SYSCOMMAND, SC_MOVE, 0);
    EXPECT_EQ(ticksInLoop, 2);
    KillTimer(frame, 1);
}

HHOOK filterHook = 0;
LRESULT RewritingFilter(int code, WPARAM wParam, LPARAM lParam)
{
    auto* msg = reinterpret_cast<MSG*>(lParam);
    // Turn a right-button press into a left one, moved 3 pixels right.
    if (code == MSGF_DIALOGBOX && msg->message == WM_RBUTTONDOWN) {
        msg->message = WM_LBUTTONDOWN;
        msg->wParam = MK_LBUTTON;
        msg->lParam = MAKELPARAM(LOWORD(msg->lParam) + 3, HIWORD(msg->lParam));
    }
    return CallNextHookEx(filterHook, code, wParam, lParam);
}

HHOOK oldStyleHook = 0;
int oldStyleCalls = 0;
LRESULT OldStyleFilter(int code, WPARAM wParam, LPARAM lParam)
{
    ++oldStyleCalls;
    return DefHookProc(code, wParam, lParam, &oldStyleHook);
}

HHOOK eatingHook = 0;
LRESULT EatingFilter(int code, WPARAM wParam, LPARAM lParam)
{
    auto* msg = reinterpret_cast<MSG*>(lParam);
    if (code == MSGF_DIALOGBOX && msg->message == WM_KEYDOWN && msg->wParam == VK_F1)
        return TRUE;
    return CallNextHookEx(eatingHook, code, wParam, lParam);
}

TEST_F(MessageTest, AFilterHookRewritesTheMessageTheModalLoopUses)
{
    HWND hwnd = MakeTopLevel(0, 0, 100, 100);
    WinplatTestRunUntilIdle();
    filterHook = SetWindowsHookEx(WH_MSGFILTER, RewritingFilter, kInstance, 0);
    ASSERT_NE(filterHook, 0u);
    oldStyleHook = SetWindowsHook(WH_MSGFILTER, OldStyleFilter);
    ASSERT_NE(oldStyleHook, 0u);
    eatingHook = SetWindowsHookEx(WH_MSGFILTER, EatingFilter, kInstance, 0);
    oldStyleCalls = 0;

    MSG msg{};
    msg.hwnd = hwnd;
    msg.message = WM_RBUTTONDOWN;
    msg.wParam = MK_RBUTTON;
    msg.lParam = MAKELPARAM(10, 20);
    EXPECT_FALSE(CallMsgFilter(&msg, MSGF_DIALOGBOX));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(LOWORD(msg.lParam), 13);
    EXPECT_EQ(oldStyleCalls, 1);  // the newest hook runs first and passes it on

    msg.message = WM_KEYDOWN;
    msg.wParam = VK_F1;
    EXPECT_TRUE(CallMsgFilter(&msg, MSGF_DIALOGBOX));
    EXPECT_EQ(oldStyleCalls, 1);  // taken before it got there

    EXPECT_TRUE(UnhookWindowsHookEx(eatingHook));
    EXPECT_TRUE(UnhookWindowsHook(WH_MSGFILTER, OldStyleFilter));
    EXPECT_TRUE(UnhookWindowsHookEx(filterHook));
    EXPECT_FALSE(UnhookWindowsHookEx(filterHook));
}

LRESULT GetMessageHook(int code, WPARAM wParam, LPARAM lParam)
{
    auto* msg = reinterpret_cast<MSG*>(lParam);
    if (msg->message == WM_USER + 1)
        msg->wParam = 77;
    return CallNextHookEx(0, code, wParam, lParam);
}

int keyboardHookCalls = 0;
LRESULT KeyboardHook(int, WPARAM wParam, LPARAM)
{
    ++keyboardHookCalls;
    return wParam == 'Q';  // swallow Q
}

UINT lastSentMessage = 0;
LRESULT CallWndProcHook(int, WPARAM, LPARAM lParam)
{
    lastSentMessage = reinterpret_cast<CWPSTRUCT*>(lParam)->message;
    return 0;
}

TEST_F(MessageTest, GetMessageKeyboardAndCallWndProcHooksSeeWhatTheyShould)
{
    HWND hwnd = MakeTopLevel(0, 0, 100, 100);
    SetFocus(hwnd);
    WinplatTestRunUntilIdle();
    HHOOK get = SetWindowsHookEx(WH_GETMESSAGE, GetMessageHook, kInstance, 0);
    HHOOK keys = SetWindowsHookEx(WH_KEYBOARD, KeyboardHook, kInstance, 0);
    HHOOK sends = SetWindowsHookEx(WH_CALLWNDPROC, CallWndProcHook, kInstance, 0);
    EXPECT_EQ(SetWindowsHookEx(WH_JOURNALRECORD, GetMessageHook, kInstance, 0), 0u);

    PostMessage(hwnd, WM_USER + 1, 1, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 77);

    keyboardHookCalls = 0;
    WinplatTestKey('Q', TRUE, 0);
    WinplatTestKey('W', TRUE, 0);
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(msg.wParam, 'W');
    EXPECT_EQ(keyboardHookCalls, 2);

    SendMessage(hwnd, WM_USER + 4, 0, 0);
    EXPECT_EQ(lastSentMessage, WM_USER + 4u);
    UnhookWindowsHookEx(get);
    UnhookWindowsHookEx(keys);
    UnhookWindowsHookEx(sends);
}

} // namespace
