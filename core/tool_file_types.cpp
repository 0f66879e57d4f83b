// The file-type lists of the Open and Save dialogs.
#include "core/tool_file_types.h"

#include <cstring>
#include <ctime>

#include "core/app_globals.h"
#include "core/four_char_code.h"
#include "core/tool_table.h"
#include "shell/app/interface_drawing.h"
#include "win/global_memory.h"
#include "win/resource.h"
#include "win/user.h"

namespace {

constexpr FourCharCode kNativeType = FourCharCodeOf("drw2");
constexpr FourCharCode kPrefsType = FourCharCodeOf("def2");
constexpr FourCharCode kPaintingType = FourCharCodeOf("PXLN");
constexpr FourCharCode kProgramCreator = FourCharCodeOf("extn");
constexpr UINT kNativeNameString = 3500;
constexpr UINT kPrefsNameString = 3501;
constexpr UINT kPaintingNameString = 3502;

uint32_t gIdState = 0;
bool gIdSeeded = false;

Handle* ListVariable(int16_t list)
{
    int32_t variable = list == kSaveList ? kAppGlobalSaveTypes : kAppGlobalOpenTypes;
    return reinterpret_cast<Handle*>(AppGlobalAddress(variable));
}

int32_t CountVariable(int16_t list)
{
    return list == kSaveList ? kAppGlobalSaveTypeCount : kAppGlobalOpenTypeCount;
}

int16_t CountOf(int16_t list)
{
    int16_t count = GetAppGlobalShort(CountVariable(list));
    Handle handle = *ListVariable(list);
    int32_t held = handle != 0 ? GetHandleSize(handle) / int32_t(sizeof(FileTypeEntry)) : 0;
    return count < 0 ? 0 : (count > held ? static_cast<int16_t>(held) : count);
}

int16_t Append(int16_t list, const FileTypeEntry& entry)
{
    Handle* handle = ListVariable(list);
    if (*handle == 0)
        return nilHandleErr;
    int16_t count = CountOf(list);
    int32_t size = (count + 1) * int32_t(sizeof(FileTypeEntry));
    if (SetHandleSizeByRef(handle, size) != 0)
        return MemError() != 0 ? MemError() : memFullErr;
    memcpy(static_cast<uint8_t*>(HLock(*handle)) + count * sizeof entry, &entry, sizeof entry);
    SetAppGlobalShort(CountVariable(list), static_cast<int16_t>(count + 1));
    return 0;
}

// A published record copied field by field; its strings may come unterminated
// from the tool and are cut at their field's end.
FileTypeEntry FromPublished(const uint8_t* published, int32_t toolIndex, int16_t number)
{
    FileTypeEntry entry = {};
    memcpy(&entry.type, published, 4);
    memcpy(entry.name, published + 4, sizeof entry.name);
    entry.name[sizeof entry.name - 1] = '\0';
    memcpy(entry.extension, published + 260, sizeof entry.extension);
    entry.extension[sizeof entry.extension - 1] = '\0';
    memcpy(&entry.creator, published + 512, 4);
    memcpy(&entry.value, published + 516, 2);
    entry.toolIndex = toolIndex;
    entry.number = static_cast<uint16_t>(number);
    return entry;
}

bool ListHasNumber(int16_t list, uint16_t number)
{
    Handle handle = *ListVariable(list);
    int16_t count = CountOf(list);
    if (handle == 0)
        return false;
    const auto* entries = static_cast<const FileTypeEntry*>(HLock(handle));
    for (int16_t i = 0; i < count; ++i) {
        if (entries[i].number == number)
            return true;
    }
    return false;
}

int16_t NextRandom()
{
    if (!gIdSeeded) {
        gIdState = static_cast<uint32_t>(time(nullptr));
        gIdSeeded = true;
    }
    gIdState = gIdState * 214013u + 2531011u;
    return static_cast<int16_t>(gIdState >> 16 & 0x7FFF);
}

int16_t AddBuiltIn(FourCharCode type, UINT nameString, const char* extension, uint16_t number, int16_t list)
{
    char name[256];
    if (LoadString(ProgramResourceInstance(), nameString, name, sizeof name) <= 0)
        return 0; // a name that cannot be loaded skips its type
    return AddFileType(type, name, extension, kProgramCreator, 0, static_cast<int16_t>(number), list);
}

// The tool's published block: +0 s16 count, +2 handle of count records.
int16_t PublishTool(int16_t index)
{
    const ToolRecord* record = ToolRecordAt(index);
    if (!record)
        return 0;
    uint32_t kind = record->descriptor.kind;
    Handle block = record->instance;
    if (!(kind & (kToolImportTypes | kToolExportTypes)) || block == 0 || GetHandleSize(block) < 6)
        return 0;
    int16_t count = 0;
    Handle types = 0;
    const uint8_t* bytes = static_cast<const uint8_t*>(HLock(block));
    memcpy(&count, bytes, 2);
    memcpy(&types, bytes + 2, 4);
    if (types == 0 || count <= 0)
        return 0;
    int32_t held = GetHandleSize(types) / kPublishedTypeSize;
    if (count > held)
        count = static_cast<int16_t>(held); // never read past what the tool gave
    for (int16_t i = 0; i < count; ++i) {
        int16_t number = UniqueFileTypeId();
        uint8_t published[kPublishedTypeSize];
        memcpy(published, static_cast<const uint8_t*>(HLock(types)) + i * kPublishedTypeSize, sizeof published);
        if (kind & kToolImportTypes) {
            if (int16_t error = AppendImportType(published, index, number))
                return error;
        }
        if (kind & kToolExportTypes) {
            if (int16_t error = AppendExportType(published, index, number))
                return error;
        }
    }
    return 0;
}

} // namespace

