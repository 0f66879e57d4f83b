// Internal to USER: the raw input queue and the state of the keyboard, the
// mouse, the focus and activation.
#pragma once

#include <deque>

#include "platform/user/box.h"
#include "win/user.h"

enum class RawInputKind { MouseMove, ButtonDown, ButtonUp, KeyDown, KeyUp };

// A physical event as the display or a test delivered it.
struct RawInput {
    RawInputKind kind = RawInputKind::MouseMove;
    POINT point{};     // the cursor at the event, screen coordinates
    int button = 0;    // 0 left, 1 right, 2 middle (physical)
    BYTE virtualKey = 0;
    BYTE scanCode = 0;
    DWORD time = 0;
    bool doubleClick = false;  // a second press of the same button soon enough, near enough
    bool altDown = false;      // Alt was held when the key event happened
    bool previouslyDown = false; // the key was already down (auto-repeat)
};

struct InputState {
    std::deque<RawInput> queue;
    // Key state as of the last message taken from the queue (GetKeyState):
    // bit 7 down, bit 0 toggled.
    BYTE messageKeys[256] = {};
    // Physical state as events happen (GetAsyncKeyState): bit 7 down, bit 0
    // toggled; `pressedSinceQuery` for the "pressed since the last call" bit.
    BYTE asyncKeys[256] = {};
    bool pressedSinceQuery[256] = {};
    POINT cursor{};
    bool buttonsSwapped = false;
    UINT doubleClickTime = 500;
    Box clip;                  // ClipCursor area; empty means the whole screen
    HWND capture = 0;
    HWND focus = 0;
    HWND active = 0;
    // The last press as it happened, for double clicks.
    int lastButton = -1;
    DWORD lastPressTime = 0;
    POINT lastPressPoint{};
    bool lastWasDoubleClick = false;
    // Where the last press taken from the queue went: a second press becomes a
    // double click only when it goes to the same window, at the same spot.
    HWND lastPressWindow = 0;
    int lastPressHit = HTNOWHERE;
};

InputState& UserInput();

// Entry points for the display back ends and the test interface.
void UserInputMouseMove(int x, int y, DWORD time);
void UserInputButton(int physicalButton, bool down, DWORD time);
void UserInputKey(BYTE virtualKey, bool down, DWORD time);

// Takes the next input message that matches the filter (window, range), with
// the routing side effects (WM_SETCURSOR, WM_MOUSEACTIVATE, key state) when
// `remove` is set. Answers false when none matches.
bool UserNextInputMessage(MSG* msg, HWND filter, UINT first, UINT last, bool remove);

// The window that owns a screen point for mouse input, and its hit-test code.
HWND UserMouseTarget(POINT screen, int* hitTest);

struct Window;
// A dying window gives up the capture, the focus and its place in the
// double-click memory.
void UserForgetWindowInput(Window* window);
