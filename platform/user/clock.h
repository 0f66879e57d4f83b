// Internal to USER: the one place that reads the time (message times, timers,
// double clicks): GetTickCount, which tests may stop (win/testing/clock.h).
#pragma once

#include "win/types.h"

DWORD UserTickCount();
// True while a test holds the clock still.
bool UserClockStopped();
// Moves a clock that a test stopped on by `milliseconds`: a wait that only a
// timer can end would otherwise never end.
void UserMoveStoppedClock(DWORD milliseconds);
