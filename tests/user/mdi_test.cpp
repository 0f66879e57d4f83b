// MDI: creating children through the client, activation order and its
// messages, maximise and restore, the Window menu list, the arrangements.
#include "tests/user/user_fixture.h"

#include <functional>
#include <string>

#include "win/user_controls.h"

namespace {

constexpr UINT kFirstChild = 0x2000;

class MdiTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        RegisterLoggedClass("Doc");
        log.handler = [this](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
            if (client && hwnd == frame) {
                if (frameHook && frameHook(message, wParam, lParam, result))
                    return true;
                *result = DefFrameProc(hwnd, client, message, wParam, lParam);
                return true;
            }
            if (client && GetParent(hwnd) == client) {
                if (message == WM_MOUSEACTIVATE && childMouseActivate >= 0) {
                    *result = childMouseActivate;
                    return true;
                }
                *result = DefMDIChildProc(hwnd, message, wParam, lParam);
                return true;
            }
            return false;
        };
        frame = MakeTopLevel(0, 0, 640, 480, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        menu = CreateMenu();
        windowMenu = CreatePopupMenu();
        AppendMenu(windowMenu, MF_STRING, 100, "&Cascade");
        AppendMenu(menu, MF_POPUP, windowMenu, "&Window");
        SetMenu(frame, menu);
        CLIENTCREATESTRUCT ccs{windowMenu, kFirstChild};
        client = CreateWindow("MDIClient", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                              600, 400, frame, static_cast<HMENU>(3244), kInstance, &ccs);
        ASSERT_NE(client, 0);
        SetActiveWindow(frame);
    }

    HWND NewChild(const char* title, DWORD style = 0)
    {
        MDICREATESTRUCT mcs{"Doc", title, kInstance, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, style, 0};
        return static_cast<HWND>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    }

    HWND NewChildAt(const char* title, int16_t x, int16_t y, int16_t width, int16_t height)
    {
        MDICREATESTRUCT mcs{"Doc", title, kInstance, x, y, width, height, 0, 0};
        return static_cast<HWND>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    }

    // Presses and releases the left button at the middle of `hwnd`'s client area.
    void ClickClientOf(HWND hwnd, DWORD time)
    {
        RECT area;
        GetClientRect(hwnd, &area);
        POINT at{static_cast<int16_t>(area.right / 2), static_cast<int16_t>(area.bottom / 2)};
        ClientToScreen(hwnd, &at);
        WinplatTestMouseMove(at.x, at.y, time);
        WinplatTestMouseButton(0, TRUE, time);
        WinplatTestMouseButton(0, FALSE, time);
        WinplatTestRunUntilIdle();
    }

    bool Checked(UINT id) { return (GetMenuState(windowMenu, id, MF_BYCOMMAND) & MF_CHECKED) != 0; }

    HWND Active() { return LOWORD(SendMessage(client, WM_MDIGETACTIVE, 0, 0)); }
    bool ActiveMaximized() { return HIWORD(SendMessage(client, WM_MDIGETACTIVE, 0, 0)) != 0; }

    std::vector<std::string> WindowMenuTexts()
    {
        std::vector<std::string> texts;
        for (int i = 0; i < GetMenuItemCount(windowMenu); ++i) {
            char text[64] = {};
            GetMenuString(windowMenu, i, text, sizeof text, MF_BYPOSITION);
            texts.push_back(text);
        }
        return texts;
    }

    std::function<bool(UINT, WPARAM, LPARAM, LRESULT*)> frameHook;  // answers first for the frame
    LRESULT childMouseActivate = -1;  // a child's own WM_MOUSEACTIVATE answer, -1: default
    HWND frame = 0;
    HWND client = 0;
    HMENU menu = 0;
    HMENU windowMenu = 0;
};

