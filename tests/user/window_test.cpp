// Window classes and windows: creation and destruction, data, relations,
// geometry, and what bad handles get.
#include "tests/user/user_fixture.h"

#include <cstring>

namespace {

using WindowTest = UserTest;

TEST_F(WindowTest, ClassesAreFoundByInstanceThenGloballyAndCannotBeRegisteredTwice)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = LoggedWindowProc;
    wc.hInstance = kInstance;
    wc.lpszClassName = "logged";  // names compare without case
    EXPECT_EQ(RegisterClass(&wc), 0);
    wc.hInstance = kInstance + 1;
    EXPECT_NE(RegisterClass(&wc), 0);

    WNDCLASS info{};
    ASSERT_TRUE(GetClassInfo(kInstance + 1, "LOGGED", &info));
    EXPECT_EQ(info.hInstance, kInstance + 1);
    EXPECT_FALSE(GetClassInfo(kInstance + 2, "Logged", &info));

    wc.style = CS_GLOBALCLASS;
    wc.lpszClassName = "Everywhere";
    EXPECT_NE(RegisterClass(&wc), 0);
    EXPECT_TRUE(GetClassInfo(kInstance + 7, "Everywhere", &info));

    // A class with windows stays registered.
    HWND hwnd = MakeTopLevel(0, 0, 10, 10);
    EXPECT_FALSE(UnregisterClass("Logged", kInstance));
    DestroyWindow(hwnd);
    EXPECT_TRUE(UnregisterClass("Logged", kInstance));
    EXPECT_EQ(CreateWindow("Logged", "", WS_POPUP, 0, 0, 1, 1, 0, 0, kInstance, nullptr), 0);
}

// A program superclasses the system scroll bar by appending its own extra bytes.
TEST_F(WindowTest, TheSystemScrollBarCanBeSuperclassed)
{
    WNDCLASS system{};
    ASSERT_TRUE(GetClassInfo(0, "ScrollBar", &system));
    EXPECT_NE(system.lpfnWndProc, nullptr);
    EXPECT_EQ(system.hInstance, 0);
    int systemExtra = system.cbWndExtra;

    WNDCLASS derived = system;
    derived.lpszClassName = "DocumentScrollBar";
    derived.hInstance = kInstance;
    derived.cbWndExtra = static_cast<int16_t>(systemExtra + 4);
    ASSERT_NE(RegisterClass(&derived), 0);
    HWND parent = MakeTopLevel(0, 0, 200, 200);
    HWND bar = CreateWindow("DocumentScrollBar", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 180, 0, 17,
                            150, parent, 2, kInstance, nullptr);
    ASSERT_NE(bar, 0);
    SetWindowWord(bar, systemExtra, 12);
    SetWindowWord(bar, systemExtra + 2, 34);
    SetScrollRange(bar, SB_CTL, 0, 500, FALSE);
    SetScrollPos(bar, SB_CTL, 250, FALSE);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 250);
    EXPECT_EQ(GetWindowWord(bar, systemExtra), 12);
    EXPECT_EQ(GetWindowWord(bar, systemExtra + 2), 34);
    char name[32];
    EXPECT_EQ(GetClassName(bar, name, sizeof(name)), 17);
    EXPECT_STREQ(name, "DocumentScrollBar");
}

TEST_F(WindowTest, CreationSendsTheCreateMessagesInOrderWithTheCreateStruct)
{
    int param = 7;
    LPVOID seenParam = nullptr;
    int16_t seenCx = 0;
    log.handler = [&](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT*) {
        if (message == WM_CREATE) {
            auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
            seenParam = cs->lpCreateParams;
            seenCx = cs->cx;
        }
        return false;
    };
    HWND hwnd = CreateWindow("Logged", "Title", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300,
                             200, 0, 0, kInstance, &param);
    ASSERT_NE(hwnd, 0);
    EXPECT_EQ(seenParam, &param);
    EXPECT_EQ(seenCx, 300);
    std::vector<UINT> expected = {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE};
    std::vector<UINT> received = log.For(hwnd);
    ASSERT_GE(received.size(), 5u);
    EXPECT_EQ(std::vector<UINT>(received.begin(), received.begin() + 5), expected);
    char title[16];
    EXPECT_EQ(GetWindowText(hwnd, title, sizeof(title)), 5);
    EXPECT_STREQ(title, "Title");

    // The client area is what the frame leaves.
    RECT client, window;
    GetClientRect(hwnd, &client);
    GetWindowRect(hwnd, &window);
    RECT adjusted = client;
    AdjustWindowRect(&adjusted, WS_OVERLAPPEDWINDOW, FALSE);
    EXPECT_EQ(adjusted.right - adjusted.left, window.right - window.left);
    EXPECT_EQ(adjusted.bottom - adjusted.top, window.bottom - window.top);
    EXPECT_EQ(window.left, 10);
    EXPECT_EQ(window.top, 20);
}

