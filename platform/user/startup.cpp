// Bringing USER up: the screen, the display back end, the desktop window and
// the system classes; and putting it back to a clean state for tests.
#include "platform/display/display.h"
#include "platform/user/caret.h"
#include "platform/user/clipboard.h"
#include "platform/user/hook.h"
#include "platform/user/input_state.h"
#include "platform/user/instance_link.h"
#include "platform/user/listbox.h"
#include "platform/user/message_queue.h"
#include "platform/user/paint_state.h"
#include "platform/user/screen.h"
#include "platform/user/screen_draw.h"
#include "platform/user/scroll_bar.h"
#include "platform/user/dialog.h"
#include "platform/user/control_classes.h"
#include "platform/user/mdi.h"
#include "platform/user/startup.h"
#include "platform/user/timer.h"
#include "platform/user/window_dc.h"
#include "win/system.h"

static Window* desktop = nullptr;
static bool starting = false;

// The program is the one task of this process.
static constexpr HTASK kProgramTask = 0x0010;

HTASK UserCurrentTask()
{
    return kProgramTask;
}

HTASK GetCurrentTask()
{
    return kProgramTask;
}

Window* UserDesktop()
{
    UserEnsureStarted();
    return desktop;
}

// The desktop paints the screen behind every top-level window.
static LRESULT DesktopProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND: {
        Window* window = UserWindowFromHandle(hwnd);
        if (!window)
            return 0;
        BoxSet area = UserVisibleArea(window, false, true);
        area.IntersectWith(UserPaintArea(window));
        UserScreenFill(area, UserScreenWindowBox(window), GetSysColor(COLOR_BACKGROUND));
        return 1;
    }
    case WM_NCHITTEST:
        return HTCLIENT;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

static void CreateDesktop()
{
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DesktopProc;
    wc.lpszClassName = "#32769";
    WindowClass* windowClass = UserRegisterSystemClass(&wc);
    Surface* screen = UserScreenSurface();
    desktop = new Window;
    desktop->windowClass = windowClass;
    desktop->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    desktop->rect = Box{0, 0, screen ? screen->width : 0, screen ? screen->height : 0};
    desktop->client = desktop->rect;
    desktop->proc = DesktopProc;
    desktop->task = kProgramTask;
    desktop->created = true;
    windowClass->windowCount++;
    UserAddWindow(desktop);
    desktop->update.Add(desktop->client);
    desktop->eraseNeeded = true;
}

void UserEnsureStarted()
{
    if (desktop || starting)
        return;
    starting = true;
    UserCreateScreen();
    UserAttachScreenToGdi(UserScreenSurface());
    DisplayStart(UserScreenSurface());
    CreateDesktop();
    UserRegisterScrollBarClass();
    UserRegisterDialogClass();
    UserRegisterButtonClass();
    UserRegisterStaticClass();
    UserRegisterEditClass();
    UserRegisterListBoxClass();
    UserRegisterComboBoxClass();
    UserRegisterMdiClientClass();
    UserStartInstanceLink();
    starting = false;
}

void UserResetForTests()
{
    UserEnsureStarted();
    // Top-level windows first (they take their children and owned windows).
    for (;;) {
        std::vector<HWND> handles;
        for (Window* window : desktop->children)
            handles.push_back(window->handle);
        if (handles.empty())
            break;
        for (HWND hwnd : handles)
            DestroyWindow(hwnd);
    }
    UserReleaseDeadWindows();
    UserResetClipboard();
    UserResetDialogs();
    UserUnregisterApplicationClasses();
    UserKillAllTimers();
    UserRemoveAllHooks();
    UserResetQueue();
    UserResetInput();
    UserResetCaret();
    UserResetCursors();
    DisplayTakeBeeps();
    // The link follows the environment of the moment (WINPLAT_SESSION).
    UserStopInstanceLink();
    UserStartInstanceLink();
    desktop->update.Clear();
    desktop->update.Add(desktop->client);
    desktop->eraseNeeded = true;
}