TEST_F(MdiTest, CreateMakesActiveChildWithCreateParamsAndMenuId)
{
    MDICREATESTRUCT mcs{"Doc", "One", kInstance, 10, 20, 200, 150, 0, 1234};
    log.Clear();
    HWND child = static_cast<HWND>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    ASSERT_NE(child, 0);
    EXPECT_EQ(GetParent(child), client);
    EXPECT_EQ(GetWindowWord(child, GWW_ID), kFirstChild);
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_TRUE(GetWindowLong(child, GWL_STYLE) & WS_CAPTION);
    RECT rect;
    GetWindowRect(child, &rect);
    POINT origin{0, 0};
    ClientToScreen(client, &origin);
    EXPECT_EQ(rect.left - origin.x, 10);
    EXPECT_EQ(rect.top - origin.y, 20);
    EXPECT_EQ(rect.right - rect.left, 200);
    const LoggedMessage* create = log.Last(child, WM_CREATE);
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(log.Last(child, WM_MDIACTIVATE)->wParam, TRUE);
    EXPECT_EQ(Active(), child);
    EXPECT_FALSE(ActiveMaximized());
    EXPECT_EQ(GetFocus(), child);
    EXPECT_EQ(SendMessage(client, WM_MDICREATE, 0, 0), 0);
    MDICREATESTRUCT bad{"NoSuchClass", "x", kInstance, 0, 0, 10, 10, 0, 0};
    EXPECT_EQ(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&bad)), 0);
    EXPECT_EQ(Active(), child);
}

TEST_F(MdiTest, ActivationSendsDeactivateThenActivateWithWin16Packing)
{
    HWND one = NewChild("One");
    HWND two = NewChild("Two");
    ASSERT_EQ(Active(), two);
    log.Clear();
    SendMessage(client, WM_MDIACTIVATE, one, 0);
    EXPECT_EQ(Active(), one);
    auto sequence = log.Sequence({WM_MDIACTIVATE});
    ASSERT_EQ(sequence.size(), 2u);
    EXPECT_EQ(sequence[0].first, two);
    EXPECT_EQ(sequence[1].first, one);
    const LoggedMessage* off = log.Last(two, WM_MDIACTIVATE);
    const LoggedMessage* on = log.Last(one, WM_MDIACTIVATE);
    EXPECT_EQ(off->wParam, FALSE);
    EXPECT_EQ(on->wParam, TRUE);
    for (const LoggedMessage* m : {off, on}) {
        EXPECT_EQ(LOWORD(m->lParam), one);
        EXPECT_EQ(HIWORD(m->lParam), two);
    }
    EXPECT_EQ(GetWindow(client, GW_CHILD), one);  // brought to the top
    log.Clear();
    SendMessage(client, WM_MDIACTIVATE, one, 0);  // already active: nothing
    EXPECT_EQ(log.Count(one, WM_MDIACTIVATE), 0);
}

TEST_F(MdiTest, ClickingAnInactiveChildMakesItTheActiveChild)
{
    HWND one = NewChildAt("One", 0, 0, 200, 150);
    HWND two = NewChildAt("Two", 250, 0, 200, 150);
    ASSERT_EQ(Active(), two);
    ASSERT_TRUE(Checked(kFirstChild + 1));
    log.Clear();
    ClickClientOf(one, 0);
    EXPECT_EQ(Active(), one);
    EXPECT_TRUE(Checked(kFirstChild));
    EXPECT_FALSE(Checked(kFirstChild + 1));
    // The frame answers for the child through the parent chain (the client
    // between them is not logged); then the child is told, the old one is
    // left and the new one activated; the click arrives.
    EXPECT_EQ(log.Sequence({WM_MOUSEACTIVATE, WM_CHILDACTIVATE, WM_MDIACTIVATE, WM_LBUTTONDOWN}),
              (std::vector<std::pair<HWND, UINT>>{{one, WM_MOUSEACTIVATE},
                                                   {frame, WM_MOUSEACTIVATE},
                                                   {one, WM_CHILDACTIVATE},
                                                   {two, WM_MDIACTIVATE},
                                                   {one, WM_MDIACTIVATE},
                                                   {one, WM_LBUTTONDOWN}}));
    EXPECT_EQ(log.Last(one, WM_MOUSEACTIVATE)->wParam, frame);
    EXPECT_EQ(HIWORD(log.Last(one, WM_MOUSEACTIVATE)->lParam), WM_LBUTTONDOWN);
    EXPECT_EQ(log.Last(one, WM_MDIACTIVATE)->lParam, MAKELPARAM(one, two));
    EXPECT_EQ(GetWindow(client, GW_CHILD), one);
    EXPECT_EQ(GetFocus(), one);

    // A click in the active child asks again but changes nothing.
    log.Clear();
    ClickClientOf(one, 5000);
    EXPECT_EQ(log.Count(one, WM_CHILDACTIVATE), 1);
    EXPECT_EQ(log.Count(one, WM_MDIACTIVATE), 0);
    EXPECT_EQ(log.Count(one, WM_LBUTTONDOWN), 1);
}

