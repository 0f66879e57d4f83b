// Test hooks of the screen, the input queue and the message loop. Only tests
// call these; the display back end is "headless" in tests.
#pragma once

#include "win/types.h"

// Input as the hardware would give it, in screen coordinates. `time` is the
// event's tick count (0: now); a time ahead of a stopped test clock moves the
// clock to it. Buttons are physical: 0 left, 1 right, 2 middle.
void WinplatTestMouseMove(int x, int y, DWORD time);
void WinplatTestMouseButton(int button, BOOL down, DWORD time);
void WinplatTestKey(BYTE virtualKey, BOOL down, DWORD time);

// Takes and dispatches (after TranslateMessage) every message that is ready,
// paint messages included, until only timers that are not yet due remain.
// Answers how many messages were dispatched.
int WinplatTestRunUntilIdle();

// Called when the program waits for input with none queued: it may inject
// input and answer TRUE, or answer FALSE when it has no more. A wait that
// nothing can end (no timer either) stops the program with a message.
typedef BOOL (*WinplatIdleProc)();
void WinplatTestSetIdleProc(WinplatIdleProc proc);
// Called whenever the program takes the display's pending input (every
// PeekMessage and asynchronous key query), so that a test can feed loops that
// poll the input themselves and never wait; its answer is not used.
void WinplatTestSetPollProc(WinplatIdleProc proc);

// A screen pixel as a COLORREF, or 0xFFFFFFFF outside the screen.
COLORREF WinplatTestScreenPixel(int x, int y);
// Writes the screen as a PNG file; answers FALSE on failure.
BOOL WinplatTestSaveScreen(const char* path);
// The name of the display back end in use ("headless" or "sdl").
const char* WinplatTestDisplayName();

// The MessageBeep calls since the last call: up to `capacity` types are copied
// to `types`; answers how many beeps there were.
int WinplatTestTakeBeeps(UINT* types, int capacity);

// Destroys every window and forgets every application class, timer, hook,
// queued message and input state, as after start-up; the link to other
// instances starts again for the present WINPLAT_SESSION and XDG_RUNTIME_DIR.
void WinplatTestResetUser();
