// Test hooks of the global heap: making allocations fail on demand, so that
// every out-of-memory path can be exercised, and counting what the heap was
// asked to do. Only tests call these.
#pragma once

#include "win/types.h"

// Failure count meaning "every one from the nth on".
#define WINPLAT_FAIL_ALWAYS 0xFFFFFFFFUL

// The nth allocation or resize from now (1 = the very next one) fails, and so
// do the count − 1 after it. Allocations are GlobalAlloc calls; resizes are
// GlobalReAlloc calls that change a size (not GMEM_MODIFY, not a discard).
// Replaces any injection already pending.
void WinplatFailAllocation(DWORD nth, DWORD count = 1);

// No injected failures from now on; the counters below start again from 0.
void WinplatResetMemoryTesting();

struct WinplatMemoryCounters {
    DWORD allocations;      // GlobalAlloc calls
    DWORD resizes;          // size-changing GlobalReAlloc calls
    DWORD compactions;      // GlobalCompact calls
    DWORD injectedFailures; // allocations and resizes failed by WinplatFailAllocation
    DWORD lastRequest;      // the byte count of the latest allocation or resize
};

// What the heap was asked since the last reset.
WinplatMemoryCounters WinplatGetMemoryCounters();

// GetFreeSpace answers `bytes` until WinplatResetMemoryTesting.
void WinplatSetFreeSpace(DWORD bytes);
