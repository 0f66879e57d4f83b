// Mouse and keyboard input: routing, capture, double clicks, non-client
// messages, key translation, key state, focus and activation.
#include "tests/user/user_fixture.h"

#include "platform/user/focus.h"
#include "win/system.h"

namespace {

using InputTest = UserTest;

// Injects a click of the physical button at (x, y) at `time`.
void Click(int x, int y, DWORD time, int button = 0)
{
    WinplatTestMouseMove(x, y, time);
    WinplatTestMouseButton(button, TRUE, time);
    WinplatTestMouseButton(button, FALSE, time);
}

std::vector<UINT> ButtonMessagesOf(const MessageLog& log, HWND hwnd)
{
    return log.For(hwnd, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN,
                          WM_RBUTTONUP, WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK, WM_NCLBUTTONUP});
}

TEST_F(InputTest, MouseMessagesGoToTheWindowUnderTheCursorInClientCoordinates)
{
    HWND frame = MakeTopLevel(100, 100, 200, 200);
    HWND child = MakeChild(frame, 50, 50, 40, 40);
    WinplatTestRunUntilIdle();
    log.Clear();
    WinplatTestKey(VK_SHIFT, TRUE, 0);
    WinplatTestMouseMove(160, 165, 0);
    WinplatTestMouseButton(0, TRUE, 0);
    WinplatTestRunUntilIdle();
    const LoggedMessage* down = log.Last(child, WM_LBUTTONDOWN);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(LOWORD(down->lParam), 10);
    EXPECT_EQ(HIWORD(down->lParam), 15);
    EXPECT_EQ(down->wParam, MK_LBUTTON | MK_SHIFT);
    // The cursor shape was asked for, with the hit code and the mouse message.
    const LoggedMessage* cursor = log.Last(child, WM_SETCURSOR);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(LOWORD(cursor->lParam), HTCLIENT);
    EXPECT_EQ(HIWORD(cursor->lParam), WM_LBUTTONDOWN);
    EXPECT_EQ(LOWORD(GetMessagePos()), 160);
    EXPECT_TRUE(GetKeyState(VK_LBUTTON) & 0x8000);
    // The parent hears of the press in its child, in its own coordinates.
    const LoggedMessage* notify = log.Last(frame, WM_PARENTNOTIFY);
    ASSERT_NE(notify, nullptr);
    EXPECT_EQ(notify->wParam, WM_LBUTTONDOWN);
    EXPECT_EQ(LOWORD(notify->lParam), 60);
    EXPECT_EQ(HIWORD(notify->lParam), 65);
}

TEST_F(InputTest, CaptureTakesTheMouseWhereverItGoes)
{
    HWND a = MakeTopLevel(0, 0, 100, 100);
    HWND b = MakeTopLevel(200, 0, 100, 100);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(SetCapture(a), 0);
    EXPECT_EQ(GetCapture(), a);
    log.Clear();
    WinplatTestMouseMove(250, 500, 0);
    WinplatTestMouseButton(0, TRUE, 0);
    WinplatTestMouseButton(0, FALSE, 0);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(log.Count(b, WM_LBUTTONDOWN), 0);
    const LoggedMessage* up = log.Last(a, WM_LBUTTONUP);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(static_cast<int16_t>(LOWORD(up->lParam)), 250);
    EXPECT_EQ(static_cast<int16_t>(HIWORD(up->lParam)), 500);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), 0);
    Click(250, 50, 0);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(log.Count(b, WM_LBUTTONDOWN), 1);
    // A window that dies gives the capture up.
    SetCapture(b);
    DestroyWindow(b);
    EXPECT_EQ(GetCapture(), 0);
}

