// The two 64 KB heaps behind the free system resources. GDI charges the bytes
// each of its objects took in the GDI heap of Windows 3.1, USER those of each
// window, class and menu in the USER heap, and both release them when the
// object goes; GetFreeSystemResources answers the part still free.
#pragma once

#include "win/types.h"

enum SystemHeap {
    SYSTEM_HEAP_GDI,
    SYSTEM_HEAP_USER,
};

#define SYSTEM_HEAP_SIZE 0x10000UL

void SystemHeapCharge(SystemHeap heap, DWORD bytes);
void SystemHeapRelease(SystemHeap heap, DWORD bytes);

// Bytes charged to the heap and not yet released.
DWORD SystemHeapUsed(SystemHeap heap);
