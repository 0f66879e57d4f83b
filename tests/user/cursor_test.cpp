// Cursors, carets and the beep.
#include "tests/user/user_fixture.h"

#include "win/gdi.h"
#include "win/module.h"
#include "win/resource.h"

namespace {

using CursorTest = UserTest;

TEST_F(CursorTest, SystemAndModuleCursorsLoadOnceAndBecomeCurrent)
{
    HCURSOR arrow = LoadCursor(0, IDC_ARROW);
    ASSERT_NE(arrow, 0);
    EXPECT_EQ(LoadCursor(0, IDC_ARROW), arrow);
    for (LPCSTR id : {IDC_IBEAM, IDC_WAIT, IDC_CROSS, IDC_SIZENS, IDC_SIZEWE, IDC_SIZENWSE,
                      IDC_SIZENESW, IDC_SIZE, IDC_UPARROW})
        EXPECT_NE(LoadCursor(0, id), 0);
    EXPECT_EQ(LoadCursor(0, MAKEINTRESOURCE(1234)), 0);
    EXPECT_FALSE(DestroyCursor(arrow));

    HINSTANCE module = LoadLibrary((std::string(MARDEL_FIXTURE_BUILD_DIR) + "/rctrip.mrt").c_str());
    ASSERT_GE(module, 32);
    HCURSOR fromModule = LoadCursor(module, "Arrow");
    ASSERT_NE(fromModule, 0);
    EXPECT_EQ(LoadCursor(module, "arrow"), fromModule);
    EXPECT_EQ(LoadCursor(module, "NoSuchCursor"), 0);
    SetCursor(fromModule);
    EXPECT_EQ(GetCursor(), fromModule);
    EXPECT_EQ(SetCursor(arrow), fromModule);
    FreeLibrary(module);

    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    uint8_t planes[4 * 32] = {};
    EXPECT_EQ(CreateCursor(kInstance, 0, 0, 33, 32, planes, planes), 0);
    EXPECT_EQ(CreateCursor(kInstance, 16, 16, 16, 16, planes, planes), 0);  // hot spot outside
    HCURSOR made = CreateCursor(kInstance, 1, 1, 16, 16, planes, planes);
    EXPECT_NE(made, 0);
    EXPECT_TRUE(DestroyCursor(made));
}

TEST_F(CursorTest, AModuleCursorLoadsAgainAfterItWasDestroyedOrUserWasReset)
{
    HINSTANCE module = LoadLibrary((std::string(MARDEL_FIXTURE_BUILD_DIR) + "/rctrip.mrt").c_str());
    ASSERT_GE(module, 32);
    HCURSOR first = LoadCursor(module, "Arrow");
    ASSERT_NE(first, 0);
    EXPECT_TRUE(DestroyCursor(first));
    HCURSOR second = LoadCursor(module, "Arrow");
    ASSERT_NE(second, 0);
    SetCursor(second);
    EXPECT_EQ(GetCursor(), second);

    WinplatTestResetUser();
    HCURSOR third = LoadCursor(module, "Arrow");
    ASSERT_NE(third, 0);
    SetCursor(third);
    EXPECT_EQ(GetCursor(), third);
    FreeLibrary(module);
}

TEST_F(CursorTest, TheClassCursorIsSetOverTheClientAndTheSizingCursorsOverTheFrame)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = kInstance;
    wc.hCursor = LoadCursor(0, IDC_CROSS);
    wc.lpszClassName = "Crossed";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND hwnd = CreateWindow("Crossed", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 200,
                             0, 0, kInstance, nullptr);
    WinplatTestRunUntilIdle();
    WinplatTestMouseMove(200, 200, 0);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_CROSS));
    RECT rect;
    GetWindowRect(hwnd, &rect);
    WinplatTestMouseMove(rect.left + 1, 200, 0);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_SIZEWE));

    RECT clip{150, 150, 160, 160};
    ClipCursor(&clip);
    SetCursorPos(10, 10);
    POINT cursor;
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 150);
    EXPECT_EQ(cursor.y, 150);
    ClipCursor(nullptr);
}

TEST_F(CursorTest, TheCaretInvertsItsRectangleWhileShown)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = kInstance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "Edit";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND hwnd = CreateWindow("Edit", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, kInstance,
                             nullptr);
    WinplatTestRunUntilIdle();
    ASSERT_EQ(WinplatTestScreenPixel(11, 21), RGB(255, 255, 255));
    CreateCaret(hwnd, 0, 2, 10);
    SetCaretPos(10, 20);
    EXPECT_EQ(WinplatTestScreenPixel(11, 21), RGB(255, 255, 255));  // created hidden
    ShowCaret(hwnd);
    EXPECT_EQ(WinplatTestScreenPixel(11, 21), RGB(0, 0, 0));
    EXPECT_EQ(WinplatTestScreenPixel(12, 21), RGB(255, 255, 255));
    POINT pos;
    GetCaretPos(&pos);
    EXPECT_EQ(pos.x, 10);
    // It blinks as time passes in the message loop.
    SetCaretBlinkTime(300);
    EXPECT_EQ(GetCaretBlinkTime(), 300u);
    WinplatAdvanceTestClock(300);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(WinplatTestScreenPixel(11, 21), RGB(255, 255, 255));
    WinplatAdvanceTestClock(300);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(WinplatTestScreenPixel(11, 21), RGB(0, 0, 0));
    HideCaret(hwnd);
    EXPECT_EQ(WinplatTestScreenPixel(11, 21), RGB(255, 255, 255));
    DestroyCaret();
}

TEST_F(CursorTest, BeepsAreRecorded)
{
    MessageBeep(0);
    MessageBeep(0x30u);
    UINT types[4] = {};
    EXPECT_EQ(WinplatTestTakeBeeps(types, 4), 2);
    EXPECT_EQ(types[0], 0u);
    EXPECT_EQ(types[1], 0x30u);
    EXPECT_EQ(WinplatTestTakeBeeps(types, 4), 0);
}

} // namespace

namespace {

using SystemSettingsTest = UserTest;

TEST_F(SystemSettingsTest, ColoursStartAtTheWindowsDefaultsAndChangesReachEveryFrame)
{
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), RGB(0, 0, 128));
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(128, 128, 128));
    EXPECT_EQ(GetSysColor(99), 0u);
    HWND hwnd = MakeTopLevel(0, 0, 50, 50);
    WinplatTestRunUntilIdle();
    int16_t index = COLOR_BACKGROUND;
    COLORREF teal = RGB(0, 128, 128);
    COLORREF previous = GetSysColor(COLOR_BACKGROUND);
    SetSysColors(1, &index, &teal);
    EXPECT_EQ(GetSysColor(COLOR_BACKGROUND), teal);
    EXPECT_EQ(log.Count(hwnd, WM_SYSCOLORCHANGE), 1);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(WinplatTestScreenPixel(300, 300), teal);
    SetSysColors(1, &index, &previous);

    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 20);
    EXPECT_EQ(GetSystemMetrics(SM_CXDOUBLECLK), 4);
    EXPECT_EQ(GetSystemMetrics(999), 0);
    SetDoubleClickTime(0);
    EXPECT_EQ(GetDoubleClickTime(), 500u);
}

} // namespace
