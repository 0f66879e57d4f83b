// The message block of the Japanese input method's message entry: a function
// code, its word argument and three long arguments, in a shareable global
// block handed over by handle. The entry itself lives in the input method's
// own module, found at run time.
#pragma once

#include <cstddef>

#include "win/types.h"

#pragma pack(push, 1)
struct IMESTRUCT {
    WORD fnc;
    WORD wParam;
    WORD wCount;
    WORD dchSource;
    WORD dchDest;
    DWORD lParam1;
    DWORD lParam2;
    DWORD lParam3;
};
#pragma pack(pop)
static_assert(sizeof(IMESTRUCT) == 22 && offsetof(IMESTRUCT, lParam1) == 10, "IMESTRUCT is 22 bytes");

// Composition window placements (IMESTRUCT.wParam of the move function).
#define MCW_WINDOW 0x0002
#define MCW_VERTICAL 0x0008
