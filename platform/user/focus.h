// Internal to USER: focus and activation as windows come and go.
#pragma once

#include "platform/user/window_record.h"

// Makes `window` (a top-level window) the active window, with the messages
// Windows sends; `mouse` marks activation by a click (WA_CLICKACTIVE).
void UserActivate(Window* window, bool mouse);
// The window that becomes active when `leaving` (being hidden or destroyed)
// was the active one: its owner, else the topmost other visible top-level window.
void UserActivateOtherThan(HWND leaving);
// The focus, the capture and the active window leave the window `hwnd` and its
// descendants.
void UserFocusLeavesTree(HWND hwnd);
// The display's window lost or regained the keyboard to another program.
void UserApplicationDeactivated();
void UserApplicationActivated();