TEST_F(WindowTest, CreationFailsWhenTheWindowRefuses)
{
    log.handler = [](HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
        if (message == WM_CREATE) {
            *result = -1;
            return true;
        }
        return false;
    };
    EXPECT_EQ(CreateWindow("Logged", "", WS_POPUP, 0, 0, 10, 10, 0, 0, kInstance, nullptr), 0);
    ASSERT_FALSE(log.entries.empty());
    HWND refused = log.entries.front().hwnd;
    EXPECT_FALSE(IsWindow(refused));
    EXPECT_EQ(log.Count(refused, WM_DESTROY), 1);
    EXPECT_EQ(log.Count(refused, WM_NCDESTROY), 1);
}

TEST_F(WindowTest, DestructionReachesChildrenAfterTheParentAndFreesThemFirst)
{
    HWND parent = MakeTopLevel(0, 0, 100, 100);
    HWND child = MakeChild(parent, 0, 0, 50, 50);
    HWND grandchild = MakeChild(child, 0, 0, 10, 10);
    HWND owned = CreateWindow("Logged", "", WS_POPUP, 0, 0, 5, 5, child, 0, kInstance, nullptr);
    log.Clear();
    EXPECT_TRUE(DestroyWindow(parent));
    using Step = std::pair<HWND, UINT>;
    std::vector<Step> expected = {
        {owned, WM_DESTROY},          {owned, WM_NCDESTROY},
        {parent, WM_DESTROY},         {child, WM_DESTROY},
        {grandchild, WM_DESTROY},     {grandchild, WM_NCDESTROY},
        {child, WM_NCDESTROY},        {parent, WM_NCDESTROY},
    };
    EXPECT_EQ(log.Sequence({WM_DESTROY, WM_NCDESTROY}), expected);
    for (HWND hwnd : {parent, child, grandchild, owned})
        EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowTest, DestroyedAndForeignHandlesGetTheFailureAnswers)
{
    HWND hwnd = MakeTopLevel(0, 0, 10, 10);
    DestroyWindow(hwnd);
    for (HWND bad : {hwnd, HWND(0x7777), HWND(0x0101), HWND(0)}) {
        EXPECT_FALSE(IsWindow(bad));
        EXPECT_EQ(SendMessage(bad, WM_USER, 1, 2), 0);
        EXPECT_FALSE(PostMessage(bad == 0 ? HWND(0x7777) : bad, WM_USER, 0, 0));
        EXPECT_EQ(GetWindowLong(bad, GWL_STYLE), 0);
        EXPECT_EQ(SetWindowWord(bad, GWW_ID, 3), 0);
        EXPECT_EQ(GetParent(bad), 0);
        EXPECT_FALSE(DestroyWindow(bad));
        EXPECT_FALSE(ShowWindow(bad, SW_SHOW));
        EXPECT_FALSE(SetWindowPos(bad, 0, 0, 0, 1, 1, 0));
        EXPECT_EQ(GetProp(bad, "x"), 0);
        EXPECT_EQ(SetFocus(bad), 0);
        RECT rect{1, 2, 3, 4};
        GetWindowRect(bad, &rect);
        EXPECT_EQ(rect.left, 1);
    }
    EXPECT_FALSE(DestroyWindow(GetDesktopWindow()));
    EXPECT_EQ(CreateWindow("Logged", "", WS_CHILD, 0, 0, 1, 1, hwnd, 1, kInstance, nullptr), 0);
}

