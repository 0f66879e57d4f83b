// System information: the tick count, the Windows version, the free share of
// the system resource heaps, and the debugger break.
#pragma once

#include "win/types.h"

// Milliseconds since the system started, wrapping as a DWORD (about every
// 49.7 days). Tests may stop and set this clock (win/testing/clock.h).
DWORD GetTickCount();

// The Windows version in the low word (major version in its low byte, minor in
// its high byte: 3.10 is 0x0A03) and the MS-DOS version in the high word (major
// in its high byte, minor in its low byte).
DWORD GetVersion();

// The task of the running program (the one task of this process).
HTASK GetCurrentTask();

#define GFSR_SYSTEMRESOURCES 0x0000
#define GFSR_GDIRESOURCES 0x0001
#define GFSR_USERRESOURCES 0x0002

// The free part, in percent, of the GDI heap, of the USER heap, or of the
// fuller of the two (GFSR_SYSTEMRESOURCES); 0 for an unknown selector.
UINT GetFreeSystemResources(UINT resource);

// Stops in the debugger when one is attached; otherwise does nothing but count
// (win/testing/system.h).
void DebugBreak();
