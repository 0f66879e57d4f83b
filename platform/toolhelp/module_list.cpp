// TOOLHELP's module list over the platform's module table.
#include "win/toolhelp.h"

#include <string.h>
#include <strings.h>

#include "platform/kernel/module_table.h"

namespace {

void CopyTruncated(char* out, size_t capacity, const char* text)
{
    size_t length = strlen(text);
    if (length > capacity - 1)
        length = capacity - 1;
    memcpy(out, text, length);
    out[length] = '\0';
}

BOOL Fill(MODULEENTRY* entry, HMODULE handle)
{
    const ModuleRecord* record = handle ? ModuleFind(handle) : nullptr;
    if (!record)
        return FALSE;
    CopyTruncated(entry->szModule, sizeof entry->szModule, record->ordinals->moduleName);
    entry->hModule = record->handle;
    entry->wcUsage = record->usage;
    CopyTruncated(entry->szExePath, sizeof entry->szExePath, record->path.c_str());
    entry->wNext = ModuleNextHandle(record->handle);
    return TRUE;
}

bool SizeRight(const MODULEENTRY* entry)
{
    return entry && entry->dwSize == sizeof(MODULEENTRY);
}

} // namespace

BOOL ModuleFirst(MODULEENTRY* entry)
{
    if (!SizeRight(entry))
        return FALSE;
    return Fill(entry, ModuleFirstHandle());
}

BOOL ModuleNext(MODULEENTRY* entry)
{
    if (!SizeRight(entry) || entry->wNext == 0)
        return FALSE;
    return Fill(entry, entry->wNext);
}

HMODULE ModuleFindName(MODULEENTRY* entry, LPCSTR name)
{
    if (!SizeRight(entry) || !name)
        return 0;
    for (HMODULE handle = ModuleFirstHandle(); handle != 0; handle = ModuleNextHandle(handle)) {
        const ModuleRecord* record = ModuleFind(handle);
        if (record && strcasecmp(record->ordinals->moduleName, name) == 0)
            return Fill(entry, handle) ? handle : 0;
    }
    return 0;
}

HMODULE ModuleFindHandle(MODULEENTRY* entry, HMODULE module)
{
    if (!SizeRight(entry) || module == 0)
        return 0;
    return Fill(entry, module) ? module : 0;
}
