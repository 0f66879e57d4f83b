// Raw input from the display or tests, turned into mouse and keyboard messages
// as the task takes them from its queue; key state, capture, cursor position.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/display/display.h"
#include "platform/user/clock.h"
#include "platform/user/focus.h"
#include "platform/user/hook.h"
#include "platform/user/input_state.h"
#include "platform/user/startup.h"
#include "platform/user/window_record.h"

InputState& UserInput()
{
    static InputState input;
    return input;
}

// An event without a time happens now.
static DWORD EventTime(DWORD time)
{
    return time ? time : UserTickCount();
}

static POINT ClampToScreen(int x, int y)
{
    InputState& input = UserInput();
    Box area = input.clip;
    if (area.IsEmpty())
        area = Box{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    x = std::clamp(x, area.left, area.right - 1);
    y = std::clamp(y, area.top, area.bottom - 1);
    return POINT{ClampToShort(x), ClampToShort(y)};
}

void UserInputMouseMove(int x, int y, DWORD time)
{
    UserEnsureStarted();
    InputState& input = UserInput();
    time = EventTime(time);
    input.cursor = ClampToScreen(x, y);
    // Moves coalesce: only the latest position of a run of moves is kept.
    if (!input.queue.empty() && input.queue.back().kind == RawInputKind::MouseMove) {
        input.queue.back().point = input.cursor;
        input.queue.back().time = time;
        return;
    }
    RawInput event;
    event.kind = RawInputKind::MouseMove;
    event.point = input.cursor;
    event.time = time;
    input.queue.push_back(event);
}

static BYTE PhysicalButtonKey(int button)
{
    static const BYTE keys[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    return keys[button];
}

// Physical left and right trade places when the buttons are swapped.
static int LogicalButton(int physical)
{
    if (UserInput().buttonsSwapped && physical < 2)
        return 1 - physical;
    return physical;
}

static void SetAsyncKey(BYTE key, bool down)
{
    InputState& input = UserInput();
    bool wasDown = (input.asyncKeys[key] & 0x80) != 0;
    if (down) {
        if (!wasDown) {
            input.pressedSinceQuery[key] = true;
            input.asyncKeys[key] ^= 0x01;
        }
        input.asyncKeys[key] |= 0x80;
    } else {
        input.asyncKeys[key] &= static_cast<BYTE>(~0x80);
    }
}

void UserInputButton(int physicalButton, bool down, DWORD time)
{
    UserEnsureStarted();
    if (physicalButton < 0 || physicalButton > 2)
        return;
    InputState& input = UserInput();
    time = EventTime(time);
    SetAsyncKey(PhysicalButtonKey(physicalButton), down);
    RawInput event;
    event.kind = down ? RawInputKind::ButtonDown : RawInputKind::ButtonUp;
    event.point = input.cursor;
    event.button = physicalButton;
    event.time = time;
    if (down) {
        int halfWidth = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
        int halfHeight = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        event.doubleClick = !input.lastWasDoubleClick && input.lastButton == physicalButton &&
                            time - input.lastPressTime < input.doubleClickTime &&
                            std::abs(event.point.x - input.lastPressPoint.x) <= halfWidth &&
                            std::abs(event.point.y - input.lastPressPoint.y) <= halfHeight;
        input.lastButton = physicalButton;
        input.lastPressTime = time;
        input.lastPressPoint = event.point;
        input.lastWasDoubleClick = event.doubleClick;
    }
    input.queue.push_back(event);
}

void UserInputKey(BYTE virtualKey, bool down, DWORD time)
{
    UserEnsureStarted();
    if (virtualKey == 0)
        return;
    InputState& input = UserInput();
    time = EventTime(time);
    RawInput event;
    event.kind = down ? RawInputKind::KeyDown : RawInputKind::KeyUp;
    event.point = input.cursor;
    event.virtualKey = virtualKey;
    event.time = time;
    event.previouslyDown = (input.asyncKeys[virtualKey] & 0x80) != 0;
    event.altDown = (input.asyncKeys[VK_MENU] & 0x80) != 0 || (virtualKey == VK_MENU && down);
    SetAsyncKey(virtualKey, down);
    input.queue.push_back(event);
}

HWND UserMouseTarget(POINT screen, int* hitTest)
{
    InputState& input = UserInput();
    *hitTest = HTCLIENT;
    if (input.capture && UserWindowFromHandle(input.capture))
        return input.capture;
    HWND hwnd = WindowFromPoint(screen);
    while (hwnd) {
        int hit = static_cast<int16_t>(
            SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)));
        if (hit != HTTRANSPARENT) {
            *hitTest = hit;
            return hwnd;
        }
        // A transparent child lets the point through to its parent.
        Window* window = UserWindowFromHandle(hwnd);
        if (!window || !UserIsChild(window))
            return 0;
        hwnd = window->parent->handle;
    }
    return 0;
}

