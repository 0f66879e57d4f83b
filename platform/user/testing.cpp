// The test interface of USER and the display (win/testing/display.h).
#include "platform/display/display.h"
#include "platform/user/input_state.h"
#include "platform/user/screen.h"
#include "platform/user/startup.h"
#include "win/system.h"
#include "win/testing/clock.h"
#include "win/testing/display.h"
#include "win/user.h"

static DWORD StampedTime(DWORD time)
{
    if (time && static_cast<int32_t>(time - GetTickCount()) > 0)
        WinplatSetTestClock(time);
    return time;
}

void WinplatTestMouseMove(int x, int y, DWORD time)
{
    UserInputMouseMove(x, y, StampedTime(time));
}

void WinplatTestMouseButton(int button, BOOL down, DWORD time)
{
    UserInputButton(button, down != FALSE, StampedTime(time));
}

void WinplatTestKey(BYTE virtualKey, BOOL down, DWORD time)
{
    UserInputKey(virtualKey, down != FALSE, StampedTime(time));
}

int WinplatTestRunUntilIdle()
{
    int count = 0;
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Put it back for the program's own loop.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        ++count;
    }
    DisplayPresent(true);
    return count;
}

COLORREF WinplatTestScreenPixel(int x, int y)
{
    UserEnsureStarted();
    return DisplayPixel(UserScreenSurface(), x, y);
}

BOOL WinplatTestSaveScreen(const char* path)
{
    UserEnsureStarted();
    if (!path)
        return FALSE;
    return DisplaySavePng(UserScreenSurface(), path) ? TRUE : FALSE;
}

const char* WinplatTestDisplayName()
{
    UserEnsureStarted();
    return DisplayName();
}

int WinplatTestTakeBeeps(UINT* types, int capacity)
{
    std::vector<UINT> beeps = DisplayTakeBeeps();
    for (int i = 0; i < capacity && types && i < static_cast<int>(beeps.size()); ++i)
        types[i] = beeps[static_cast<size_t>(i)];
    return static_cast<int>(beeps.size());
}

void WinplatTestResetUser()
{
    UserResetForTests();
}