TEST_F(InputTest, DoubleClicksNeedTheClassStyleTheTimeAndTheDistance)
{
    RegisterLoggedClass("Clicks", CS_DBLCLKS);
    HWND clicks = CreateWindow("Clicks", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0,
                               kInstance, nullptr);
    HWND plain = MakeTopLevel(200, 0, 100, 100);
    WinplatTestRunUntilIdle();
    UINT interval = GetDoubleClickTime();
    DWORD t = GetTickCount();
    int half = GetSystemMetrics(SM_CXDOUBLECLK) / 2;

    struct Case {
        HWND window;
        int x0, x1;
        DWORD gap;
        bool doubled;
    };
    const Case cases[] = {
        {clicks, 50, 50 + half, DWORD(interval) - 1, true},
        {clicks, 50, 50 + half + 1, 10, false},  // too far
        {clicks, 50, 50, interval, false},       // too late
        {plain, 250, 250, 10, false},            // the class does not ask for them
    };
    for (const Case& c : cases) {
        log.Clear();
        t += 10 * interval;  // well apart from the case before
        Click(c.x0, 50, t);
        Click(c.x1, 50, t + c.gap);
        WinplatTestRunUntilIdle();
        std::vector<UINT> expected = {WM_LBUTTONDOWN, WM_LBUTTONUP,
                                      c.doubled ? UINT(WM_LBUTTONDBLCLK) : UINT(WM_LBUTTONDOWN),
                                      WM_LBUTTONUP};
        EXPECT_EQ(ButtonMessagesOf(log, c.window), expected) << c.x1 << " " << c.gap;
    }

    // A third click after a double click starts again.
    log.Clear();
    t += 10 * interval;
    Click(50, 50, t);
    Click(50, 50, t + 10);
    Click(50, 50, t + 20);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(log.Count(clicks, WM_LBUTTONDBLCLK), 1);
    EXPECT_EQ(log.Count(clicks, WM_LBUTTONDOWN), 2);
}

TEST_F(InputTest, NonClientClicksAreHitTestedAndDoubleClickWithoutTheClassStyle)
{
    HWND frame = MakeTopLevel(100, 100, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    WinplatTestRunUntilIdle();
    RECT window;
    GetWindowRect(frame, &window);
    int captionY = window.top + 10;
    int x = (window.left + window.right) / 2;
    EXPECT_EQ(SendMessage(frame, WM_NCHITTEST, 0, MAKELPARAM(x, captionY)), HTCAPTION);
    EXPECT_EQ(SendMessage(frame, WM_NCHITTEST, 0, MAKELPARAM(window.left + 1, window.top + 80)),
              HTLEFT);
    EXPECT_EQ(SendMessage(frame, WM_NCHITTEST, 0, MAKELPARAM(window.right - 2, window.bottom - 2)),
              HTBOTTOMRIGHT);
    EXPECT_EQ(SendMessage(frame, WM_NCHITTEST, 0, MAKELPARAM(window.left + 10, captionY)),
              HTSYSMENU);
    EXPECT_EQ(SendMessage(frame, WM_NCHITTEST, 0, MAKELPARAM(window.right - 10, captionY)),
              HTMAXBUTTON);
    EXPECT_EQ(SendMessage(frame, WM_NCHITTEST, 0, MAKELPARAM(x, window.top + 100)), HTCLIENT);

    // Handle the press ourselves so that no move loop starts.
    log.handler = [](HWND, UINT message, WPARAM, LPARAM, LRESULT*) {
        return message == WM_NCLBUTTONDOWN || message == WM_NCLBUTTONDBLCLK;
    };
    log.Clear();
    DWORD t = GetTickCount() + 10;
    Click(x, captionY, t);
    Click(x, captionY, t + 50);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(ButtonMessagesOf(log, frame),
              (std::vector<UINT>{WM_NCLBUTTONDOWN, WM_NCLBUTTONUP, WM_NCLBUTTONDBLCLK,
                                 WM_NCLBUTTONUP}));
    const LoggedMessage* down = log.Last(frame, WM_NCLBUTTONDOWN);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->wParam, HTCAPTION);
    EXPECT_EQ(LOWORD(down->lParam), x);  // screen coordinates

    // DefWindowProc's double click on the caption maximises.
    log.handler = nullptr;
    SendMessage(frame, WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(x, captionY));
    EXPECT_TRUE(IsZoomed(frame));
}

