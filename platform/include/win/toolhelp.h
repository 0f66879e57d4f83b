// TOOLHELP: what the platform tells about its own tables (global heap, modules).
//
// The records keep the layout of the 16-bit TOOLHELP, whose structures are
// packed to 2 bytes; each caller sets dwSize to sizeof the record first, and a
// call given any other size fails.
#pragma once

#include "win/types.h"

#pragma pack(push, 2)

// ---- Global heap ----

struct tagGLOBALINFO {
    DWORD dwSize;
    WORD wcItems;     // blocks on the global heap
    WORD wcItemsFree; // free blocks kept by the heap (this heap keeps none)
    WORD wcItemsLRU;  // discardable blocks
};
typedef tagGLOBALINFO GLOBALINFO;
typedef GLOBALINFO* LPGLOBALINFO;
static_assert(sizeof(GLOBALINFO) == 10, "GLOBALINFO is 10 bytes");

#pragma pack(pop)

// Fills *info about the global heap; FALSE when info is null or its dwSize is wrong.
BOOL GlobalInfo(GLOBALINFO* info);
