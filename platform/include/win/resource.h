// Resources: finding, loading and locking the resources a module carries in its
// resource directory (win/module.h), and string resources.
#pragma once

#include <cstdint>

#include "win/global_memory.h"
#include "win/types.h"

// A resource number passed where a name is expected: a pointer value below
// 65536 (a selector of 0 in the high word). A name may also be written "#123".
#define MAKEINTRESOURCE(i) ((LPCSTR)(uintptr_t)(WORD)(i))
#define IS_INTRESOURCE(p) (((uintptr_t)(p) >> 16) == 0)

// Predefined resource types.
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_FONTDIR MAKEINTRESOURCE(7)
#define RT_FONT MAKEINTRESOURCE(8)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)

// The resource of that type and name in the module (NULL = the program); names
// and type names compare without regard to case. 0 when absent or for a wrong
// module handle. Finding the same resource again answers the same handle.
HRSRC FindResource(HINSTANCE instance, LPCSTR name, LPCSTR type);

// A global memory block holding a copy of the resource, its bytes as the module
// carries them. Loading a resource that is already loaded answers the same
// block and counts one more load. 0 for a wrong handle, a resource of another
// module, or when memory is short.
HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource);

// Locks the block of a loaded resource: GlobalLock of that block.
void* LockResource(HGLOBAL resource);
#define UnlockResource(h) GlobalUnlock(h)

// The size of the resource in bytes; 0 for a wrong handle.
DWORD SizeofResource(HINSTANCE instance, HRSRC resource);

// Counts one load less; the last frees the block. 0 on success, nonzero (the
// resource was not freed) for a handle that LoadResource did not give.
BOOL FreeResource(HGLOBAL resource);

// Copies string `id` of the module's string table into buffer, truncated to
// size - 1 bytes and NUL-terminated, and answers the number of bytes copied.
// A missing (or empty) string answers 0 and leaves an empty buffer.
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size);