TEST_F(InputTest, SwappedButtonsSwapMessagesButNotTheAsyncState)
{
    HWND hwnd = MakeTopLevel(0, 0, 100, 100);
    WinplatTestRunUntilIdle();
    EXPECT_FALSE(SwapMouseButton(TRUE));
    EXPECT_EQ(GetSystemMetrics(SM_SWAPBUTTON), 1);
    log.Clear();
    WinplatTestMouseMove(10, 10, 0);
    WinplatTestMouseButton(0, TRUE, 0);
    EXPECT_TRUE(GetAsyncKeyState(VK_LBUTTON) & 0x8000);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(log.Count(hwnd, WM_RBUTTONDOWN), 1);
    EXPECT_TRUE(GetKeyState(VK_RBUTTON) & 0x8000);
    WinplatTestMouseButton(0, FALSE, 0);
    WinplatTestRunUntilIdle();
    EXPECT_TRUE(SwapMouseButton(FALSE));
}

TEST_F(InputTest, AsyncKeyStateReportsPressesSinceTheLastCall)
{
    GetAsyncKeyState(VK_LBUTTON);
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);
    WinplatTestMouseButton(0, TRUE, 0);
    WinplatTestMouseButton(0, FALSE, 0);
    // Released again, but pressed since the last call.
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON) & 0xFFFF, 0x0001);
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);
    WinplatTestMouseButton(0, TRUE, 0);
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON) & 0xFFFF, 0x8001);
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON) & 0xFFFF, 0x8000);
    WinplatTestMouseButton(0, FALSE, 0);
    POINT cursor;
    SetCursorPos(33, 44);
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 33);
    EXPECT_EQ(cursor.y, 44);
}

TEST_F(InputTest, KeysTranslateToCharactersAndCapsLockToggles)
{
    HWND hwnd = MakeTopLevel(0, 0, 100, 100);
    SetFocus(hwnd);
    WinplatTestRunUntilIdle();
    auto type = [&](BYTE key) {
        WinplatTestKey(key, TRUE, 0);
        WinplatTestKey(key, FALSE, 0);
    };
    log.Clear();
    type('A');
    WinplatTestKey(VK_SHIFT, TRUE, 0);
    type('A');
    type('1');
    type(VK_OEM_PERIOD);
    WinplatTestKey(VK_SHIFT, FALSE, 0);
    type(VK_CAPITAL);
    type('B');
    type(VK_CAPITAL);
    type(VK_RETURN);
    WinplatTestKey(VK_CONTROL, TRUE, 0);
    type('C');
    WinplatTestKey(VK_CONTROL, FALSE, 0);
    type(VK_LEFT);  // no character
    WinplatTestRunUntilIdle();
    std::string typed;
    for (const LoggedMessage& entry : log.entries) {
        if (entry.hwnd == hwnd && entry.message == WM_CHAR)
            typed += static_cast<char>(entry.wParam);
    }
    EXPECT_EQ(typed, std::string("aA!>B\r\x03"));
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
    const LoggedMessage* keyUp = log.Last(hwnd, WM_KEYUP);
    ASSERT_NE(keyUp, nullptr);
    EXPECT_EQ(keyUp->wParam, VK_LEFT);
    EXPECT_TRUE(static_cast<DWORD>(keyUp->lParam) & 0xC0000000u);  // released, previously down
}

TEST_F(InputTest, AltAndF10MakeSystemKeys)
{
    HWND hwnd = MakeTopLevel(0, 0, 100, 100);
    SetFocus(hwnd);
    WinplatTestRunUntilIdle();
    log.handler = [](HWND, UINT message, WPARAM, LPARAM, LRESULT*) {
        return message == WM_SYSKEYDOWN || message == WM_SYSKEYUP || message == WM_SYSCHAR;
    };
    log.Clear();
    WinplatTestKey(VK_MENU, TRUE, 0);
    WinplatTestKey('F', TRUE, 0);
    WinplatTestKey('F', FALSE, 0);
    WinplatTestKey(VK_MENU, FALSE, 0);
    WinplatTestKey(VK_F10, TRUE, 0);
    WinplatTestKey(VK_F10, FALSE, 0);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(log.For(hwnd, {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR,
                             WM_CHAR}),
              (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP,
                                 WM_SYSKEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP}));
    const LoggedMessage* sysChar = log.Last(hwnd, WM_SYSCHAR);
    ASSERT_NE(sysChar, nullptr);
    EXPECT_EQ(sysChar->wParam, 'f');
    EXPECT_TRUE(static_cast<DWORD>(sysChar->lParam) & (1u << 29));
}

