// Test hooks of the system information calls. Only tests call these.
#pragma once

#include "win/types.h"

// GetVersion answers Windows major.minor (3, 0 for Windows 3.0) until reset.
void WinplatSetWindowsVersion(BYTE major, BYTE minor);

// GetVersion answers Windows 3.10 again.
void WinplatResetWindowsVersion();

// How many times DebugBreak was called in this process.
DWORD WinplatDebugBreakCount();
