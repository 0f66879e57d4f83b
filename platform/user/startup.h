// Internal to USER: bringing the window system up on first use (the screen,
// the display back end, the desktop window and the system classes).
#pragma once

#include "platform/user/window_record.h"

void UserEnsureStarted();

WindowClass* UserRegisterSystemClass(const WNDCLASS* wc);
// Removes every application class that no window uses (tests between cases).
void UserUnregisterApplicationClasses();
// The current task's handle (one task: the program).
HTASK UserCurrentTask();

// Puts USER back to its state after start-up: no windows, classes, timers,
// hooks, queued messages or input (the test interface uses it between cases).
void UserResetForTests();
void UserResetInput();
void UserResetCursors();
