// While the program is busy, an outside resource monitor can follow it: each
// step of the busy cursor sends the monitor's window a plain WM_USER. The
// monitor is the top-level window whose task's module is named by WIN.INI
// [Mardel] ResourceMonitor ("RESMON" by default); without one nothing is sent.
#pragma once

#include "win/types.h"

// The monitor's answer to the message, 0 when there is no monitor.
LRESULT PollResourceMonitor();

// The EnumWindows callback that looks for the monitor's window; `pair` points
// to the remembered task and window. FALSE (stop) when it is found.
BOOL ENUMAPPLWINDOWSPROC(HWND window, LPARAM pair);

// Forgets the remembered monitor and the module name read from WIN.INI.
void ForgetResourceMonitor();
