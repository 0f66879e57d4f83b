// The file types the Open and Save dialogs offer: the program's own and those
// that import (kind bit 0x10) and export (kind bit 0x8) tools publish, in two
// lists sorted by name. Program variables 82 and 83 hold the addresses of the
// open and save list handles, 84 and 85 their counts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/memory.h"

constexpr int32_t kAppGlobalOpenTypes = 82;
constexpr int32_t kAppGlobalSaveTypes = 83;
constexpr int32_t kAppGlobalOpenTypeCount = 84;
constexpr int32_t kAppGlobalSaveTypeCount = 85;

constexpr int16_t kSaveList = 1;
constexpr int16_t kOpenList = 2;
constexpr int32_t kBuiltInTypeTool = -1000;
constexpr uint16_t kNativeTypeNumber = 9;
constexpr uint16_t kPrefsTypeNumber = 13;
constexpr uint16_t kPaintingTypeNumber = 18;

#pragma pack(push, 1)
struct FileTypeEntry {
    uint32_t type;
    char name[256];
    char extension[252];
    uint32_t creator;
    uint16_t value;       // the publishing tool's own value, 0 for a built-in type
    int32_t toolIndex;    // kBuiltInTypeTool for a built-in type
    uint16_t number;      // 9, 13, 18, or a number unique over both lists
};
#pragma pack(pop)
static_assert(sizeof(FileTypeEntry) == 524, "FileTypeEntry is 524 bytes");
static_assert(offsetof(FileTypeEntry, name) == 4 && offsetof(FileTypeEntry, extension) == 260
                  && offsetof(FileTypeEntry, creator) == 512 && offsetof(FileTypeEntry, value) == 516
                  && offsetof(FileTypeEntry, toolIndex) == 518 && offsetof(FileTypeEntry, number) == 522,
              "FileTypeEntry layout");

// What a tool publishes: the first 518 bytes of an entry.
constexpr int32_t kPublishedTypeSize = 518;

// Service 903: both lists rebuilt from the tools and the built-in types. 0,
// -108 when a list cannot be made, or the memory error of an append.
int16_t BuildFileTypeLists();
// Appends a built-in entry (tool index -1000) to list 1 (save) or 2 (open).
int16_t AddFileType(uint32_t type, const char* name, const char* extension, uint32_t creator, int16_t value,
                    int16_t number, int16_t list);
int16_t AppendImportType(const uint8_t* published, int32_t toolIndex, int16_t number);
int16_t AppendExportType(const uint8_t* published, int32_t toolIndex, int16_t number);
// A number 0-32767 no entry of either list carries.
int16_t UniqueFileTypeId();
int16_t FileTypeAbsent(Handle list, int16_t count, uint32_t type);
// Bubble sort by name (lstrcmp); equal names keep their order.
void SortFileTypes(Handle list, int16_t count);

Handle OpenTypeList();
Handle SaveTypeList();
int16_t OpenTypeCount();
int16_t SaveTypeCount();
// The entry at `index` of a list, copied out; FALSE outside it.
bool GetFileTypeEntry(Handle list, int16_t count, int16_t index, FileTypeEntry* entry);
// Frees both lists.
void DisposeFileTypeLists();
// Seeds the generator of type numbers (tests fix it for repeatable numbers).
void SeedFileTypeIds(uint32_t seed);
