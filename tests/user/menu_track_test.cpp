// The menu loop: the messages a session sends in order, keyboard and mouse
// tracking of the menu bar, and when TrackPopupMenu is left.
#include "tests/user/user_fixture.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "win/gdi.h"
#include "win/gdi_font.h"
#include "win/user_controls.h"

namespace {

// Input the menu loop meets each time it waits: one step per wait.
std::vector<std::function<void()>> script;
size_t scriptStep = 0;

BOOL RunScript()
{
    if (scriptStep >= script.size())
        return FALSE;
    script[scriptStep++]();
    return TRUE;
}

class MenuTrackTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        script.clear();
        scriptStep = 0;
        WinplatTestSetIdleProc(RunScript);
    }
    void TearDown() override
    {
        WinplatTestSetIdleProc(nullptr);
        UserTest::TearDown();
    }
    static void Click(int button, int x, int y)
    {
        WinplatTestMouseMove(x, y, 0);
        WinplatTestMouseButton(button, TRUE, 0);
        WinplatTestMouseButton(button, FALSE, 0);
    }
    static void Press(BYTE key)
    {
        WinplatTestKey(key, TRUE, 0);
        WinplatTestKey(key, FALSE, 0);
    }
    // The height of a pop-up item: the system font's height and a margin.
    static int ItemHeight()
    {
        HDC dc = GetDC(0);
        HGDIOBJ previous = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        TEXTMETRIC metrics{};
        GetTextMetrics(dc, &metrics);
        SelectObject(dc, previous);
        ReleaseDC(0, dc);
        return metrics.tmHeight + 4;
    }
    std::vector<UINT> Commands(HWND hwnd)
    {
        std::vector<UINT> commands;
        MSG msg{};
        while (PeekMessage(&msg, hwnd, WM_COMMAND, WM_COMMAND, PM_REMOVE))
            commands.push_back(msg.wParam);
        return commands;
    }
    // Takes the mouse messages left in the queue: where the presses were.
    static std::vector<std::pair<int, int>> QueuedPresses()
    {
        std::vector<std::pair<int, int>> presses;
        MSG msg{};
        while (PeekMessage(&msg, 0, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
            if (msg.message == WM_LBUTTONDOWN)
                presses.emplace_back(msg.pt.x, msg.pt.y);
        }
        return presses;
    }
    HMENU MakePopup()
    {
        HMENU popup = CreatePopupMenu();
        AppendMenu(popup, MF_STRING, 1, "&One");
        AppendMenu(popup, MF_STRING, 2, "&Two");
        return popup;
    }
};

TEST_F(MenuTrackTest, APressOutsideLeavesThePopupExceptInTheNoDismissRectangle)
{
    HWND hwnd = MakeTopLevel(0, 0, 300, 200, WS_POPUP | WS_VISIBLE);
    HMENU popup = MakePopup();
    RECT keep{200, 100, 300, 200};
    script = {[] { Click(0, 250, 150); }, [] { Click(0, 10, 180); }};
    log.Clear();
    ASSERT_TRUE(TrackPopupMenu(popup, TPM_LEFTBUTTON, 50, 50, 0, hwnd, &keep));
    EXPECT_EQ(scriptStep, 2u);  // the first press did not end the loop
    EXPECT_TRUE(Commands(hwnd).empty());
    std::vector<UINT> order = log.For(hwnd, {WM_INITMENU, WM_INITMENUPOPUP, WM_MENUSELECT});
    EXPECT_EQ(order, (std::vector<UINT>{WM_INITMENU, WM_INITMENUPOPUP, WM_MENUSELECT}));
    EXPECT_EQ(log.Last(hwnd, WM_MENUSELECT)->lParam, MAKELPARAM(0xFFFF, 0));
    EXPECT_GE(log.Count(hwnd, WM_ENTERIDLE), 2);
    EXPECT_EQ(log.Last(hwnd, WM_ENTERIDLE)->wParam, MSGF_MENU);
    // The press that left the menu is still queued for the window under it;
    // the press in the rectangle was taken.
    EXPECT_EQ(QueuedPresses(), (std::vector<std::pair<int, int>>{{10, 180}}));

    // Without a rectangle the same first press leaves the menu.
    script = {[] { Click(0, 250, 150); }, [] { Click(0, 10, 180); }};
    scriptStep = 0;
    ASSERT_TRUE(TrackPopupMenu(popup, TPM_LEFTBUTTON, 50, 50, 0, hwnd, nullptr));
    EXPECT_EQ(scriptStep, 1u);
    EXPECT_EQ(QueuedPresses(), (std::vector<std::pair<int, int>>{{250, 150}}));
    EXPECT_FALSE(TrackPopupMenu(0, 0, 0, 0, 0, hwnd, nullptr));
    DestroyMenu(popup);
}

