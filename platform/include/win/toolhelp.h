// TOOLHELP: walking the platform's tables.
#pragma once

#include "win/types.h"

#define MAX_MODULE_NAME 8
#define MAX_PATH 255

// One module of the module list. Set dwSize to sizeof(MODULEENTRY) before the
// first call. szExePath holds the module's host path, truncated to 255 bytes.
struct tagMODULEENTRY {
    DWORD dwSize;
    char szModule[MAX_MODULE_NAME + 1];
    HMODULE hModule;
    WORD wcUsage;
    char szExePath[MAX_PATH + 1];
    WORD wNext; // the next module's handle, 0 after the last
};
typedef tagMODULEENTRY MODULEENTRY;
typedef MODULEENTRY* LPMODULEENTRY;

// The first module (the program), the next one after `entry`, the module of a
// name (its module name, without regard to case) or of a handle. FALSE (0)
// when there is none or dwSize is wrong.
BOOL ModuleFirst(MODULEENTRY* entry);
BOOL ModuleNext(MODULEENTRY* entry);
HMODULE ModuleFindName(MODULEENTRY* entry, LPCSTR name);
HMODULE ModuleFindHandle(MODULEENTRY* entry, HMODULE module);