TEST_F(WindowTest, AWindowBeingDestroyedStillAnswersUntilItIsGone)
{
    HWND parent = MakeTopLevel(0, 0, 100, 100);
    HWND child = MakeChild(parent, 0, 0, 50, 50);
    LRESULT duringDestroy = 0;
    LRESULT afterward = -1;
    bool destroyAgain = true;
    log.handler = [&](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT* result) {
        if (message == WM_USER) {
            *result = 42;
            return true;
        }
        if (hwnd == parent && message == WM_DESTROY) {
            duringDestroy = SendMessage(child, WM_USER, 0, 0);
            // Destroying again from inside is refused, not repeated.
            destroyAgain = DestroyWindow(parent);
        }
        if (hwnd == parent && message == WM_NCDESTROY)
            afterward = SendMessage(child, WM_USER, 0, 0);
        return false;
    };
    DestroyWindow(parent);
    EXPECT_EQ(duringDestroy, 42);
    EXPECT_FALSE(destroyAgain);
    EXPECT_EQ(afterward, 0);
    EXPECT_EQ(log.Count(parent, WM_DESTROY), 1);
}

TEST_F(WindowTest, GetParentAnswersTheOwnerOfPopupsAndEnumChildWindowsEveryDescendant)
{
    HWND frame = MakeTopLevel(0, 0, 300, 300, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND child = MakeChild(frame, 0, 0, 100, 100, 3);
    HWND grandchild = MakeChild(child, 0, 0, 10, 10, 4);
    HWND popup = CreateWindow("Logged", "", WS_POPUP, 0, 0, 10, 10, grandchild, 0, kInstance,
                              nullptr);
    EXPECT_EQ(GetParent(child), frame);
    EXPECT_EQ(GetParent(grandchild), child);
    EXPECT_EQ(GetParent(popup), frame);  // owned by the top-level window
    EXPECT_EQ(GetWindow(popup, GW_OWNER), frame);
    EXPECT_EQ(GetParent(frame), 0);
    EXPECT_TRUE(IsChild(frame, grandchild));
    EXPECT_FALSE(IsChild(frame, popup));
    EXPECT_EQ(GetWindowWord(grandchild, GWW_ID), 4);

    std::vector<HWND> found;
    EnumChildWindows(
        frame,
        [](HWND hwnd, LPARAM lParam) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    EXPECT_EQ(found, (std::vector<HWND>{child, grandchild}));

    EXPECT_EQ(FindWindow("LOGGED", "top"), frame);
    EXPECT_EQ(FindWindow("Logged", "child"), 0);  // top-level windows only
    EXPECT_EQ(FindWindow(nullptr, "nothing"), 0);
    EXPECT_EQ(GetWindowTask(frame), GetWindowTask(popup));
    EXPECT_NE(GetWindowTask(frame), 0);
}

TEST_F(WindowTest, ZOrderFollowsSetWindowPosAndPositionChangesCanBeAltered)
{
    HWND a = MakeTopLevel(0, 0, 50, 50);
    HWND b = MakeTopLevel(10, 10, 50, 50);
    HWND c = MakeTopLevel(20, 20, 50, 50);
    EXPECT_EQ(GetTopWindow(0), c);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), b);
    SetWindowPos(c, a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetTopWindow(0), b);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), c);
    EXPECT_EQ(WindowFromPoint(POINT{25, 25}), b);

    // The window may change its new position while it is being moved.
    log.handler = [&](HWND hwnd, UINT message, WPARAM, LPARAM lParam, LRESULT*) {
        if (hwnd == a && message == WM_WINDOWPOSCHANGING)
            reinterpret_cast<WINDOWPOS*>(lParam)->cx = 77;
        return false;
    };
    log.Clear();
    MoveWindow(a, 100, 110, 60, 60, TRUE);
    RECT rect;
    GetWindowRect(a, &rect);
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.top, 110);
    EXPECT_EQ(rect.right - rect.left, 77);
    EXPECT_EQ(log.For(a, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}),
              (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
    const LoggedMessage* size = log.Last(a, WM_SIZE);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(LOWORD(size->lParam), 77);
}