static WORD MouseKeyFlags(const BYTE* keys)
{
    WORD flags = 0;
    if (keys[VK_LBUTTON] & 0x80)
        flags |= MK_LBUTTON;
    if (keys[VK_RBUTTON] & 0x80)
        flags |= MK_RBUTTON;
    if (keys[VK_MBUTTON] & 0x80)
        flags |= MK_MBUTTON;
    if (keys[VK_SHIFT] & 0x80)
        flags |= MK_SHIFT;
    if (keys[VK_CONTROL] & 0x80)
        flags |= MK_CONTROL;
    return flags;
}

// The message key state after `event`.
static void ApplyToKeys(const RawInput& event, BYTE* keys)
{
    auto set = [&](BYTE key, bool down) {
        bool wasDown = (keys[key] & 0x80) != 0;
        if (down && !wasDown)
            keys[key] ^= 0x01;
        keys[key] = static_cast<BYTE>(down ? (keys[key] | 0x80) : (keys[key] & ~0x80));
    };
    static const BYTE logicalKeys[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    switch (event.kind) {
    case RawInputKind::ButtonDown:
    case RawInputKind::ButtonUp:
        set(logicalKeys[LogicalButton(event.button)], event.kind == RawInputKind::ButtonDown);
        break;
    case RawInputKind::KeyDown:
    case RawInputKind::KeyUp:
        set(event.virtualKey, event.kind == RawInputKind::KeyDown);
        break;
    case RawInputKind::MouseMove:
        break;
    }
}

struct RoutedInput {
    MSG msg{};
    int hit = HTCLIENT;
};

static UINT ButtonMessage(int logicalButton, bool down, bool doubleClick)
{
    static const UINT base[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    if (!down)
        return base[logicalButton] + 1;
    return doubleClick ? base[logicalButton] + 2 : base[logicalButton];
}

static bool RouteMouse(const RawInput& event, RoutedInput& routed)
{
    InputState& input = UserInput();
    HWND target = UserMouseTarget(event.point, &routed.hit);
    Window* window = UserWindowFromHandle(target);
    if (!window)
        return false;
    UINT message = WM_MOUSEMOVE;
    if (event.kind != RawInputKind::MouseMove) {
        bool down = event.kind == RawInputKind::ButtonDown;
        bool doubleClick = false;
        if (down && event.doubleClick && input.lastPressWindow == target &&
            input.lastPressHit == routed.hit) {
            // Non-client double clicks come without CS_DBLCLKS.
            doubleClick = routed.hit != HTCLIENT || (window->windowClass->style & CS_DBLCLKS);
        }
        message = ButtonMessage(LogicalButton(event.button), down, doubleClick);
    }
    BYTE keys[256];
    memcpy(keys, input.messageKeys, sizeof(keys));
    ApplyToKeys(event, keys);
    routed.msg.hwnd = target;
    routed.msg.time = event.time;
    routed.msg.pt = event.point;
    if (routed.hit == HTCLIENT) {
        Box client = UserScreenClientBox(window);
        routed.msg.message = message;
        routed.msg.wParam = MouseKeyFlags(keys);
        routed.msg.lParam = MAKELPARAM(ClampToShort(event.point.x - client.left),
                                       ClampToShort(event.point.y - client.top));
    } else {
        routed.msg.message = message - (WM_MOUSEMOVE - WM_NCMOUSEMOVE);
        routed.msg.wParam = static_cast<WPARAM>(routed.hit);
        routed.msg.lParam = MAKELPARAM(event.point.x, event.point.y);
    }
    return true;
}

static bool RouteKey(const RawInput& event, RoutedInput& routed)
{
    InputState& input = UserInput();
    bool down = event.kind == RawInputKind::KeyDown;
    HWND target = input.focus;
    bool system = event.altDown || event.virtualKey == VK_F10;
    if (!target || !UserWindowFromHandle(target)) {
        // Without a focus, keys go to the active window as system keys.
        target = input.active;
        system = true;
    }
    if (!UserWindowFromHandle(target))
        return false;
    UINT message = down ? WM_KEYDOWN : WM_KEYUP;
    if (system)
        message = down ? WM_SYSKEYDOWN : WM_SYSKEYUP;
    DWORD flags = 1;  // repeat count
    flags |= static_cast<DWORD>(event.scanCode) << 16;
    if (event.altDown)
        flags |= 1u << 29;
    if (event.previouslyDown || !down)
        flags |= 1u << 30;
    if (!down)
        flags |= 1u << 31;
    routed.msg.hwnd = target;
    routed.msg.message = message;
    routed.msg.wParam = event.virtualKey;
    routed.msg.lParam = static_cast<LPARAM>(flags);
    routed.msg.time = event.time;
    routed.msg.pt = event.point;
    return true;
}

static bool Route(const RawInput& event, RoutedInput& routed)
{
    if (event.kind == RawInputKind::KeyDown || event.kind == RawInputKind::KeyUp)
        return RouteKey(event, routed);
    return RouteMouse(event, routed);
}

static bool Matches(const MSG& msg, HWND filter, UINT first, UINT last)
{
    if ((first || last) && (msg.message < first || msg.message > last))
        return false;
    if (!filter || msg.hwnd == filter)
        return true;
    Window* window = UserWindowFromHandle(msg.hwnd);
    Window* parent = UserWindowFromHandle(filter);
    return window && parent && UserIsAncestor(parent, window);
}

static bool IsButtonDown(UINT message)
{
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
           message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK ||
           message == WM_MBUTTONDBLCLK || message == WM_NCLBUTTONDOWN ||
           message == WM_NCRBUTTONDOWN || message == WM_NCMBUTTONDOWN ||
           message == WM_NCLBUTTONDBLCLK || message == WM_NCRBUTTONDBLCLK ||
           message == WM_NCMBUTTONDBLCLK;
}

static UINT ClientMouseMessage(UINT message)
{
    if (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK)
        return message + (WM_MOUSEMOVE - WM_NCMOUSEMOVE);
    return message;
}

// A press in a child window is told to its ancestors (WM_PARENTNOTIFY with
// the button message and the point in each ancestor's client coordinates),
// up to the first that asked not to hear of it.
static void NotifyParentsOfClick(HWND target, UINT message, POINT screen)
{
    if (message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK)
        message -= 2;
    Window* window = UserWindowFromHandle(target);
    while (window && UserIsChild(window) && !(window->exStyle & WS_EX_NOPARENTNOTIFY)) {
        Window* parent = window->parent;
        Box client = UserScreenClientBox(parent);
        HWND parentHandle = parent->handle;
        SendMessage(parentHandle, WM_PARENTNOTIFY, message,
                    MAKELPARAM(ClampToShort(screen.x - client.left),
                               ClampToShort(screen.y - client.top)));
        window = UserWindowFromHandle(parentHandle);
    }
}

// WM_CHILDACTIVATE goes to each child window between the top-level window
// and the clicked one, the outermost first; a window may destroy the rest.
static void SendChildActivate(HWND target)
{
    std::vector<HWND> chain;
    for (Window* window = UserWindowFromHandle(target); window && UserIsChild(window);
         window = window->parent)
        chain.push_back(window->handle);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (UserWindowFromHandle(*it))
            SendMessage(*it, WM_CHILDACTIVATE, 0, 0);
    }
}

// What a mouse message does on its way out of the queue: the cursor shape is
// set and a click into an inactive window may activate it, and may be eaten.
// Answers false when the message is to be dropped.
static bool MouseSideEffects(const RoutedInput& routed)
{
    InputState& input = UserInput();
    HWND target = routed.msg.hwnd;
    UINT mouseMessage = ClientMouseMessage(routed.msg.message);
    if (!input.capture) {
        SendMessage(target, WM_SETCURSOR, target, MAKELPARAM(routed.hit, mouseMessage));
        if (!UserWindowFromHandle(target))
            return false;
    }
    if (!IsButtonDown(routed.msg.message))
        return true;
    NotifyParentsOfClick(target, mouseMessage, routed.msg.pt);
    if (!UserWindowFromHandle(target))
        return false;
    input.lastPressWindow = target;
    input.lastPressHit = routed.hit;
    Window* window = UserWindowFromHandle(target);
    Window* top = UserTopLevel(window);
    if (!top || top == UserDesktop() || input.capture)
        return true;
    // A child window is never the active window, so a click in one always
    // asks: that is how a click in an MDI child makes it the active child.
    bool child = UserIsChild(window);
    if (input.active == top->handle && !child)
        return true;
    HWND topHandle = top->handle;
    LRESULT answer = SendMessage(target, WM_MOUSEACTIVATE, topHandle,
                                 MAKELPARAM(routed.hit, mouseMessage));
    bool activate = answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT || answer == 0;
    top = UserWindowFromHandle(topHandle);
    if (top && activate && input.active != topHandle)
        UserActivate(top, true);
    if (activate && child && UserWindowFromHandle(target))
        SendChildActivate(target);
    return answer != MA_ACTIVATEANDEAT && answer != MA_NOACTIVATEANDEAT &&
           UserWindowFromHandle(target);
}

bool UserNextInputMessage(MSG* msg, HWND filter, UINT first, UINT last, bool remove)
{
    InputState& input = UserInput();
    size_t index = 0;
    while (index < input.queue.size()) {
        RawInput event = input.queue[index];
        RoutedInput routed;
        bool routable = Route(event, routed);
        if (routable && !Matches(routed.msg, filter, first, last)) {
            ++index;
            continue;
        }
        if (!routable) {
            // Input with no window to go to still changes the key state.
            input.queue.erase(input.queue.begin() + static_cast<ptrdiff_t>(index));
            ApplyToKeys(event, input.messageKeys);
            continue;
        }
        if (!remove) {
            *msg = routed.msg;
            return true;
        }
        input.queue.erase(input.queue.begin() + static_cast<ptrdiff_t>(index));
        ApplyToKeys(event, input.messageKeys);
        bool keep = true;
        bool key = event.kind == RawInputKind::KeyDown || event.kind == RawInputKind::KeyUp;
        if (key) {
            if (UserHasHooks(WH_KEYBOARD) &&
                UserCallHooks(WH_KEYBOARD, HC_ACTION, routed.msg.wParam, routed.msg.lParam))
                keep = false;
        } else {
            keep = MouseSideEffects(routed);
        }
        if (!keep)
            continue;
        *msg = routed.msg;
        return true;
    }
    return false;
}

void UserForgetWindowInput(Window* window)
{
    InputState& input = UserInput();
    HWND hwnd = window->handle;
    if (input.capture == hwnd)
        input.capture = 0;
    if (input.focus == hwnd)
        input.focus = 0;
    if (input.active == hwnd)
        input.active = 0;
    if (input.lastPressWindow == hwnd)
        input.lastPressWindow = 0;
}

int GetKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    BYTE state = UserInput().messageKeys[virtualKey];
    return static_cast<int16_t>(((state & 0x80) ? 0x8000 : 0) | (state & 0x01));
}

