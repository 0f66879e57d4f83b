// Test interface of SHELL: dropping files, reloading the registration
// database, and the WinHelp requests made.
#pragma once

#include "win/types.h"

// Drops `count` files at screen point (x, y): the window there, or its nearest
// ancestor, that accepts files gets WM_DROPFILES posted. FALSE when none does.
BOOL WinplatTestDropFiles(int x, int y, const char* const* files, int count);

// Forgets the registration database held in memory; the next call reads the file.
void WinplatTestReloadRegistry();

struct WinplatHelpRequest {
    HWND hwnd;
    char file[260];
    UINT command;
    DWORD data;     // the low 32 bits of the data
    char key[256];  // the keyword of HELP_KEY and HELP_PARTIALKEY
};
// Copies and forgets the WinHelp requests made so far; answers how many there were.
int WinplatTestTakeHelpRequests(WinplatHelpRequest* requests, int capacity);