TEST_F(WindowTest, CoordinatesMapThroughParentsAndSurviveFarOffScreen)
{
    HWND frame = MakeTopLevel(100, 50, 400, 300, WS_POPUP | WS_VISIBLE | WS_BORDER);
    HWND child = MakeChild(frame, 10, 20, 100, 100);
    POINT point{5, 6};
    ClientToScreen(child, &point);
    EXPECT_EQ(point.x, 100 + 1 + 10 + 5);
    EXPECT_EQ(point.y, 50 + 1 + 20 + 6);
    ScreenToClient(frame, &point);
    EXPECT_EQ(point.x, 15);
    EXPECT_EQ(point.y, 26);
    POINT points[1] = {{0, 0}};
    MapWindowPoints(child, frame, points, 1);
    EXPECT_EQ(points[0].x, 10);
    EXPECT_EQ(ChildWindowFromPoint(frame, POINT{15, 25}), child);
    EXPECT_EQ(ChildWindowFromPoint(frame, POINT{300, 250}), frame);

    // Parked far away and brought back, the window keeps its size and place.
    MoveWindow(frame, 100 - 32767, 50 - 32767, 400, 300, FALSE);
    RECT client;
    GetClientRect(frame, &client);
    EXPECT_EQ(client.right, 398);
    MoveWindow(frame, 100, 50, 400, 300, FALSE);
    point = POINT{0, 0};
    ClientToScreen(child, &point);
    EXPECT_EQ(point.x, 111);
}

LRESULT SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LONG previousProc = 0;
int subclassCalls = 0;

LRESULT SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER + 5) {
        ++subclassCalls;
        return 99;
    }
    return CallWindowProc(reinterpret_cast<WNDPROC>(static_cast<intptr_t>(previousProc)), hwnd,
                          message, wParam, lParam);
}

TEST_F(WindowTest, SubclassingThroughGwlWndprocChainsToTheSavedProcedure)
{
    HWND hwnd = MakeTopLevel(0, 0, 10, 10);
    subclassCalls = 0;
    LONG loggedToken = GetWindowLong(hwnd, GWL_WNDPROC);
    ASSERT_NE(loggedToken, 0);
    // The token of the subclass procedure, as another window would hand it out.
    SetWindowLongPtr(hwnd, GWL_WNDPROC, reinterpret_cast<intptr_t>(SubclassProc));
    LONG subclassToken = GetWindowLong(hwnd, GWL_WNDPROC);
    SetWindowLong(hwnd, GWL_WNDPROC, loggedToken);
    // The program's way: set the new procedure, keep the old one to pass on to.
    previousProc = SetWindowLong(hwnd, GWL_WNDPROC, subclassToken);
    EXPECT_EQ(previousProc, loggedToken);

    log.Clear();
    EXPECT_EQ(SendMessage(hwnd, WM_USER + 5, 0, 0), 99);
    EXPECT_EQ(subclassCalls, 1);
    EXPECT_EQ(log.Count(hwnd, WM_USER + 5), 0);
    SendMessage(hwnd, WM_USER + 6, 0, 0);
    EXPECT_EQ(log.Count(hwnd, WM_USER + 6), 1);  // passed on to the saved procedure

    // Unsubclassing restores the original.
    SetWindowLong(hwnd, GWL_WNDPROC, previousProc);
    SendMessage(hwnd, WM_USER + 5, 0, 0);
    EXPECT_EQ(subclassCalls, 1);
    // A value that is no procedure token changes nothing.
    EXPECT_EQ(SetWindowLong(hwnd, GWL_WNDPROC, 12345), 0);
    EXPECT_EQ(GetWindowLong(hwnd, GWL_WNDPROC), previousProc);
}