// Programs poll the asynchronous state in loops of their own that take no
// messages (a drag until the button comes up): the display's pending input is
// taken first, as the hardware state would be current, and the screen is
// shown, as drawing on a screen is seen at once.
static void TakeHardwareInput()
{
    DisplayPollInput();
    DisplayPresent();
}

int GetAsyncKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    TakeHardwareInput();
    InputState& input = UserInput();
    bool down = (input.asyncKeys[virtualKey] & 0x80) != 0;
    bool pressed = input.pressedSinceQuery[virtualKey];
    input.pressedSinceQuery[virtualKey] = false;
    return static_cast<int16_t>((down ? 0x8000 : 0) | (pressed ? 0x0001 : 0));
}

void GetKeyboardState(BYTE* state)
{
    if (state)
        memcpy(state, UserInput().messageKeys, 256);
}

void SetKeyboardState(const BYTE* state)
{
    if (state)
        memcpy(UserInput().messageKeys, state, 256);
}

HWND SetCapture(HWND hwnd)
{
    InputState& input = UserInput();
    HWND previous = input.capture;
    if (!UserWindowFromHandle(hwnd))
        return 0;
    input.capture = hwnd;
    return previous;
}

void ReleaseCapture()
{
    InputState& input = UserInput();
    if (!input.capture)
        return;
    input.capture = 0;
    // The window under the cursor gets its shape back.
    UserInputMouseMove(input.cursor.x, input.cursor.y, 0);
}

HWND GetCapture()
{
    return UserInput().capture;
}

void GetCursorPos(LPPOINT point)
{
    UserEnsureStarted();
    TakeHardwareInput();
    if (point)
        *point = UserInput().cursor;
}

void SetCursorPos(int x, int y)
{
    UserInputMouseMove(x, y, 0);
}

BOOL SwapMouseButton(BOOL swap)
{
    InputState& input = UserInput();
    bool previous = input.buttonsSwapped;
    input.buttonsSwapped = swap != FALSE;
    return previous ? TRUE : FALSE;
}

UINT GetDoubleClickTime()
{
    return UserInput().doubleClickTime;
}

void SetDoubleClickTime(UINT milliseconds)
{
    UserInput().doubleClickTime = milliseconds ? milliseconds : 500;
}

void UserResetInput()
{
    InputState& input = UserInput();
    input = InputState{};
}
