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

// ---- Modules ----

#define MAX_MODULE_NAME 8
#define MAX_PATH 255

// One module of the module list. szExePath holds the module's host path,
// truncated to 255 bytes.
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

// ---- Tasks ----

// One task. The platform runs one task, the program's: its module is the
// program module and it has no parent.
struct tagTASKENTRY {
    DWORD dwSize;
    HTASK hTask;
    HTASK hTaskParent;
    HINSTANCE hInst;
    HMODULE hModule;
    WORD wSS;
    WORD wSP;
    WORD wStackTop;
    WORD wStackMinimum;
    WORD wStackBottom;
    WORD wcEvents;
    HGLOBAL hQueue;
    char szModule[MAX_MODULE_NAME + 1];
    WORD wPSPOffset;
    HANDLE hNext; // the next task, 0 after the last
};
typedef tagTASKENTRY TASKENTRY;
typedef TASKENTRY* LPTASKENTRY;
static_assert(sizeof(TASKENTRY) == 40, "TASKENTRY is 40 bytes");

#pragma pack(pop)

// Fills *entry about the task; FALSE for an unknown task or a wrong dwSize.
BOOL TaskFindHandle(TASKENTRY* entry, HTASK task);

// Fills *info about the global heap; FALSE when info is null or its dwSize is wrong.
BOOL GlobalInfo(GLOBALINFO* info);

// The first module (the program), the next one after `entry`, the module of a
// name (its module name, without regard to case) or of a handle. FALSE (0)
// when there is none or dwSize is wrong.
BOOL ModuleFirst(MODULEENTRY* entry);
BOOL ModuleNext(MODULEENTRY* entry);
HMODULE ModuleFindName(MODULEENTRY* entry, LPCSTR name);
HMODULE ModuleFindHandle(MODULEENTRY* entry, HMODULE module);