TEST_F(WindowTest, ExtraBytesPropertiesAndStylesAreCheckedAgainstTheirSizes)
{
    RegisterLoggedClass("Extra", 0, 18);
    HWND hwnd = CreateWindow("Extra", "", WS_POPUP, 0, 0, 10, 10, 0, 0, kInstance, nullptr);
    ASSERT_NE(hwnd, 0);
    EXPECT_EQ(SetWindowLong(hwnd, 6, 0x12345678), 0);
    EXPECT_EQ(GetWindowLong(hwnd, 6), 0x12345678);
    EXPECT_EQ(GetWindowWord(hwnd, 8), 0x1234);
    EXPECT_EQ(GetWindowLong(hwnd, 15), 0);  // would run past the end
    EXPECT_EQ(GetWindowWord(hwnd, 18), 0);
    EXPECT_EQ(SetWindowLongPtr(hwnd, 10, 0x1122334455667788LL), 0);
    EXPECT_EQ(GetWindowLongPtr(hwnd, 10), 0x1122334455667788LL);
    EXPECT_EQ(SetWindowLongPtr(hwnd, 12, 1), 0);  // 8 bytes do not fit at 12
    EXPECT_EQ(GetWindowLongPtr(hwnd, 10), 0x1122334455667788LL);

    EXPECT_TRUE(SetProp(hwnd, "Data", 5));
    EXPECT_TRUE(SetProp(hwnd, reinterpret_cast<LPCSTR>(uintptr_t{0xC001}), 9));
    EXPECT_EQ(GetProp(hwnd, "DATA"), 5);
    EXPECT_EQ(RemoveProp(hwnd, "data"), 5);
    EXPECT_EQ(GetProp(hwnd, "Data"), 0);
    EXPECT_EQ(GetProp(hwnd, reinterpret_cast<LPCSTR>(uintptr_t{0xC001})), 9);

    EXPECT_FALSE(IsWindowVisible(hwnd));
    SetWindowLong(hwnd, GWL_STYLE, GetWindowLong(hwnd, GWL_STYLE) | WS_DISABLED);
    EXPECT_FALSE(IsWindowEnabled(hwnd));
    EXPECT_TRUE(EnableWindow(hwnd, TRUE));  // it was disabled
    EXPECT_TRUE(IsWindowEnabled(hwnd));
    EXPECT_EQ(log.Count(hwnd, WM_ENABLE), 1);
}

TEST_F(WindowTest, ClassWordsAndLongsReadAndWriteTheSharedClassData)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = LoggedWindowProc;
    wc.cbClsExtra = 6;
    wc.cbWndExtra = 2;
    wc.hInstance = kInstance;
    wc.hbrBackground = COLOR_WINDOW + 1;
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = "Shared";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND a = CreateWindow("Shared", "", WS_POPUP, 0, 0, 1, 1, 0, 0, kInstance, nullptr);
    HWND b = CreateWindow("Shared", "", WS_POPUP, 0, 0, 1, 1, 0, 0, kInstance, nullptr);
    EXPECT_EQ(SetClassLong(a, 2, 0x01020304), 0);
    EXPECT_EQ(GetClassLong(b, 2), 0x01020304);  // one class, one copy
    EXPECT_EQ(GetClassWord(b, 4), 0x0102);
    EXPECT_EQ(GetClassLong(b, 4), 0);           // past the six bytes
    EXPECT_EQ(GetClassWord(a, GCW_CBWNDEXTRA), 2);
    EXPECT_EQ(GetClassWord(a, GCW_CBCLSEXTRA), 6);
    EXPECT_EQ(GetClassWord(a, GCW_STYLE), CS_DBLCLKS);
    EXPECT_EQ(SetClassWord(a, GCW_HBRBACKGROUND, COLOR_BTNFACE + 1), COLOR_WINDOW + 1);
    WNDCLASS info{};
    ASSERT_TRUE(GetClassInfo(kInstance, "Shared", &info));
    EXPECT_EQ(info.hbrBackground, COLOR_BTNFACE + 1);
    // The class procedure as a token, which a program may put back.
    LONG token = GetClassLong(a, GCL_WNDPROC);
    EXPECT_NE(token, 0);
    EXPECT_EQ(SetClassLong(a, GCL_WNDPROC, token), token);
    EXPECT_EQ(GetClassWord(0x7777, GCW_STYLE), 0);
}

TEST_F(WindowTest, MinimisingAndMaximisingChangeTheStateAndRestoreGoesBack)
{
    HWND hwnd = MakeTopLevel(30, 40, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(hwnd));
    RECT client;
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, GetSystemMetrics(SM_CXSCREEN));
    const LoggedMessage* size = log.Last(hwnd, WM_SIZE);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->wParam, SIZE_MAXIMIZED);
    ShowWindow(hwnd, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(hwnd));
    EXPECT_FALSE(IsZoomed(hwnd));
    ShowWindow(hwnd, SW_RESTORE);
    RECT rect;
    GetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect.left, 30);
    EXPECT_EQ(rect.right - rect.left, 300);
    EXPECT_FALSE(IsIconic(hwnd));
}

} // namespace