TEST_F(MdiTest, ClickInAControlOfAChildOrAnEatenClickStillActivatesTheChild)
{
    HWND one = NewChildAt("One", 0, 0, 200, 150);
    HWND two = NewChildAt("Two", 250, 0, 200, 150);
    HWND control = MakeChild(one, 10, 10, 60, 30, 7);
    log.Clear();
    ClickClientOf(control, 0);
    EXPECT_EQ(Active(), one);
    EXPECT_EQ(log.Count(control, WM_LBUTTONDOWN), 1);

    // A child that answers MA_ACTIVATEANDEAT is activated without the click.
    childMouseActivate = MA_ACTIVATEANDEAT;
    log.Clear();
    ClickClientOf(two, 5000);
    EXPECT_EQ(Active(), two);
    EXPECT_EQ(log.Count(two, WM_LBUTTONDOWN), 0);
    EXPECT_EQ(log.Count(two, WM_LBUTTONUP), 1);
    // MA_NOACTIVATE leaves the active child alone.
    childMouseActivate = MA_NOACTIVATE;
    ClickClientOf(one, 10000);
    EXPECT_EQ(Active(), two);
    EXPECT_EQ(log.Count(one, WM_LBUTTONDOWN), 1);
}

TEST_F(MdiTest, ClickInAChildOfAnInactiveFrameActivatesBoth)
{
    HWND one = NewChildAt("One", 0, 0, 200, 150);
    NewChildAt("Two", 250, 0, 200, 150);
    HWND other = MakeTopLevel(500, 400, 100, 60);
    SetActiveWindow(other);
    ASSERT_EQ(GetActiveWindow(), other);
    ClickClientOf(one, 0);
    EXPECT_EQ(GetActiveWindow(), frame);
    EXPECT_EQ(Active(), one);
    EXPECT_EQ(GetFocus(), one);
}

