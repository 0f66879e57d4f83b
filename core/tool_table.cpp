// The tool table, its lookups, groups and the host's flags.
#include "core/tool_table.h"

#include <cstring>
#include <vector>

#include "core/app_globals.h"
#include "core/tool_loading.h"
#include "win/global_memory.h"

namespace {

int16_t gGroup1End = 0;
BOOL gToolboxToolLoaded = FALSE;
BOOL gToolsInitialised = FALSE;
int16_t gCurrentToolModule = -1;
std::vector<ToolEntryProc> gEntryTokens; // token t is slot t - 1

Handle* TableVariable()
{
    return reinterpret_cast<Handle*>(AppGlobalAddress(kAppGlobalToolTable));
}

void SetToolCount(int16_t count)
{
    SetAppGlobalShort(kAppGlobalToolCount, count);
}

} // namespace

Handle ToolTableHandle()
{
    return *TableVariable();
}

int16_t ToolCount()
{
    if (ToolTableHandle() == 0)
        return 0;
    int16_t count = GetAppGlobalShort(kAppGlobalToolCount);
    int32_t held = GetHandleSize(ToolTableHandle()) / static_cast<int32_t>(sizeof(ToolRecord));
    return count < 0 ? 0 : (count > held ? static_cast<int16_t>(held) : count);
}

BOOL CreateToolTable()
{
    if (ToolTableHandle() != 0)
        return TRUE;
    Handle table = NewHandle(0, GMEM_MOVEABLE);
    if (table == 0)
        return FALSE;
    *TableVariable() = table;
    SetToolCount(0);
    return TRUE;
}

void DisposeToolTable()
{
    Handle table = ToolTableHandle();
    if (table != 0)
        DisposeHandle(table);
    *TableVariable() = 0;
    SetToolCount(0);
    ClearToolCapabilityMask();
    SetToolGroupEnds({0, 0, 0});
}

void AdoptToolTable(Handle handle, int16_t count)
{
    Handle old = ToolTableHandle();
    if (old != 0 && old != handle)
        DisposeHandle(old);
    *TableVariable() = handle;
    SetToolCount(handle != 0 ? count : 0);
}

ToolRecord* LockToolTable()
{
    Handle table = ToolTableHandle();
    return table != 0 ? static_cast<ToolRecord*>(HLock(table)) : nullptr;
}

ToolRecord* ToolRecordAt(int16_t index)
{
    if (index < 0 || index >= ToolCount())
        return nullptr;
    ToolRecord* first = LockToolTable();
    return first ? first + index : nullptr;
}

uint32_t ToolCapabilityLong(int16_t index, int which)
{
    const ToolRecord* record = ToolRecordAt(index);
    if (record == nullptr || which < 0 || which >= 5)
        return 0;
    return record->descriptor.capability[which];
}

int16_t FindToolIndex(uint32_t code)
{
    int16_t count = ToolCount();
    ToolRecord* records = LockToolTable();
    if (!records)
        return -1;
    for (int16_t i = 0; i < count; ++i) {
        if (records[i].descriptor.code == code)
            return i;
    }
    return -1;
}

int16_t FindTool(uint32_t code)
{
    return static_cast<int16_t>(FindToolIndex(code) + 1);
}

int16_t ToolIndexFromNumber(int16_t number)
{
    return number;
}

int32_t GetToolInstanceData(uint32_t code)
{
    ToolRecord* record = ToolRecordAt(FindToolIndex(code));
    return record ? static_cast<int32_t>(record->instance) : 0;
}

void SetToolInstanceData(uint32_t code, int32_t value)
{
    if (ToolRecord* record = ToolRecordAt(FindToolIndex(code)))
        record->instance = static_cast<uint32_t>(value);
}

void EnsureToolLoaded(uint32_t code)
{
    int16_t index = FindToolIndex(code);
    ToolRecord* record = ToolRecordAt(index);
    if (record && record->module == 0)
        LoadToolModule(index);
}

uint32_t ToolCapabilityMaskLong(int16_t which)
{
    if (which < 0 || which > 4)
        return 0;
    uint32_t value = 0;
    memcpy(&value, AppGlobalAddress(kAppGlobalCapabilityMask) + 4 * which, sizeof value);
    return value;
}

void SetToolCapabilityMaskLong(int16_t which, uint32_t value)
{
    if (which < 0 || which > 4)
        return;
    memcpy(AppGlobalAddress(kAppGlobalCapabilityMask) + 4 * which, &value, sizeof value);
}

void ClearToolCapabilityMask()
{
    for (int16_t i = 0; i < 5; ++i)
        SetToolCapabilityMaskLong(i, 0);
}

