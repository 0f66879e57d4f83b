// Test hooks of the tick count: a stopped clock that only moves when a test
// moves it. Only tests call these.
#pragma once

#include "win/types.h"

// GetTickCount answers `ticks` until the clock is advanced, set again or given
// back to real time.
void WinplatSetTestClock(DWORD ticks);

// Moves the stopped clock on by `ticks`, wrapping as a DWORD. Stops the clock
// at the current real time first when it was running.
void WinplatAdvanceTestClock(DWORD ticks);

// GetTickCount follows real time again.
void WinplatUseRealClock();

// TRUE while the clock is stopped (set or advanced by a test).
BOOL WinplatTestClockStopped();
