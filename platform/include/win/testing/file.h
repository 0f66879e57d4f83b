// Test hooks of the file calls: making a chosen open, read, write, commit or
// rename fail (or a write come up short) as the host's call would, counting
// the calls, and stopping at a known call. Only tests call these.
#pragma once

#include "win/types.h"

// The kinds of file call the hooks count.
enum WinplatFileCall {
    WINPLAT_FILE_OPEN,   // _lopen, _lcreat, OpenFile (every style that opens), _dos_creatnew
    WINPLAT_FILE_READ,   // _lread
    WINPLAT_FILE_WRITE,  // _lwrite, the empty write that ends a file included
    WINPLAT_FILE_COMMIT, // _commit
    WINPLAT_FILE_RENAME, // _rename, MoveFileEx
    WINPLAT_FILE_CALL_KINDS
};

// The nth call of `call` from now (1 = the very next one) fails: opens and
// writes answer HFILE_ERROR, reads HFILE_ERROR, commits and _rename -1,
// MoveFileEx FALSE, and nothing is done. Replaces any injection already
// pending for that kind.
void WinplatFailFileCall(WinplatFileCall call, DWORD nth);

// The nth write from now moves only half its bytes (rounded down; none of a
// single byte) and answers that count, as a full disk does.
void WinplatShortenFileWrite(DWORD nth);

// No injected failures and no call procedure from now on; the counters start
// again from 0.
void WinplatResetFileTesting();

struct WinplatFileCounters {
    DWORD calls[WINPLAT_FILE_CALL_KINDS]; // calls of each kind since the reset
    DWORD injectedFailures;               // calls failed or shortened by the hooks
};

WinplatFileCounters WinplatGetFileCounters();

// Called before every counted call with its kind and its number among the
// calls of that kind since the reset (1 = the first): a test stops a process
// at a known moment from here. 0 removes it.
typedef void (*WinplatFileCallProc)(WinplatFileCall call, DWORD number);
void WinplatSetFileCallProc(WinplatFileCallProc proc);