ToolGroupEnds GetToolGroupEnds()
{
    return {gGroup1End, GetAppGlobalShort(kAppGlobalToolGroup2End),
            GetAppGlobalShort(kAppGlobalToolGroup3End)};
}

void SetToolGroupEnds(ToolGroupEnds ends)
{
    gGroup1End = ends.group1;
    SetAppGlobalShort(kAppGlobalToolGroup2End, ends.group2);
    SetAppGlobalShort(kAppGlobalToolGroup3End, ends.group3);
}

int ToolGroupOfKind(uint32_t kind)
{
    if ((kind & kToolGroupBit) && (kind & 0x3001))
        return 1;
    if ((kind & kToolExternalObjects) && !(kind & kToolGroupBit))
        return 2;
    if (kind & 0x602)
        return 3;
    return 4;
}

int16_t InsertToolRecord(const ToolRecord& record)
{
    if (!CreateToolTable())
        return -1;
    int16_t count = ToolCount();
    Handle* table = TableVariable();
    if (SetHandleSize(table, (count + 1) * static_cast<int32_t>(sizeof(ToolRecord))) != 0)
        return -1;
    ToolGroupEnds ends = GetToolGroupEnds();
    int group = ToolGroupOfKind(record.descriptor.kind);
    int16_t at = group == 1 ? ends.group1 : group == 2 ? ends.group2 : group == 3 ? ends.group3 : count;
    if (at < 0 || at > count)
        at = count;
    ToolRecord* records = static_cast<ToolRecord*>(HLock(*table));
    memmove(records + at + 1, records + at, (count - at) * sizeof(ToolRecord));
    records[at] = record;
    if (group <= 1)
        ++ends.group1;
    if (group <= 2)
        ++ends.group2;
    if (group <= 3)
        ++ends.group3;
    SetToolGroupEnds(ends);
    SetToolCount(static_cast<int16_t>(count + 1));
    return at;
}

void RemoveToolRecord(int16_t index)
{
    int16_t count = ToolCount();
    if (index < 0 || index >= count)
        return;
    Handle* table = TableVariable();
    ToolRecord* records = static_cast<ToolRecord*>(HLock(*table));
    memmove(records + index, records + index + 1, (count - index - 1) * sizeof(ToolRecord));
    SetHandleSize(table, (count - 1) * static_cast<int32_t>(sizeof(ToolRecord)));
    ToolGroupEnds ends = GetToolGroupEnds();
    if (index < ends.group1)
        --ends.group1;
    if (index < ends.group2)
        --ends.group2;
    if (index < ends.group3)
        --ends.group3;
    SetToolGroupEnds(ends);
    SetToolCount(static_cast<int16_t>(count - 1));
}

uint32_t TakeEntryToken(ToolEntryProc entry)
{
    if (!entry)
        return 0;
    for (size_t i = 0; i < gEntryTokens.size(); ++i) {
        if (!gEntryTokens[i]) {
            gEntryTokens[i] = entry;
            return static_cast<uint32_t>(i + 1);
        }
    }
    gEntryTokens.push_back(entry);
    return static_cast<uint32_t>(gEntryTokens.size());
}

ToolEntryProc EntryOfToken(uint32_t token)
{
    if (token == 0 || token > gEntryTokens.size())
        return nullptr;
    return gEntryTokens[token - 1];
}

void ReleaseEntryToken(uint32_t token)
{
    if (token != 0 && token <= gEntryTokens.size())
        gEntryTokens[token - 1] = nullptr;
}

BOOL ToolboxToolLoaded()
{
    return gToolboxToolLoaded;
}

void SetToolboxToolLoaded(BOOL loaded)
{
    gToolboxToolLoaded = loaded;
}

BOOL ToolsInitialised()
{
    return gToolsInitialised;
}

void SetToolsInitialised(BOOL initialised)
{
    gToolsInitialised = initialised;
}

BOOL ToolListFastLoaded()
{
    return GetAppGlobalShort(kAppGlobalFastLoaded) != 0;
}

void SetToolListFastLoaded(BOOL fastLoaded)
{
    SetAppGlobalShort(kAppGlobalFastLoaded, fastLoaded ? 1 : 0);
}

int16_t CurrentToolModuleIndex()
{
    return gCurrentToolModule;
}

void SetCurrentToolModuleIndex(int16_t index)
{
    gCurrentToolModule = index;
}

void CopyToolText(char* dest, const char* text, size_t size)
{
    if (!dest || size == 0)
        return;
    size_t n = 0;
    if (text) {
        while (n + 1 < size && text[n] != '\0')
            ++n;
        memcpy(dest, text, n);
    }
    memset(dest + n, 0, size - n);
}