int16_t BuildFileTypeLists()
{
    DisposeFileTypeLists();
    Handle open = NewHandle(0, GMEM_MOVEABLE);
    Handle save = NewHandle(0, GMEM_MOVEABLE);
    if (open == 0 || save == 0) {
        if (open)
            DisposeHandle(open);
        if (save)
            DisposeHandle(save);
        return memFullErr;
    }
    *ListVariable(kOpenList) = open;
    *ListVariable(kSaveList) = save;

    for (int16_t i = 0; i < ToolCount(); ++i) {
        if (int16_t error = PublishTool(i))
            return error;
    }
    if (int16_t error = AddBuiltIn(kNativeType, kNativeNameString, "mrs", kNativeTypeNumber, kSaveList))
        return error;
    if (int16_t error = AddBuiltIn(kPrefsType, kPrefsNameString, "mrp", kPrefsTypeNumber, kSaveList))
        return error;
    struct BuiltIn {
        FourCharCode type;
        UINT name;
        const char* extension;
        uint16_t number;
    } opens[] = {{kPaintingType, kPaintingNameString, "pxl", kPaintingTypeNumber},
                 {kNativeType, kNativeNameString, "mrs", kNativeTypeNumber},
                 {kPrefsType, kPrefsNameString, "mrp", kPrefsTypeNumber}};
    for (const BuiltIn& b : opens) {
        if (!FileTypeAbsent(OpenTypeList(), OpenTypeCount(), b.type))
            continue;
        if (int16_t error = AddBuiltIn(b.type, b.name, b.extension, b.number, kOpenList))
            return error;
    }
    SortFileTypes(SaveTypeList(), SaveTypeCount());
    SortFileTypes(OpenTypeList(), OpenTypeCount());
    return 0;
}

int16_t AddFileType(uint32_t type, const char* name, const char* extension, uint32_t creator, int16_t value,
                    int16_t number, int16_t list)
{
    if (list != kSaveList && list != kOpenList)
        return -1;
    if (*ListVariable(list) == 0)
        return nilHandleErr;
    FileTypeEntry entry = {};
    entry.type = type;
    CopyToolText(entry.name, name, sizeof entry.name);
    CopyToolText(entry.extension, extension, sizeof entry.extension);
    entry.creator = creator;
    entry.value = static_cast<uint16_t>(value);
    entry.toolIndex = kBuiltInTypeTool;
    entry.number = static_cast<uint16_t>(number);
    return Append(list, entry);
}

int16_t AppendImportType(const uint8_t* published, int32_t toolIndex, int16_t number)
{
    if (!published)
        return nilHandleErr;
    return Append(kOpenList, FromPublished(published, toolIndex, number));
}

int16_t AppendExportType(const uint8_t* published, int32_t toolIndex, int16_t number)
{
    if (!published)
        return nilHandleErr;
    return Append(kSaveList, FromPublished(published, toolIndex, number));
}

int16_t UniqueFileTypeId()
{
    for (;;) {
        int16_t candidate = NextRandom();
        uint16_t number = static_cast<uint16_t>(candidate);
        if (!ListHasNumber(kOpenList, number) && !ListHasNumber(kSaveList, number))
            return candidate;
    }
}

int16_t FileTypeAbsent(Handle list, int16_t count, uint32_t type)
{
    if (list == 0)
        return 1;
    int32_t held = GetHandleSize(list) / int32_t(sizeof(FileTypeEntry));
    const auto* entries = static_cast<const FileTypeEntry*>(HLock(list));
    for (int16_t i = 0; i < count && i < held; ++i) {
        if (entries[i].type == type)
            return 0;
    }
    return 1;
}

void SortFileTypes(Handle list, int16_t count)
{
    if (list == 0 || count < 2)
        return;
    if (count > GetHandleSize(list) / int32_t(sizeof(FileTypeEntry)))
        return;
    auto* entries = static_cast<FileTypeEntry*>(HLock(list));
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (int16_t i = 0; i + 1 < count; ++i) {
            if (lstrcmp(entries[i].name, entries[i + 1].name) > 0) {
                FileTypeEntry held = entries[i];
                entries[i] = entries[i + 1];
                entries[i + 1] = held;
                swapped = true;
            }
        }
    }
}

Handle OpenTypeList()
{
    return *ListVariable(kOpenList);
}

Handle SaveTypeList()
{
    return *ListVariable(kSaveList);
}

int16_t OpenTypeCount()
{
    return CountOf(kOpenList);
}

int16_t SaveTypeCount()
{
    return CountOf(kSaveList);
}

bool GetFileTypeEntry(Handle list, int16_t count, int16_t index, FileTypeEntry* entry)
{
    if (list == 0 || !entry || index < 0 || index >= count)
        return false;
    if (index >= GetHandleSize(list) / int32_t(sizeof(FileTypeEntry)))
        return false;
    memcpy(entry, static_cast<const uint8_t*>(HLock(list)) + index * sizeof *entry, sizeof *entry);
    return true;
}

void DisposeFileTypeLists()
{
    const int16_t lists[] = {kOpenList, kSaveList};
    for (int16_t list : lists) {
        Handle* handle = ListVariable(list);
        if (*handle != 0)
            DisposeHandle(*handle);
        *handle = 0;
        SetAppGlobalShort(CountVariable(list), 0);
    }
}

void SeedFileTypeIds(uint32_t seed)
{
    gIdState = seed;
    gIdSeeded = true;
}