TEST_F(MenuTrackTest, TheRightButtonChoosesOnlyWithTpmRightButton)
{
    HWND hwnd = MakeTopLevel(0, 0, 300, 200, WS_POPUP | WS_VISIBLE);
    HMENU popup = MakePopup();
    int second = 50 + 2 + ItemHeight() + ItemHeight() / 2;
    script = {[=] { Click(1, 60, second); }, [] { Press(VK_ESCAPE); }};
    ASSERT_TRUE(TrackPopupMenu(popup, TPM_LEFTBUTTON, 50, 50, 0, hwnd, nullptr));
    EXPECT_EQ(scriptStep, 2u);
    EXPECT_TRUE(Commands(hwnd).empty());

    script = {[=] { Click(1, 60, second); }};
    scriptStep = 0;
    ASSERT_TRUE(TrackPopupMenu(popup, TPM_RIGHTBUTTON, 50, 50, 0, hwnd, nullptr));
    EXPECT_EQ(Commands(hwnd), (std::vector<UINT>{2}));

    // The left button always chooses; a grayed item cannot be chosen.
    EnableMenuItem(popup, 2, MF_GRAYED);
    script = {[=] { Click(0, 60, second); }, [] { Press(VK_ESCAPE); }};
    scriptStep = 0;
    ASSERT_TRUE(TrackPopupMenu(popup, TPM_RIGHTBUTTON, 50, 50, 0, hwnd, nullptr));
    EXPECT_EQ(scriptStep, 2u);
    EXPECT_TRUE(Commands(hwnd).empty());
    DestroyMenu(popup);
}

// A right double click is a second right press, in the client area or not:
// outside the menu it leaves the menu and stays queued for the window, as
// any other press does, instead of reaching the window while the menu is up.
TEST_F(MenuTrackTest, ARightDoubleClickOutsideLeavesTheMenuLikeAPress)
{
    HWND hwnd = MakeTopLevel(0, 0, 300, 200, WS_POPUP | WS_VISIBLE);
    HMENU popup = MakePopup();
    const struct {
        UINT message;
        WPARAM hit;
    } doubleClicks[] = {{WM_RBUTTONDBLCLK, MK_RBUTTON}, {WM_NCRBUTTONDBLCLK, HTCAPTION}};
    for (const auto& doubleClick : doubleClicks) {
        SCOPED_TRACE(doubleClick.message);
        script = {[&] {
                      WinplatTestMouseMove(250, 150, 0);
                      PostMessage(hwnd, doubleClick.message, doubleClick.hit, MAKELPARAM(250, 150));
                  },
                  [] { Press(VK_ESCAPE); }};
        scriptStep = 0;
        log.Clear();
        ASSERT_TRUE(TrackPopupMenu(popup, TPM_RIGHTBUTTON, 50, 50, 0, hwnd, nullptr));
        EXPECT_EQ(scriptStep, 1u) << "the double click did not leave the menu";
        EXPECT_EQ(log.Count(hwnd, doubleClick.message), 0) << "the window got it while the menu was open";
        MSG queued{};
        EXPECT_TRUE(PeekMessage(&queued, hwnd, doubleClick.message, doubleClick.message, PM_REMOVE));
        EXPECT_TRUE(Commands(hwnd).empty());
    }
    DestroyMenu(popup);
}