TEST_F(MdiTest, SetWindowPosActivatesAChildUnlessToldNotTo)
{
    HWND one = NewChildAt("One", 0, 0, 200, 150);
    HWND two = NewChildAt("Two", 250, 0, 200, 150);
    MoveWindow(one, 5, 5, 200, 150, TRUE);
    SetWindowPos(one, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(Active(), two);
    log.Clear();
    BringWindowToTop(one);
    EXPECT_EQ(Active(), one);
    EXPECT_EQ(log.Count(one, WM_CHILDACTIVATE), 1);
    SetWindowPos(two, 0, 260, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(Active(), two);
    EXPECT_TRUE(Checked(kFirstChild + 1));
}

TEST_F(MdiTest, NextWalksEveryChildAndDestroyActivatesTheNext)
{
    HWND one = NewChild("One");
    HWND two = NewChild("Two");
    HWND three = NewChild("Three");
    std::vector<HWND> seen;
    for (int i = 0; i < 3; ++i) {
        SendMessage(client, WM_MDINEXT, 0, 0);
        seen.push_back(Active());
    }
    EXPECT_EQ(seen, (std::vector<HWND>{two, one, three}));
    SendMessage(client, WM_MDINEXT, 0, 1);
    EXPECT_EQ(Active(), one);
    SendMessage(client, WM_MDIDESTROY, one, 0);
    EXPECT_FALSE(IsWindow(one));
    EXPECT_TRUE(Active() == two || Active() == three);
    SendMessage(client, WM_MDIDESTROY, two, 0);
    SendMessage(client, WM_MDIDESTROY, three, 0);
    EXPECT_EQ(Active(), 0);
    EXPECT_EQ(SendMessage(client, WM_MDIGETACTIVE, 0, 0), 0);
}

TEST_F(MdiTest, WindowMenuListsChildrenAndRenumbersThem)
{
    HWND one = NewChild("One");
    HWND two = NewChild("Two");
    EXPECT_EQ(WindowMenuTexts(), (std::vector<std::string>{"&Cascade", "", "&1 One", "&2 Two"}));
    EXPECT_EQ(GetMenuItemID(windowMenu, 3), kFirstChild + 1);
    EXPECT_TRUE(GetMenuState(windowMenu, kFirstChild + 1, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(windowMenu, kFirstChild, MF_BYCOMMAND) & MF_CHECKED);
    SetWindowText(one, "Renamed");
    EXPECT_EQ(WindowMenuTexts()[2], "&1 Renamed");
    // Choosing an entry activates that child.
    SendMessage(frame, WM_COMMAND, kFirstChild, 0);
    EXPECT_EQ(Active(), one);
    SendMessage(client, WM_MDIDESTROY, one, 0);
    EXPECT_EQ(WindowMenuTexts(), (std::vector<std::string>{"&Cascade", "", "&1 Two"}));
    EXPECT_EQ(GetWindowWord(two, GWW_ID), kFirstChild);
    SendMessage(client, WM_MDIDESTROY, two, 0);
    EXPECT_EQ(WindowMenuTexts(), (std::vector<std::string>{"&Cascade"}));
}

TEST_F(MdiTest, SetMenuMovesTheListToTheNewWindowMenu)
{
    NewChild("One");
    HMENU newBar = CreateMenu();
    HMENU newWindow = CreatePopupMenu();
    AppendMenu(newBar, MF_POPUP, newWindow, "&Window");
    LRESULT old = SendMessage(client, WM_MDISETMENU, FALSE, MAKELPARAM(newBar, newWindow));
    EXPECT_EQ(old, menu);
    EXPECT_EQ(GetMenu(frame), newBar);
    EXPECT_EQ(GetMenuItemCount(windowMenu), 1);
    EXPECT_EQ(GetMenuItemCount(newWindow), 2);
    EXPECT_EQ(GetMenuItemID(newWindow, 1), kFirstChild);
}

TEST_F(MdiTest, MaximizeFillsClientAndPassesToTheNextActiveChild)
{
    HWND one = NewChild("One");
    HWND two = NewChild("Two");
    SendMessage(client, WM_MDIMAXIMIZE, two, 0);
    EXPECT_TRUE(IsZoomed(two));
    EXPECT_TRUE(ActiveMaximized());
    RECT area;
    GetClientRect(two, &area);
    RECT clientArea;
    GetClientRect(client, &clientArea);
    EXPECT_EQ(area.right, clientArea.right);
    EXPECT_EQ(area.bottom, clientArea.bottom);
    SendMessage(client, WM_MDIACTIVATE, one, 0);
    EXPECT_TRUE(IsZoomed(one));
    EXPECT_FALSE(IsZoomed(two));
    EXPECT_TRUE(ActiveMaximized());
    HWND three = NewChild("Three");
    EXPECT_TRUE(IsZoomed(three));
    SendMessage(client, WM_MDIRESTORE, three, 0);
    EXPECT_FALSE(IsZoomed(three));
    EXPECT_FALSE(ActiveMaximized());
    // The child's own system commands go through the client.
    SendMessage(one, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_EQ(Active(), one);
    EXPECT_TRUE(ActiveMaximized());
    SendMessage(one, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsZoomed(one));
}

TEST_F(MdiTest, IconicChildrenAndArrangements)
{
    HWND one = NewChild("One");
    HWND two = NewChild("Two");
    HWND icon = NewChild("Icon", WS_MINIMIZE);
    EXPECT_TRUE(IsIconic(icon));
    EXPECT_EQ(Active(), two);
    SendMessage(client, WM_MDICASCADE, 0, 0);
    RECT a, b;
    GetWindowRect(one, &a);
    GetWindowRect(two, &b);
    int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    EXPECT_EQ(b.left - a.left, step);  // the active child is in front, stepped last
    EXPECT_EQ(b.top - a.top, step);
    SendMessage(client, WM_MDITILE, MDITILE_VERTICAL, 0);
    GetWindowRect(one, &a);
    GetWindowRect(two, &b);
    EXPECT_EQ(a.top, b.top);
    EXPECT_EQ(b.right - b.left, a.right - a.left);
    EXPECT_NE(a.left, b.left);
    SendMessage(client, WM_MDITILE, MDITILE_HORIZONTAL, 0);
    GetWindowRect(one, &a);
    GetWindowRect(two, &b);
    EXPECT_EQ(a.left, b.left);
    EXPECT_NE(a.top, b.top);
    RECT iconRect, clientRect;
    GetWindowRect(icon, &iconRect);
    GetWindowRect(client, &clientRect);
    EXPECT_LE(a.bottom, iconRect.top);  // tiling leaves the icon row free
    SetWindowPos(icon, 0, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessage(client, WM_MDIICONARRANGE, 0, 0);
    GetWindowRect(icon, &iconRect);
    EXPECT_GT(iconRect.top, clientRect.bottom - GetSystemMetrics(SM_CYICONSPACING) - 1);
}

// Runs the queued input through TranslateMDISysAccel as a message loop would;
// answers how many messages it translated.
static int PumpMdiKeys(HWND client)
{
    int translated = 0;
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (TranslateMDISysAccel(client, &msg)) {
            ++translated;
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return translated;
}

TEST_F(MdiTest, SysAccelCtrlF4ClosesAndCtrlF6MovesOn)
{
    HWND one = NewChild("One");
    HWND two = NewChild("Two");
    PumpMdiKeys(client);
    WinplatTestKey(VK_F6, TRUE, 0);
    WinplatTestKey(VK_F6, FALSE, 0);
    EXPECT_EQ(PumpMdiKeys(client), 0);  // Ctrl is up
    EXPECT_EQ(Active(), two);
    WinplatTestKey(VK_CONTROL, TRUE, 0);
    WinplatTestKey(VK_F6, TRUE, 0);
    WinplatTestKey(VK_F6, FALSE, 0);
    EXPECT_EQ(PumpMdiKeys(client), 1);
    EXPECT_EQ(Active(), one);
    WinplatTestKey(VK_F4, TRUE, 0);
    WinplatTestKey(VK_F4, FALSE, 0);
    WinplatTestKey(VK_CONTROL, FALSE, 0);
    EXPECT_EQ(PumpMdiKeys(client), 1);
    EXPECT_FALSE(IsWindow(one));
    EXPECT_EQ(Active(), two);
    MSG msg{client, WM_KEYDOWN, VK_F4, 0, 0, {0, 0}};
    EXPECT_FALSE(TranslateMDISysAccel(0, &msg));
    EXPECT_FALSE(TranslateMDISysAccel(client, nullptr));
}

TEST_F(MdiTest, MaximizedChildPutsItsBoxesInTheFrameBarAndItsNameInTheTitle)
{
    SetWindowText(frame, "Frame");
    HWND one = NewChild("One");
    HWND two = NewChild("Two");
    ASSERT_EQ(GetMenuItemCount(menu), 1);
    SendMessage(client, WM_MDIMAXIMIZE, two, 0);
    ASSERT_EQ(GetMenuItemCount(menu), 3);
    EXPECT_EQ(GetSubMenu(menu, 0), GetSystemMenu(two, FALSE));
    EXPECT_TRUE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_BITMAP);
    EXPECT_EQ(GetMenuItemID(menu, 2), SC_RESTORE);
    EXPECT_TRUE(GetMenuState(menu, 2, MF_BYPOSITION) & MF_BITMAP);
    EXPECT_EQ(GetSubMenu(menu, 1), windowMenu);
    auto title = [&] {
        char text[128] = {};
        GetWindowText(frame, text, sizeof text);
        return std::string(text);
    };
    EXPECT_EQ(title(), "Frame - [Two]");

    // The maximised state passes to the next active child, and so do the items.
    SendMessage(client, WM_MDIACTIVATE, one, 0);
    EXPECT_EQ(GetMenuItemCount(menu), 3);
    EXPECT_EQ(GetSubMenu(menu, 0), GetSystemMenu(one, FALSE));
    EXPECT_EQ(title(), "Frame - [One]");
    SetWindowText(one, "Renamed");
    EXPECT_EQ(title(), "Frame - [Renamed]");
    SetWindowText(frame, "App");
    EXPECT_EQ(title(), "App - [Renamed]");

    // The restore button's command, as the menu loop sends it to the frame.
    SendMessage(frame, WM_COMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsZoomed(one));
    EXPECT_EQ(GetMenuItemCount(menu), 1);
    EXPECT_EQ(GetSubMenu(menu, 0), windowMenu);
    EXPECT_EQ(title(), "App");

    // Destroying the last, maximised child takes the items away with it.
    SendMessage(client, WM_MDIDESTROY, two, 0);
    SendMessage(client, WM_MDIMAXIMIZE, one, 0);
    EXPECT_EQ(GetMenuItemCount(menu), 3);
    SendMessage(client, WM_MDIDESTROY, one, 0);
    EXPECT_EQ(GetMenuItemCount(menu), 1);
    EXPECT_EQ(title(), "App");
}

TEST_F(MdiTest, MaximizedChildBoxesAreDrawnAtTheEndsOfTheFrameBar)
{
    HWND child = NewChild("Doc");
    SendMessage(client, WM_MDIMAXIMIZE, child, 0);
    WinplatTestRunUntilIdle();
    RECT window;
    GetWindowRect(frame, &window);
    // Where the frame looks for the box: below the caption, inside the frame.
    int left = window.left + GetSystemMetrics(SM_CXFRAME);
    int top = window.top + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    int size = GetSystemMetrics(SM_CXSIZE);
    WinplatTestSaveScreen("mdi_maximized_bar.png");
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    COLORREF black = GetSysColor(COLOR_WINDOWFRAME);
    EXPECT_EQ(WinplatTestScreenPixel(left + 1, top + 2), face);
    EXPECT_EQ(WinplatTestScreenPixel(left + size / 2 - 1, top + size / 2), black);  // the bar
    EXPECT_EQ(WinplatTestScreenPixel(left + size - 1, top + 2), black);  // its right edge
    // The restore button: a separator, a face, the up triangle's tip.
    int right = window.right - GetSystemMetrics(SM_CXFRAME);
    EXPECT_EQ(WinplatTestScreenPixel(right - size, top + 2), black);
    EXPECT_EQ(WinplatTestScreenPixel(right - size + 3, top + 3), face);
    EXPECT_EQ(WinplatTestScreenPixel(right - size / 2, top + size / 2 - 5),
              GetSysColor(COLOR_BTNTEXT));
    // The Window item's text sits after the box, not under it.
    EXPECT_EQ(WinplatTestScreenPixel(left + size + 1, top + 2), GetSysColor(COLOR_MENU));
}

// Chooses Close in the system menu the first time the menu loop waits.
static BOOL PressCloseMnemonic()
{
    static int calls = 0;
    if (calls++ > 0)
        return FALSE;
    WinplatTestKey('C', TRUE, 0);
    WinplatTestKey('C', FALSE, 0);
    return TRUE;
}

TEST_F(MdiTest, SysAccelAltMinusOpensTheActiveChildsSystemMenu)
{
    HWND one = NewChild("One");
    HWND two = NewChild("Two");
    PumpMdiKeys(client);
    WinplatTestSetIdleProc(PressCloseMnemonic);
    log.Clear();
    WinplatTestKey(VK_MENU, TRUE, 0);
    WinplatTestKey(VK_OEM_MINUS, TRUE, 0);
    WinplatTestKey(VK_OEM_MINUS, FALSE, 0);
    WinplatTestKey(VK_MENU, FALSE, 0);
    EXPECT_GE(PumpMdiKeys(client), 1);
    WinplatTestSetIdleProc(nullptr);
    const LoggedMessage* init = log.Last(two, WM_INITMENUPOPUP);
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(init->lParam, MAKELPARAM(0, 1));
    EXPECT_FALSE(IsWindow(two));  // Close chose SC_CLOSE for the child
    EXPECT_EQ(Active(), one);
    EXPECT_EQ(log.Count(frame, WM_INITMENUPOPUP), 0);
}

TEST_F(MdiTest, PastNineChildrenMoreWindowsListsThemAllToChooseFrom)
{
    std::vector<HWND> children;
    for (int i = 1; i <= 11; ++i)
        children.push_back(NewChild(("C" + std::to_string(i)).c_str()));
    std::vector<std::string> texts = WindowMenuTexts();
    ASSERT_EQ(texts.size(), 12u);  // Cascade, the separator, nine children, More Windows
    EXPECT_EQ(texts[10], "&9 C9");
    EXPECT_EQ(texts[11], "&More Windows...");
    EXPECT_EQ(GetMenuItemID(windowMenu, 11), kFirstChild + 9);

    // The dialog lists every child, the active one selected; the test picks
    // the third and presses OK.
    int listed = 0;
    LRESULT preselected = -1;
    WPARAM press = IDOK;
    frameHook = [&](UINT message, WPARAM wParam, LPARAM lParam, LRESULT*) {
        if (message != WM_ENTERIDLE || wParam != MSGF_DIALOGBOX)
            return false;
        HWND dialog = LOWORD(lParam);
        listed = static_cast<int>(SendDlgItemMessage(dialog, 100, LB_GETCOUNT, 0, 0));
        preselected = SendDlgItemMessage(dialog, 100, LB_GETCURSEL, 0, 0);
        SendDlgItemMessage(dialog, 100, LB_SETCURSEL, 2, 0);
        PostMessage(dialog, WM_COMMAND, press, 0);
        return false;
    };
    SendMessage(frame, WM_COMMAND, kFirstChild + 9, 0);
    EXPECT_EQ(listed, 11);
    EXPECT_EQ(preselected, 10);
    EXPECT_EQ(Active(), children[2]);
    EXPECT_TRUE(Checked(kFirstChild + 2));

    press = IDCANCEL;
    SendMessage(frame, WM_COMMAND, kFirstChild + 9, 0);
    EXPECT_EQ(preselected, 2);
    EXPECT_EQ(Active(), children[2]);

    // Back to nine children, the entry goes.
    SendMessage(client, WM_MDIDESTROY, children[10], 0);
    SendMessage(client, WM_MDIDESTROY, children[9], 0);
    texts = WindowMenuTexts();
    ASSERT_EQ(texts.size(), 11u);
    EXPECT_EQ(texts[10], "&9 C9");
}

}  // namespace
