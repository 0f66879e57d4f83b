// The focus and the active window.
#include "platform/user/focus.h"
#include "platform/user/input_state.h"
#include "platform/user/startup.h"

HWND GetFocus()
{
    return UserInput().focus;
}

HWND GetActiveWindow()
{
    return UserInput().active;
}

static void ChangeFocus(HWND newFocus)
{
    InputState& input = UserInput();
    HWND old = input.focus;
    if (old == newFocus)
        return;
    input.focus = newFocus;
    if (old && UserWindowFromHandle(old))
        SendMessage(old, WM_KILLFOCUS, newFocus, 0);
    // The old window may have moved the focus elsewhere meanwhile.
    if (input.focus != newFocus || !UserWindowFromHandle(newFocus))
        return;
    SendMessage(newFocus, WM_SETFOCUS, old, 0);
}

HWND SetFocus(HWND hwnd)
{
    InputState& input = UserInput();
    HWND previous = input.focus;
    if (!hwnd) {
        ChangeFocus(0);
        return previous;
    }
    Window* window = UserWindowFromHandle(hwnd);
    if (!window || window == UserDesktop())
        return 0;
    // A window inside a disabled or hidden top-level chain cannot take it.
    for (Window* w = window; w && w != UserDesktop(); w = w->parent) {
        if (w->style & WS_DISABLED)
            return 0;
    }
    Window* top = UserTopLevel(window);
    if (input.active != top->handle) {
        UserActivate(top, false);
        window = UserWindowFromHandle(hwnd);
        if (!window)
            return 0;
        // Activation gave the focus to the top-level window; move it on.
    }
    ChangeFocus(hwnd);
    return UserWindowFromHandle(previous) ? previous : 0;
}

static void SendActivateApp(bool active, HWND other)
{
    for (HWND hwnd : UserAllWindowHandles()) {
        Window* window = UserWindowFromHandle(hwnd);
        if (window && window->parent == UserDesktop() && window->task == UserCurrentTask())
            SendMessage(hwnd, WM_ACTIVATEAPP, active ? TRUE : FALSE,
                        static_cast<LPARAM>(GetWindowTask(other)));
    }
}

static void Deactivate(HWND old, HWND next)
{
    Window* window = UserWindowFromHandle(old);
    if (!window)
        return;
    // Win 3.1 names the window being activated in the low word here.
    SendMessage(old, WM_NCACTIVATE, FALSE, MAKELPARAM(next, 0));
    window = UserWindowFromHandle(old);
    if (!window)
        return;
    SendMessage(old, WM_ACTIVATE, WA_INACTIVE,
                MAKELPARAM(next, (window->style & WS_MINIMIZE) ? 1 : 0));
}

void UserActivate(Window* window, bool mouse)
{
    InputState& input = UserInput();
    HWND hwnd = window ? window->handle : 0;
    HWND old = input.active;
    if (old == hwnd)
        return;
    if (window && (window == UserDesktop() || UserIsChild(window)))
        return;
    input.active = hwnd;
    Deactivate(old, hwnd);
    if (input.active != hwnd)
        return;
    if (!hwnd) {
        SendActivateApp(false, 0);
        ChangeFocus(0);
        return;
    }
    if (!old || !UserWindowFromHandle(old))
        SendActivateApp(true, old);
    window = UserWindowFromHandle(hwnd);
    if (!window || input.active != hwnd)
        return;
    if (window->owner)
        window->owner->lastActivePopup = hwnd;
    window->lastActivePopup = hwnd;
    if (UserDesktop()->children.front() != window)
        SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    window = UserWindowFromHandle(hwnd);
    if (!window || input.active != hwnd)
        return;
    SendMessage(hwnd, WM_NCACTIVATE, TRUE, MAKELPARAM(old, 0));
    window = UserWindowFromHandle(hwnd);
    if (!window || input.active != hwnd)
        return;
    SendMessage(hwnd, WM_ACTIVATE, mouse ? WA_CLICKACTIVE : WA_ACTIVE,
                MAKELPARAM(old, (window->style & WS_MINIMIZE) ? 1 : 0));
}

HWND SetActiveWindow(HWND hwnd)
{
    InputState& input = UserInput();
    HWND previous = input.active;
    Window* window = UserWindowFromHandle(hwnd);
    if (!window || window == UserDesktop())
        return 0;
    window = UserTopLevel(window);
    if (!(window->style & WS_VISIBLE) || (window->style & WS_DISABLED))
        return 0;
    UserActivate(window, false);
    return previous;
}

void UserActivateOtherThan(HWND leaving)
{
    Window* window = UserWindowFromHandle(leaving);
    Window* next = nullptr;
    if (window && window->owner && (window->owner->style & WS_VISIBLE) &&
        !(window->owner->style & WS_DISABLED))
        next = window->owner;
    if (!next) {
        for (Window* candidate : UserDesktop()->children) {
            if (candidate != window && (candidate->style & WS_VISIBLE) &&
                !(candidate->style & WS_DISABLED) && !candidate->destroying) {
                next = candidate;
                break;
            }
        }
    }
    UserActivate(next, false);
}

void UserFocusLeavesTree(HWND hwnd)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window)
        return;
    InputState& input = UserInput();
    auto inTree = [&](HWND other) {
        Window* w = UserWindowFromHandle(other);
        return other == hwnd || (w && UserIsAncestor(window, w));
    };
    if (input.capture && inTree(input.capture))
        ReleaseCapture();
    if (input.active && inTree(input.active))
        UserActivateOtherThan(input.active);
    if (input.focus && inTree(input.focus))
        ChangeFocus(0);
}

// The display's window lost or regained the keyboard (another program was
// switched to): the program's active window is deactivated with
// WM_ACTIVATEAPP, and comes back on return.
static HWND activeBeforeLeaving = 0;

void UserApplicationDeactivated()
{
    InputState& input = UserInput();
    if (!input.active)
        return;
    activeBeforeLeaving = input.active;
    UserActivate(nullptr, false);
}

void UserApplicationActivated()
{
    Window* window = UserWindowFromHandle(activeBeforeLeaving);
    activeBeforeLeaving = 0;
    if (window && (window->style & WS_VISIBLE) && !UserInput().active)
        UserActivate(window, false);
}