TEST_F(MenuTrackTest, TheKeyboardWalksTheMenuBarWithOneInitMenuPerSession)
{
    HWND hwnd = MakeTopLevel(20, 20, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    HMENU edit = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 10, "&Open\tCtrl+O");
    AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    AppendMenu(file, MF_STRING | MF_CHECKED, 11, "E&xit");
    AppendMenu(edit, MF_STRING, 20, "&Copy");
    AppendMenu(edit, MF_STRING | MF_GRAYED, 21, "&Paste");
    AppendMenu(bar, MF_POPUP, file, "&File");
    AppendMenu(bar, MF_POPUP, edit, "&Edit");
    SetMenu(hwnd, bar);
    SetActiveWindow(hwnd);
    SetFocus(hwnd);
    WinplatTestRunUntilIdle();
    std::string png = testing::TempDir() + "/menu_popup.png";
    // Alt enters the bar; Down opens File; Right moves to Edit; Left back;
    // Down twice skips the separator to Exit; Enter chooses it.
    script = {[] { Press(VK_DOWN); },
              [] { Press(VK_RIGHT); },
              [] { Press(VK_LEFT); },
              [] { Press(VK_DOWN); },
              [png] {
                  EXPECT_TRUE(WinplatTestSaveScreen(png.c_str()));
                  Press(VK_DOWN);
              },
              [] { Press(VK_RETURN); }};
    log.Clear();
    Press(VK_MENU);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(scriptStep, script.size());
    const std::vector<UINT> interesting{WM_INITMENU, WM_INITMENUPOPUP, WM_COMMAND};
    EXPECT_EQ(log.For(hwnd, interesting),
              (std::vector<UINT>{WM_INITMENU, WM_INITMENUPOPUP, WM_INITMENUPOPUP, WM_INITMENUPOPUP,
                                 WM_COMMAND}));
    EXPECT_EQ(log.Last(hwnd, WM_COMMAND)->wParam, 11);
    std::vector<WPARAM> popups;
    for (const LoggedMessage& entry : log.entries)
        if (entry.hwnd == hwnd && entry.message == WM_INITMENUPOPUP)
            popups.push_back(entry.wParam);
    EXPECT_EQ(popups, (std::vector<WPARAM>{file, edit, file}));
    EXPECT_EQ(log.Last(hwnd, WM_MENUSELECT)->lParam, MAKELPARAM(0xFFFF, 0));

    // Alt+C with no such mnemonic in the bar does not enter it; Alt+E opens
    // Edit and C chooses Copy.
    script = {[] { Press('C'); }};
    scriptStep = 0;
    log.Clear();
    WinplatTestKey(VK_MENU, TRUE, 0);
    Press('E');
    WinplatTestKey(VK_MENU, FALSE, 0);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(log.Last(hwnd, WM_COMMAND)->wParam, 20);
    EXPECT_EQ(log.Count(hwnd, WM_INITMENU), 1);
    DestroyWindow(hwnd);
    DestroyMenu(bar);
}

TEST_F(MenuTrackTest, AClickOnTheBarOpensItsPopupAndAClickOnAnItemChoosesIt)
{
    HWND hwnd = MakeTopLevel(0, 0, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 10, "&Open");
    AppendMenu(bar, MF_POPUP, file, "&File");
    SetMenu(hwnd, bar);
    WinplatTestRunUntilIdle();
    RECT window{};
    GetWindowRect(hwnd, &window);
    RECT client{};
    GetClientRect(hwnd, &client);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    int barY = origin.y - GetSystemMetrics(SM_CYMENU) / 2;
    int itemY = origin.y + 2 + ItemHeight() / 2;
    script = {[=] { Click(0, origin.x + 20, itemY); }};
    log.Clear();
    WinplatTestMouseMove(origin.x + 10, barY, 0);
    WinplatTestMouseButton(0, TRUE, 0);
    WinplatTestMouseButton(0, FALSE, 0);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(log.For(hwnd, {WM_INITMENU, WM_INITMENUPOPUP, WM_COMMAND}),
              (std::vector<UINT>{WM_INITMENU, WM_INITMENUPOPUP, WM_COMMAND}));
    EXPECT_EQ(log.Last(hwnd, WM_COMMAND)->wParam, 10);
    DestroyWindow(hwnd);
    DestroyMenu(bar);
}

