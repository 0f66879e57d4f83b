// The mouse cursor: the animated busy cursor that long operations step, and
// the bookkeeping of the cursor the program set last. Cursors are the
// program's cursor resources, loaded by number.
#pragma once

#include <cstdint>

#include "win/types.h"

// The busy cursor's frames are cursors 40 to 50.
constexpr int16_t kFirstBusyCursor = 40;
constexpr int16_t kLastBusyCursor = 50;

// Steps the busy cursor. Long loops call it as often as they like: it changes
// the cursor at most every 120 ms and restarts the animation after a pause.
void SpinBusyCursor();
// Starts the busy cursor's 120 ms afresh, so that an operation that ends
// sooner shows no busy frame.
void RestartBusyCursorClock();

// While suspended (calls nest) the busy cursor changes nothing.
void SuspendCursorSpin();
void ResumeCursorSpin();
// True while a suspension is in force.
bool CursorSpinSuspended();

// Sets the cursor and remembers it as the current one.
void SetCursorShape(HCURSOR cursor);
// The cursor last set with SetCursorShape before Windows 3.10 (where the
// system's answer cannot be trusted), the system's current cursor after.
HCURSOR GetCurrentCursor();
// Sets the system arrow.
void InitCursor();

// Sets the cursor of the current tool for the view point (x in the low
// word, y in the high word); nothing while the cursor is suspended or when
// the tool chooses none. A cursor that does not load changes nothing.
void SetToolCursor(int32_t point);

// Hides the pointer while the user types in the active document view; the
// message loop shows it again at the next mouse move.
void ObscureCursor();
// True while ObscureCursor keeps the pointer hidden.
bool CursorObscured();
// The message loop's step: a mouse move (in or outside a client area)
// shows an obscured pointer again.
void RevealObscuredCursor(UINT message);

// Set when a busy frame was shown: the message loop then has the window under
// the pointer choose its cursor again at the next message, and clears it.
bool BusyCursorShown();
void ClearBusyCursorShown();
