// Internal to USER: timers as a source of WM_TIMER messages.
#pragma once

#include "win/user.h"

// Takes a WM_TIMER for a due timer that matches the filter; `remove` restarts
// the timer's period. Answers false when none is due.
bool UserNextTimerMessage(MSG* msg, HWND filter, UINT first, UINT last, bool remove);
// Milliseconds until the next timer is due (0 when one is due now); false when
// there are no timers.
bool UserTimeToNextTimer(DWORD* milliseconds);
void UserKillWindowTimers(HWND hwnd);
void UserKillAllTimers();