TEST_F(MenuTrackTest, PointingAtAnItemThatOpensAPopupOpensItAndSmallMovesKeepItOpen)
{
    HWND hwnd = MakeTopLevel(0, 0, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HMENU bar = CreateMenu();
    HMENU effects = CreatePopupMenu();
    HMENU special = CreatePopupMenu();
    AppendMenu(special, MF_STRING, 20, "&Skew");
    AppendMenu(special, MF_STRING, 21, "&Distort");
    AppendMenu(effects, MF_STRING, 10, "&Rotate");
    AppendMenu(effects, MF_POPUP, special, "Special &Effects");
    AppendMenu(bar, MF_POPUP, effects, "&Effects");
    SetMenu(hwnd, bar);
    WinplatTestRunUntilIdle();
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    const int height = ItemHeight();
    RECT popup{};
    int itemY = 0;
    std::vector<int> opened;  // WM_INITMENUPOPUP messages after each step
    script = {[&] {
                  GetWindowRect(WindowFromPoint(POINT{static_cast<int16_t>(origin.x + 4),
                                                      static_cast<int16_t>(origin.y + 4)}),
                                &popup);
                  itemY = popup.top + 2 + height + height / 2;
                  WinplatTestMouseMove(popup.left + 20, itemY, 0);
              },
              [&] {
                  opened.push_back(log.Count(hwnd, WM_INITMENUPOPUP));
                  WinplatTestMouseMove(popup.left + 24, itemY + 1, 0);
              },
              [&] {
                  opened.push_back(log.Count(hwnd, WM_INITMENUPOPUP));
                  // Where the first item of the pop-up beside it lies.
                  Click(0, popup.right + 20, itemY);
              }};
    log.Clear();
    Click(0, origin.x + 10, origin.y - GetSystemMetrics(SM_CYMENU) / 2);
    WinplatTestRunUntilIdle();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], 2) << "the pop-up beside the item opened when the pointer came onto it";
    EXPECT_EQ(opened[1], 2) << "a move within the item neither closed nor reopened it";
    ASSERT_NE(log.Last(hwnd, WM_COMMAND), nullptr);
    EXPECT_EQ(log.Last(hwnd, WM_COMMAND)->wParam, 20);
    DestroyWindow(hwnd);
    DestroyMenu(bar);
}

