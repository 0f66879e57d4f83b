// Timer 66 of the frame: after a fast load, the tools that still owe menu
// items are loaded one at a time in the background, a menu after the other,
// so that the menus are complete before the user opens them.
#pragma once

#include <cstdint>

#include "win/types.h"

constexpr UINT kBackgroundMenuLoadTimer = 66;
constexpr UINT kBackgroundMenuLoadPeriod = 1000;
// How many menus are served.
constexpr int16_t kBackgroundMenuCount = 7;

// Starts the timer on the frame window (nothing without a frame).
void StartBackgroundMenuLoad();
// Kills the timer and resets the menu counter to 0.
void StopBackgroundMenuLoad();
BOOL BackgroundMenuLoadRunning();
// The index (0-7) of the next menu to serve.
int16_t BackgroundMenuLoadCounter();

void BACKGROUNDMENULOADPROC(HWND window, UINT message, UINT id, DWORD time);
