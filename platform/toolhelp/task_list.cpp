// TOOLHELP's task list: the platform's one task, the program's.
#include "win/toolhelp.h"

#include <string.h>

#include "win/system.h"

BOOL TaskFindHandle(TASKENTRY* entry, HTASK task)
{
    if (!entry || entry->dwSize != sizeof(TASKENTRY) || task == 0 || task != GetCurrentTask())
        return FALSE;
    MODULEENTRY module{};
    module.dwSize = sizeof module;
    if (!ModuleFirst(&module))
        return FALSE;
    DWORD size = entry->dwSize;
    memset(entry, 0, sizeof *entry);
    entry->dwSize = size;
    entry->hTask = task;
    entry->hInst = module.hModule;
    entry->hModule = module.hModule;
    memcpy(entry->szModule, module.szModule, sizeof entry->szModule);
    return TRUE;
}