TEST_F(MenuTrackTest, AltSpaceOpensTheSystemMenuWhoseChoiceIsASysCommand)
{
    HWND hwnd = MakeTopLevel(0, 0, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetActiveWindow(hwnd);
    SetFocus(hwnd);
    HMENU system = GetSystemMenu(hwnd, FALSE);
    WinplatTestRunUntilIdle();
    // Restore is first; Down moves to Move; Escape leaves. Then Alt+Space, N.
    script = {[] { Press(VK_DOWN); }, [] { Press(VK_ESCAPE); }};
    log.Clear();
    WinplatTestKey(VK_MENU, TRUE, 0);
    Press(VK_SPACE);
    WinplatTestKey(VK_MENU, FALSE, 0);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(scriptStep, 2u);
    ASSERT_NE(log.Last(hwnd, WM_INITMENUPOPUP), nullptr);
    EXPECT_EQ(log.Last(hwnd, WM_INITMENUPOPUP)->wParam, system);
    EXPECT_EQ(log.Last(hwnd, WM_INITMENUPOPUP)->lParam, MAKELPARAM(0, 1));
    EXPECT_EQ(log.Count(hwnd, WM_SYSCOMMAND), 1);  // SC_KEYMENU only

    script = {[] { Press('N'); }};
    scriptStep = 0;
    log.Clear();
    WinplatTestKey(VK_MENU, TRUE, 0);
    Press(VK_SPACE);
    WinplatTestKey(VK_MENU, FALSE, 0);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(log.Last(hwnd, WM_SYSCOMMAND)->wParam, SC_MINIMIZE);
    EXPECT_TRUE(IsIconic(hwnd));
    GetSystemMenu(hwnd, TRUE);
    DestroyWindow(hwnd);
}

TEST_F(MenuTrackTest, AnUnknownMnemonicAsksTheOwnerWithMenuChar)
{
    HWND hwnd = MakeTopLevel(0, 0, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 101, "&Open");
    AppendMenu(file, MF_STRING, 102, "Save");
    AppendMenu(bar, MF_POPUP, file, "&File");
    SetMenu(hwnd, bar);
    SetActiveWindow(hwnd);
    SetFocus(hwnd);
    WinplatTestRunUntilIdle();
    LRESULT answer = 0;
    log.handler = [&](HWND target, UINT message, WPARAM, LPARAM, LRESULT* result) {
        if (target != hwnd || message != WM_MENUCHAR)
            return false;
        *result = answer;
        return true;
    };
    // Alt+F opens File; 'S' is nobody's mnemonic.
    auto run = [&](LRESULT menuChar, std::vector<std::function<void()>> steps) {
        answer = menuChar;
        script = std::move(steps);
        scriptStep = 0;
        log.Clear();
        WinplatTestKey(VK_MENU, TRUE, 0);
        Press('F');
        WinplatTestKey(VK_MENU, FALSE, 0);
        WinplatTestRunUntilIdle();
    };
    UINT beeps[4];
    WinplatTestTakeBeeps(beeps, 4);

    run(MAKELONG(1, 2), {[] { Press('S'); }});  // choose item 1
    const LoggedMessage* asked = log.Last(hwnd, WM_MENUCHAR);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(toupper(static_cast<int>(asked->wParam)), 'S');
    EXPECT_EQ(asked->lParam, MAKELPARAM(MF_POPUP, file));
    EXPECT_EQ(log.Last(hwnd, WM_COMMAND)->wParam, 102u);
    EXPECT_EQ(WinplatTestTakeBeeps(beeps, 4), 0);

    run(MAKELONG(0, 1), {[] { Press('S'); }});  // close the menu
    EXPECT_EQ(log.Count(hwnd, WM_MENUCHAR), 1);
    EXPECT_EQ(log.Count(hwnd, WM_COMMAND), 0);
    EXPECT_EQ(scriptStep, 1u);
    EXPECT_EQ(WinplatTestTakeBeeps(beeps, 4), 0);

    // 0, or an index past the end: a beep, and the menu stays open.
    run(MAKELONG(7, 2), {[] { Press('S'); }, [] { Press('Q'); }, [] { Press(VK_ESCAPE); },
                         [] { Press(VK_ESCAPE); }});
    EXPECT_EQ(log.Count(hwnd, WM_MENUCHAR), 2);
    EXPECT_EQ(log.Count(hwnd, WM_COMMAND), 0);
    EXPECT_EQ(WinplatTestTakeBeeps(beeps, 4), 2);
    DestroyWindow(hwnd);
}

TEST_F(MenuTrackTest, APressInTheSystemMenuBoxOpensItAndADoubleClickCloses)
{
    HWND hwnd = MakeTopLevel(0, 0, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetActiveWindow(hwnd);
    WinplatTestRunUntilIdle();
    constexpr int kX = 10, kY = 10;
    ASSERT_EQ(SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(kX, kY)), HTSYSMENU);
    auto clickBox = [](DWORD time) {
        WinplatTestMouseMove(kX, kY, time);
        WinplatTestMouseButton(0, TRUE, time);
        WinplatTestMouseButton(0, FALSE, time);
    };
    script = {[] { Press(VK_ESCAPE); }};
    log.Clear();
    clickBox(1000);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(scriptStep, 1u);
    ASSERT_NE(log.Last(hwnd, WM_INITMENUPOPUP), nullptr);
    EXPECT_EQ(log.Last(hwnd, WM_INITMENUPOPUP)->wParam, GetSystemMenu(hwnd, FALSE));
    EXPECT_EQ(log.Last(hwnd, WM_INITMENUPOPUP)->lParam, MAKELPARAM(0, 1));

    // A second press in the box long after only closes the menu.
    script = {[&] { clickBox(1000 + GetDoubleClickTime() + 2000); }};
    scriptStep = 0;
    log.Clear();
    clickBox(1000 + GetDoubleClickTime() + 1000);
    WinplatTestRunUntilIdle();
    EXPECT_TRUE(IsWindow(hwnd));
    // A double click closes the window.
    script = {[&] { clickBox(20000); }};
    scriptStep = 0;
    log.Clear();
    clickBox(20000);
    WinplatTestRunUntilIdle();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(log.Count(hwnd, WM_CLOSE), 1);
}

TEST_F(MenuTrackTest, ABarTooWideForTheWindowWrapsAndTheFrameGrows)
{
    HWND hwnd = MakeTopLevel(0, 0, 600, 300, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HMENU bar = CreateMenu();
    const char* names[] = {"&File", "&Edit", "&View", "&Text", "&Object", "&Layout", "&Window"};
    std::vector<HMENU> popups;
    for (const char* name : names) {
        popups.push_back(MakePopup());
        AppendMenu(bar, MF_POPUP, popups.back(), name);
    }
    SetMenu(hwnd, bar);
    SetActiveWindow(hwnd);
    auto clientTop = [&] {
        POINT origin{0, 0};
        ClientToScreen(hwnd, &origin);
        RECT window;
        GetWindowRect(hwnd, &window);
        return origin.y - window.top;
    };
    int line = GetSystemMetrics(SM_CYMENU);
    int oneLine = clientTop();
    EXPECT_EQ(oneLine, GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) - 1 + line);
    MoveWindow(hwnd, 0, 0, 160, 300, TRUE);
    int narrow = clientTop();
    EXPECT_GE(narrow, oneLine + 2 * line);  // seven items do not fit two to a line
    EXPECT_EQ((narrow - oneLine) % line, 0);
    RECT client;
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.bottom, 300 - narrow - GetSystemMetrics(SM_CYFRAME));
    WinplatTestRunUntilIdle();
    WinplatTestSaveScreen("menu_bar_wrapped.png");
    MoveWindow(hwnd, 0, 0, 600, 300, TRUE);
    EXPECT_EQ(clientTop(), oneLine);

    // MF_MENUBREAK starts a line; DrawMenuBar lays the frame out again.
    ModifyMenu(bar, 2, MF_BYPOSITION | MF_POPUP | MF_MENUBREAK, popups[2], "&View");
    DrawMenuBar(hwnd);
    EXPECT_EQ(clientTop(), oneLine + line);
    // A press at the start of the second line opens View's pop-up.
    RECT window;
    GetWindowRect(hwnd, &window);
    int x = window.left + GetSystemMetrics(SM_CXFRAME) + 4;
    int y = window.top + oneLine + line / 2;
    EXPECT_EQ(SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(x, y)), HTMENU);
    script = {[] { Press(VK_ESCAPE); }, [] { Press(VK_ESCAPE); }};
    log.Clear();
    WinplatTestMouseMove(x, y, 0);
    WinplatTestMouseButton(0, TRUE, 0);
    WinplatTestMouseButton(0, FALSE, 0);
    WinplatTestRunUntilIdle();
    ASSERT_NE(log.Last(hwnd, WM_INITMENUPOPUP), nullptr);
    EXPECT_EQ(log.Last(hwnd, WM_INITMENUPOPUP)->wParam, popups[2]);
    DestroyWindow(hwnd);
}