TEST_F(InputTest, ActivationAndFocusSendTheirMessagesInOrder)
{
    HWND a = MakeTopLevel(0, 0, 100, 100);
    HWND child = MakeChild(a, 0, 0, 50, 50);
    HWND b = MakeTopLevel(200, 0, 100, 100);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(GetFocus(), b);
    log.Clear();
    SetFocus(child);
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), child);
    using Step = std::pair<HWND, UINT>;
    std::vector<Step> expected = {
        {b, WM_NCACTIVATE}, {b, WM_ACTIVATE},    {a, WM_NCACTIVATE}, {a, WM_ACTIVATE},
        {b, WM_KILLFOCUS},  {a, WM_SETFOCUS},    {a, WM_KILLFOCUS},  {child, WM_SETFOCUS},
    };
    EXPECT_EQ(log.Sequence({WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS}), expected);
    const LoggedMessage* deactivate = log.Last(b, WM_NCACTIVATE);
    ASSERT_NE(deactivate, nullptr);
    EXPECT_EQ(deactivate->wParam, FALSE);
    EXPECT_EQ(LOWORD(deactivate->lParam), a);  // Win 3.1 names the window being activated
    EXPECT_EQ(GetTopWindow(0), a);

    // Hiding the active window activates another one.
    ShowWindow(a, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(GetFocus(), b);
}

TEST_F(InputTest, AClickActivatesAnInactiveWindowAndMayBeEaten)
{
    HWND a = MakeTopLevel(0, 0, 100, 100);
    HWND b = MakeTopLevel(200, 0, 100, 100);
    WinplatTestRunUntilIdle();
    ASSERT_EQ(GetActiveWindow(), b);
    log.handler = [&](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT* result) {
        if (hwnd == a && message == WM_MOUSEACTIVATE) {
            *result = MA_ACTIVATEANDEAT;
            return true;
        }
        return false;
    };
    log.Clear();
    Click(50, 50, 0);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(log.Count(a, WM_LBUTTONDOWN), 0);  // eaten
    EXPECT_EQ(log.Count(a, WM_LBUTTONUP), 1);
    const LoggedMessage* activate = log.Last(a, WM_ACTIVATE);
    ASSERT_NE(activate, nullptr);
    EXPECT_EQ(activate->wParam, WA_CLICKACTIVE);
    const LoggedMessage* mouseActivate = log.Last(a, WM_MOUSEACTIVATE);
    ASSERT_NE(mouseActivate, nullptr);
    EXPECT_EQ(mouseActivate->wParam, a);
    EXPECT_EQ(HIWORD(mouseActivate->lParam), WM_LBUTTONDOWN);
    // Once active, clicks arrive.
    Click(50, 50, GetTickCount() + 5000);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(log.Count(a, WM_LBUTTONDOWN), 1);
}

// Switching to another program and back, as the display reports it.
TEST_F(InputTest, LeavingAndReturningToTheProgramSendsActivateApp)
{
    HWND frame = MakeTopLevel(0, 0, 100, 100);
    WinplatTestRunUntilIdle();
    ASSERT_EQ(GetActiveWindow(), frame);
    log.Clear();
    UserApplicationDeactivated();
    EXPECT_EQ(GetActiveWindow(), 0);
    EXPECT_EQ(GetFocus(), 0);
    const LoggedMessage* leaving = log.Last(frame, WM_ACTIVATEAPP);
    ASSERT_NE(leaving, nullptr);
    EXPECT_EQ(leaving->wParam, FALSE);
    EXPECT_EQ(log.For(frame, {WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS}),
              (std::vector<UINT>{WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS}));
    log.Clear();
    UserApplicationActivated();
    EXPECT_EQ(GetActiveWindow(), frame);
    EXPECT_EQ(GetFocus(), frame);
    const LoggedMessage* returning = log.Last(frame, WM_ACTIVATEAPP);
    ASSERT_NE(returning, nullptr);
    EXPECT_EQ(returning->wParam, TRUE);
}

} // namespace