// The heights of the runs of `colour` in each pixel column of a screen
// rectangle, left to right (0 for a column without it).
std::vector<int> ColumnHeights(const RECT& r, COLORREF colour)
{
    std::vector<int> heights;
    for (int x = r.left; x < r.right; ++x) {
        int count = 0;
        for (int y = r.top; y < r.bottom; ++y)
            count += WinplatTestScreenPixel(x, y) == colour ? 1 : 0;
        heights.push_back(count);
    }
    return heights;
}

// The last run of nonzero columns is a triangle pointing right (heights
// falling to 1) clear of what lies left of it; true when there is one.
bool EndsInRightArrow(const std::vector<int>& heights)
{
    size_t end = heights.size();
    while (end > 0 && heights[end - 1] == 0)
        --end;
    if (end == 0 || heights[end - 1] != 1)
        return false;
    size_t start = end - 1;
    while (start > 0 && heights[start - 1] > heights[start])
        --start;
    if (heights[start] < 5 || end - start < 3)
        return false;
    for (size_t gap = 1; gap <= 3; ++gap) {
        if (start < gap || heights[start - gap] != 0)
            return false;
    }
    return true;
}

TEST_F(MenuTrackTest, AnItemThatOpensAPopupShowsAnArrowAtItsRightEdge)
{
    HWND hwnd = MakeTopLevel(0, 0, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HMENU bar = CreateMenu();
    HMENU effects = CreatePopupMenu();
    HMENU special = CreatePopupMenu();
    AppendMenu(special, MF_STRING, 20, "&Skew");
    AppendMenu(effects, MF_STRING, 10, "&Rotate");
    AppendMenu(effects, MF_POPUP, special, "Special &Effects");
    AppendMenu(effects, MF_POPUP | MF_GRAYED, CreatePopupMenu(), "&Blend");
    AppendMenu(bar, MF_POPUP, effects, "&Effects");
    SetMenu(hwnd, bar);
    SetActiveWindow(hwnd);
    SetFocus(hwnd);
    WinplatTestRunUntilIdle();
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    const int height = ItemHeight();
    // Each item's band across the pop-up, in the colour its text has.
    std::vector<std::vector<int>> plain, opening, grayed, selected;
    auto band = [&](int index, COLORREF colour) {
        HWND popup = WindowFromPoint(POINT{static_cast<int16_t>(origin.x + 4), static_cast<int16_t>(origin.y + 4)});
        RECT box{};
        GetWindowRect(popup, &box);
        // Inside the pop-up's border and the margin around its items, rows
        // clear of the neighbouring items.
        RECT item{static_cast<int16_t>(box.left + 2), static_cast<int16_t>(box.top + 2 + index * height),
                  static_cast<int16_t>(box.right - 2), static_cast<int16_t>(box.top + (index + 1) * height)};
        return ColumnHeights(item, colour);
    };
    script = {[&] {
                  plain.push_back(band(0, GetSysColor(COLOR_MENUTEXT)));
                  opening.push_back(band(1, GetSysColor(COLOR_MENUTEXT)));
                  grayed.push_back(band(2, GetSysColor(COLOR_GRAYTEXT)));
                  Press(VK_DOWN);
              },
              [&] {
                  selected.push_back(band(1, GetSysColor(COLOR_HIGHLIGHTTEXT)));
                  Press(VK_ESCAPE);
                  Press(VK_ESCAPE);
              }};
    WinplatTestKey(VK_MENU, TRUE, 0);
    Press('E');
    WinplatTestKey(VK_MENU, FALSE, 0);
    WinplatTestRunUntilIdle();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_FALSE(EndsInRightArrow(plain[0])) << "a command item has no arrow";
    EXPECT_TRUE(EndsInRightArrow(opening[0]));
    EXPECT_TRUE(EndsInRightArrow(grayed[0])) << "a grayed item's arrow is grey like its text";
    EXPECT_TRUE(EndsInRightArrow(selected[0])) << "a selected item's arrow takes the highlight's text colour";
    DestroyWindow(hwnd);
    DestroyMenu(bar);
}

// A copy of a field of a packed record (gtest would bind a reference to it).
template <typename T>
T Value(T field)
{
    return field;
}

TEST_F(MenuTrackTest, OwnerDrawnItemsAreMeasuredOnceAndDrawnByTheOwner)
{
    HWND hwnd = MakeTopLevel(0, 0, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 10, "&Open");
    AppendMenu(file, MF_OWNERDRAW, 11, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(0x1234)));
    AppendMenu(bar, MF_POPUP, file, "&File");
    SetMenu(hwnd, bar);
    SetActiveWindow(hwnd);
    SetFocus(hwnd);
    WinplatTestRunUntilIdle();
    std::vector<MEASUREITEMSTRUCT> measured;
    std::vector<DRAWITEMSTRUCT> drawn;
    RECT onScreen{};
    log.handler = [&](HWND target, UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
        if (target != hwnd)
            return false;
        if (message == WM_MEASUREITEM) {
            auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            measured.push_back(*measure);
            measure->itemWidth = 50;
            measure->itemHeight = 30;
            *result = TRUE;
            return true;
        }
        if (message == WM_DRAWITEM) {
            auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            drawn.push_back(*draw);
            HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
            FillRect(draw->hDC, &draw->rcItem, red);
            DeleteObject(red);
            DWORD origin = GetDCOrg(draw->hDC);
            onScreen = RECT{static_cast<int16_t>(draw->rcItem.left + LOWORD(origin)),
                            static_cast<int16_t>(draw->rcItem.top + HIWORD(origin)),
                            static_cast<int16_t>(draw->rcItem.right + LOWORD(origin)),
                            static_cast<int16_t>(draw->rcItem.bottom + HIWORD(origin))};
            *result = TRUE;
            return true;
        }
        return false;
    };
    COLORREF seen = 0;
    bool selectedDrawn = false;
    script = {[&] {
                  seen = WinplatTestScreenPixel((onScreen.left + onScreen.right) / 2,
                                                (onScreen.top + onScreen.bottom) / 2);
                  Press(VK_UP);
              },
              [&] {
                  selectedDrawn = !drawn.empty() && (drawn.back().itemState & ODS_SELECTED);
                  Press(VK_RETURN);
              }};
    log.Clear();
    WinplatTestKey(VK_MENU, TRUE, 0);
    Press('F');
    WinplatTestKey(VK_MENU, FALSE, 0);
    WinplatTestRunUntilIdle();
    ASSERT_EQ(measured.size(), 1u);
    EXPECT_EQ(Value(measured[0].CtlType), ODT_MENU);
    EXPECT_EQ(Value(measured[0].itemID), 11u);
    EXPECT_EQ(Value(measured[0].itemData), 0x1234u);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(Value(drawn[0].CtlType), ODT_MENU);
    EXPECT_EQ(Value(drawn[0].itemID), 11u);
    EXPECT_EQ(Value(drawn[0].itemAction), ODA_DRAWENTIRE);
    EXPECT_EQ(Value(drawn[0].hwndItem), file);
    EXPECT_EQ(Value(drawn[0].itemData), 0x1234u);
    EXPECT_EQ(drawn[0].rcItem.bottom - drawn[0].rcItem.top, 30);
    EXPECT_GE(drawn[0].rcItem.right - drawn[0].rcItem.left, 50);
    EXPECT_EQ(seen, RGB(255, 0, 0));
    EXPECT_TRUE(selectedDrawn);
    EXPECT_EQ(log.Last(hwnd, WM_COMMAND)->wParam, 11u);

    // Opened again, the item keeps its size without asking.
    script = {[] { Press(VK_ESCAPE); }, [] { Press(VK_ESCAPE); }};
    scriptStep = 0;
    WinplatTestKey(VK_MENU, TRUE, 0);
    Press('F');
    WinplatTestKey(VK_MENU, FALSE, 0);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(measured.size(), 1u);
    DestroyWindow(hwnd);
}

}  // namespace
