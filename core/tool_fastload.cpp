// Writing and reading the fast-load tool list.
#include "core/tool_fastload.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/app_globals.h"
#include "core/file_calls.h"
#include "core/tool_loading.h"
#include "core/tool_menus.h"
#include "core/tool_table.h"
#include "render/interface_services_system.h"
#include "shell/app/about_panel.h"
#include "shell/app/interface_drawing.h"
#include "shell/app/user_dir.h"
#include "shell/frame/background_menu_load.h"
#include "win/dos.h"
#include "win/file.h"
#include "win/gdi.h"
#include "win/global_memory.h"
#include "win/module.h"
#include "win/profile.h"
#include "win/resource.h"
#include "win/user.h"

namespace {

constexpr UINT kVersionString = 13;
constexpr UINT kFastLoadingString = 3545;
constexpr UINT kToolPatternString = 401;
constexpr int kVersionBytes = 10;
constexpr int kDisplayBytes = 20;
constexpr int kDisplayValues = 5;
constexpr int kBitmapHeaderBytes = 14;
constexpr int32_t kBlockCeiling = 65532;
constexpr uint32_t kIconFollows = 0xFFFFFFFFu;
constexpr uint32_t kInstanceSaved = 0xFFFFFFFFu;

uint32_t gKeptValue = 0;

// The buffered reader.
struct FastLoadReader {
    int16_t file = -1;
    std::vector<uint8_t> buffer;
    size_t filled = 0;
    size_t used = 0;
};
FastLoadReader gReader;

struct FastLoadHeader {
    char version[kVersionBytes];
    int16_t display[kDisplayValues];
    uint8_t displayPad[kDisplayBytes - 2 * kDisplayValues];
    int16_t groups[3];
    uint32_t capabilities[5];
    uint32_t values[3];
};

void ScreenFingerprint(int16_t* values)
{
    static const int kIndexes[kDisplayValues] = {DRIVERVERSION, BITSPIXEL, PLANES, NUMCOLORS, COLORRES};
    HDC screen = GetDC(0);
    for (int i = 0; i < kDisplayValues; ++i)
        values[i] = static_cast<int16_t>(screen ? GetDeviceCaps(screen, kIndexes[i]) : 0);
    if (screen)
        ReleaseDC(0, screen);
}

// FALSE when the user directory is missing, cannot be entered or is not
// writable: the list is then neither read nor written, so that no file of that
// name in some other directory is read or deleted.
bool MakeUserDirCurrent()
{
    return TestUserDirWritable() == 0;
}

uint32_t ReadValue(int32_t variable)
{
    uint32_t value = 0;
    if (const uint8_t* place = AppGlobalAddress(variable))
        memcpy(&value, place, sizeof value);
    return value;
}

void WriteValue(int32_t variable, uint32_t value)
{
    if (uint8_t* place = AppGlobalAddress(variable))
        memcpy(place, &value, sizeof value);
}

// Writes count bytes; 0 or the write error.
int16_t WriteBytes(int16_t file, const void* bytes, int32_t count)
{
    int32_t moved = count;
    return FSWrite(file, &moved, bytes);
}

bool HasTypes(const ToolRecord& record)
{
    return (record.descriptor.kind & (kToolExportTypes | kToolImportTypes)) != 0;
}

bool KeepsInstance(const ToolRecord& record)
{
    return (record.descriptor.capability[1] & kCap1KeepInstance) != 0;
}

bool KeepsHandle(const ToolRecord& record)
{
    return (record.descriptor.capability[1] & kCap1KeepInstanceHandle) != 0;
}

// The handle at +2 of a tool's published-types block, 0 when it has none.
Handle TypesHandleOf(Handle block)
{
    if (block == 0 || GetHandleSize(block) < 6)
        return 0;
    Handle types = 0;
    memcpy(&types, static_cast<uint8_t*>(HLock(block)) + 2, sizeof types);
    return types;
}

int16_t WriteIcons(int16_t file, const std::vector<ToolRecord>& records, bool* complete)
{
    *complete = true;
    for (const ToolRecord& record : records) {
        if (record.icon == 0)
            continue;
        HBITMAP icon = static_cast<HBITMAP>(record.icon & 0xFFFF);
        BITMAP header = {};
        if (GetObject(icon, sizeof header, &header) != kBitmapHeaderBytes) {
            *complete = false;
            return 0;
        }
        int32_t bytes = int32_t(header.bmHeight) * header.bmWidthBytes * header.bmPlanes;
        Handle bits = bytes > 0 ? NewHandle(bytes, GMEM_MOVEABLE) : 0;
        if (bits == 0) {
            *complete = false;
            return 0;
        }
        GetBitmapBits(icon, bytes, HLock(bits));
        header.bmBits = 0;
        int16_t error = WriteBytes(file, &header, kBitmapHeaderBytes);
        if (error == 0)
            error = WriteFastLoadBlock(file, bits);
        DisposeHandle(bits);
        if (error != 0)
            return error;
    }
    return 0;
}

// The hook table with the pending entries appended, written as one block,
// then cut back.
int16_t WriteMenuHooks(int16_t file)
{
    Handle* variable = reinterpret_cast<Handle*>(AppGlobalAddress(kAppGlobalMenuHookTable));
    if (*variable == 0) {
        *variable = NewHandle(0, GMEM_MOVEABLE);
        if (*variable == 0)
            return memFullErr;
    }
    int32_t former = GetHandleSize(*variable) / 12 * 12;
    Handle pending = PendingMenuTable();
    int32_t length = former;
    if (pending != 0) {
        int32_t count = GetHandleSize(pending) / 12;
        for (int32_t i = 0; i < count; ++i) {
            MenuHookEntry entry;
            memcpy(&entry, static_cast<uint8_t*>(HLock(pending)) + 12 * i, sizeof entry);
            if (entry.code == 0)
                continue;
            if (SetHandleSize(variable, length + 12) != 0)
                break;
            memcpy(static_cast<uint8_t*>(HLock(*variable)) + length, &entry, sizeof entry);
            length += 12;
        }
        SetPendingMenuTable(0);
    }
    int16_t error = WriteFastLoadBlock(file, *variable);
    SetHandleSize(variable, former);
    return error;
}

int16_t WriteKeptData(int16_t file, const std::vector<ToolRecord>& records)
{
    for (const ToolRecord& record : records) {
        if (!KeepsInstance(record))
            continue;
        if (int16_t error = WriteBytes(file, &record.instance, 4))
            return error;
    }
    for (const ToolRecord& record : records) {
        if (!KeepsHandle(record) || record.instance == 0 || record.instance == kInstanceSaved)
            continue;
        Handle data = record.instance;
        if (int16_t error = WriteFastLoadBlock(file, data))
            return error;
        if (HasTypes(record)) {
            if (int16_t error = WriteFastLoadBlock(file, TypesHandleOf(data)))
                return error;
        }
    }
    return 0;
}

int16_t WriteList(int16_t file)
{
    FastLoadHeader header = {};
    LoadProgramString(kVersionString, header.version, kVersionBytes);
    ScreenFingerprint(header.display);
    ToolGroupEnds ends = GetToolGroupEnds();
    header.groups[0] = ends.group1;
    header.groups[1] = ends.group2;
    header.groups[2] = ends.group3;
    for (int16_t i = 0; i < 5; ++i)
        header.capabilities[i] = ToolCapabilityMaskLong(i);
    header.values[0] = ReadValue(kAppGlobalFileToolCode);
    header.values[1] = ReadValue(kAppGlobalEditedToolCode);
    header.values[2] = gKeptValue;
    int16_t error = WriteBytes(file, header.version, kVersionBytes);
    if (error == 0)
        error = WriteBytes(file, header.display, kDisplayValues * 2);
    if (error == 0)
        error = WriteBytes(file, header.displayPad, sizeof header.displayPad);
    if (error == 0)
        error = WriteBytes(file, header.groups, sizeof header.groups);
    if (error == 0)
        error = WriteBytes(file, header.capabilities, sizeof header.capabilities);
    if (error == 0)
        error = WriteBytes(file, header.values, sizeof header.values);
    if (error != 0)
        return error;

    Handle table = ToolTableHandle();
    if (table == 0)
        table = NewHandle(0, GMEM_MOVEABLE);
    if (table == 0)
        return memFullErr;
    error = WriteFastLoadBlock(file, table);
    if (table != ToolTableHandle())
        DisposeHandle(table);
    if (error != 0)
        return error;

    // A copy of the records: writing may move the table.
    std::vector<ToolRecord> records(static_cast<size_t>(ToolCount()));
    if (!records.empty())
        memcpy(records.data(), LockToolTable(), records.size() * sizeof(ToolRecord));
    bool complete = true;
    error = WriteIcons(file, records, &complete);
    if (error != 0 || !complete)
        return error; // an incomplete list is refused at the next start
    error = WriteMenuHooks(file);
    if (error == 0)
        error = WriteKeptData(file, records);
    return error;
}

bool ReadShort(int16_t* value)
{
    return ReadFastLoadBytes(2, value) == 0;
}

// Everything the load made, undone.
struct LoadedPieces {
    std::vector<HBITMAP> icons;
    std::vector<Handle> handles;
};

void UndoLoad(LoadedPieces* pieces)
{
    for (HBITMAP icon : pieces->icons)
        DeleteObject(icon);
    for (Handle handle : pieces->handles)
        DisposeHandle(handle);
    DisposeToolTable();
    SetPendingMenuTable(0);
    WriteValue(kAppGlobalFileToolCode, 0);
    WriteValue(kAppGlobalEditedToolCode, 0);
    gKeptValue = 0;
}

int16_t ReadHeader(FastLoadHeader* header)
{
    if (ReadFastLoadBytes(kVersionBytes, header->version) != 0)
        return kFastLoadRejected;
    header->version[kVersionBytes - 1] = '\0';
    char version[kVersionBytes];
    LoadProgramString(kVersionString, version, kVersionBytes);
    if (lstrcmpi(header->version, version) != 0)
        return kFastLoadRejected;
    int16_t screen[kDisplayValues];
    ScreenFingerprint(screen);
    for (int i = 0; i < kDisplayValues; ++i) {
        if (!ReadShort(&header->display[i]) || header->display[i] != screen[i])
            return kFastLoadRejected;
    }
    if (ReadFastLoadBytes(sizeof header->displayPad, header->displayPad) != 0)
        return kFastLoadRejected;
    if (ReadFastLoadBytes(sizeof header->groups, header->groups) != 0
        || ReadFastLoadBytes(sizeof header->capabilities, header->capabilities) != 0
        || ReadFastLoadBytes(sizeof header->values, header->values) != 0)
        return kFastLoadRejected;
    return 0;
}

// The table block, checked and cleaned: no module is loaded, so no entry,
// module or icon handle is valid yet.
int16_t ReadTable(const FastLoadHeader& header, std::vector<bool>* hadData)
{
    Handle table = 0;
    if (int16_t error = ReadFastLoadBlock(&table))
        return error;
    int32_t bytes = GetHandleSize(table);
    int16_t count = static_cast<int16_t>(bytes / int32_t(sizeof(ToolRecord)));
    const int16_t* g = header.groups;
    bool groupsFit = g[0] >= 0 && g[0] <= g[1] && g[1] <= g[2] && g[2] <= count;
    if (bytes % int32_t(sizeof(ToolRecord)) != 0 || !groupsFit) {
        DisposeHandle(table);
        return kFastLoadRejected;
    }
    ToolRecord* records = static_cast<ToolRecord*>(HLock(table));
    hadData->assign(static_cast<size_t>(count), false);
    for (int16_t i = 0; i < count; ++i) {
        ToolRecord& record = records[i];
        record.module = 0;
        record.entry = 0;
        if (record.icon != 0)
            record.icon = kIconFollows;
        (*hadData)[static_cast<size_t>(i)] = record.instance != 0 && record.instance != kInstanceSaved;
        if (record.instance != 0)
            record.instance = kInstanceSaved;
        record.name[sizeof record.name - 1] = '\0';
        record.menuText[sizeof record.menuText - 1] = '\0';
        record.fileName[sizeof record.fileName - 1] = '\0';
    }
    AdoptToolTable(table, count);
    SetToolGroupEnds({g[0], g[1], g[2]});
    for (int16_t i = 0; i < 5; ++i)
        SetToolCapabilityMaskLong(i, header.capabilities[i]);
    WriteValue(kAppGlobalFileToolCode, header.values[0]);
    WriteValue(kAppGlobalEditedToolCode, header.values[1]);
    gKeptValue = header.values[2];
    return 0;
}

int16_t ReadIcons(LoadedPieces* pieces)
{
    for (int16_t i = 0; i < ToolCount(); ++i) {
        if (ToolRecordAt(i)->icon != kIconFollows)
            continue;
        BITMAP header = {};
        if (ReadFastLoadBytes(kBitmapHeaderBytes, &header) != 0)
            return kFastLoadRejected;
        Handle bits = 0;
        if (int16_t error = ReadFastLoadBlock(&bits))
            return error;
        int32_t expected = int32_t(header.bmHeight) * header.bmWidthBytes * header.bmPlanes;
        HBITMAP icon = 0;
        if (header.bmWidth > 0 && header.bmHeight > 0 && expected == GetHandleSize(bits)) {
            header.bmBits = 0;
            icon = CreateBitmapIndirect(&header);
            // Bits laid out in rows of another width would draw a garbled icon.
            BITMAP made = {};
            if (icon
                && (GetObject(icon, sizeof made, &made) != kBitmapHeaderBytes || made.bmWidthBytes != header.bmWidthBytes
                    || SetBitmapBits(icon, static_cast<DWORD>(expected), HLock(bits)) != expected)) {
                DeleteObject(icon);
                icon = 0;
            }
        }
        DisposeHandle(bits);
        if (icon == 0)
            return memFullErr;
        pieces->icons.push_back(icon);
        ToolRecordAt(i)->icon = icon;
    }
    return 0;
}

int16_t ReadKeptData(const std::vector<bool>& hadData, LoadedPieces* pieces)
{
    for (int16_t i = 0; i < ToolCount(); ++i) {
        if (!KeepsInstance(*ToolRecordAt(i)))
            continue;
        uint32_t value = 0;
        if (ReadFastLoadBytes(4, &value) != 0)
            return kFastLoadRejected;
        ToolRecordAt(i)->instance = value;
    }
    for (int16_t i = 0; i < ToolCount(); ++i) {
        ToolRecord record = *ToolRecordAt(i);
        if (!KeepsHandle(record)) {
            if (!KeepsInstance(record))
                ToolRecordAt(i)->instance = 0;
            continue;
        }
        // Only what the writer wrote: a tool whose value was 0 or -1 kept none.
        if (!hadData[static_cast<size_t>(i)])
            continue;
        Handle data = 0;
        if (int16_t error = ReadFastLoadBlock(&data))
            return error;
        pieces->handles.push_back(data);
        ToolRecordAt(i)->instance = data;
        if (!HasTypes(record))
            continue;
        Handle types = 0;
        if (int16_t error = ReadFastLoadBlock(&types))
            return error;
        pieces->handles.push_back(types);
        // The types are kept at +2 of the data: data too short to hold them
        // was never written, and the block would belong to nothing.
        if (GetHandleSize(data) < 6)
            return kFastLoadRejected;
        memcpy(static_cast<uint8_t*>(HLock(data)) + 2, &types, sizeof types);
    }
    return 0;
}

int16_t ReadList(LoadedPieces* pieces)
{
    FastLoadHeader header = {};
    if (int16_t error = ReadHeader(&header))
        return error;
    std::vector<bool> hadData;
    if (int16_t error = ReadTable(header, &hadData))
        return error;
    if (CheckToolFilesUnchanged() != 0)
        return kFastLoadRejected;
    SetSplashStatus(MAKEINTRESOURCE(kFastLoadingString), nullptr);
    if (int16_t error = ReadIcons(pieces))
        return error;
    Handle hooks = 0;
    if (int16_t error = ReadFastLoadBlock(&hooks))
        return error;
    if (GetHandleSize(hooks) % int32_t(sizeof(MenuHookEntry)) != 0) {
        DisposeHandle(hooks);
        return kFastLoadRejected;
    }
    SetPendingMenuTable(hooks);
    return ReadKeptData(hadData, pieces);
}

// Counts the records that match a module file by name, date and time; false
// when none does.
bool CountMatches(const char* name, uint16_t date, uint16_t time, int16_t* matches)
{
    int16_t found = 0;
    for (int16_t i = 0; i < ToolCount(); ++i) {
        const ToolRecord* record = ToolRecordAt(i);
        if (lstrcmpi(record->fileName, name) == 0 && record->fileDate == date && record->fileTime == time)
            ++found;
    }
    *matches += found;
    return found > 0;
}

} // namespace

uint32_t FastLoadKeptValue()
{
    return gKeptValue;
}

void SetFastLoadKeptValue(uint32_t value)
{
    gKeptValue = value;
}

int16_t WriteFastLoadBlock(int16_t file, Handle handle)
{
    if (handle == 0)
        return memFullErr;
    int32_t length = GetHandleSize(handle);
    if (MemError() != 0)
        return memFullErr;
    uint32_t prefix = static_cast<uint32_t>(length);
    if (int16_t error = WriteBytes(file, &prefix, sizeof prefix))
        return error;
    return length > 0 ? WriteBytes(file, HLock(handle), length) : 0;
}

void BeginFastLoadRead(int16_t file)
{
    gReader.file = file;
    gReader.buffer.assign(kFastLoadBufferSize, 0);
    gReader.filled = 0;
    gReader.used = 0;
}

void EndFastLoadRead()
{
    gReader.file = -1;
    gReader.buffer.clear();
    gReader.buffer.shrink_to_fit();
    gReader.filled = 0;
    gReader.used = 0;
}

int16_t ReadFastLoadBytes(int32_t count, void* destination)
{
    if (gReader.buffer.empty())
        return memFullErr;
    if (count < 0)
        return kFastLoadRejected;
    uint8_t* out = static_cast<uint8_t*>(destination);
    while (count > 0) {
        if (gReader.used == gReader.filled) {
            int32_t moved = kFastLoadBufferSize;
            int16_t error = FSRead(gReader.file, &moved, gReader.buffer.data());
            if (error != 0 && error != eofErr)
                return error;
            gReader.filled = static_cast<size_t>(moved);
            gReader.used = 0;
            if (moved == 0)
                return eofErr;
        }
        size_t piece = gReader.filled - gReader.used;
        if (piece > static_cast<size_t>(count))
            piece = static_cast<size_t>(count);
        memcpy(out, gReader.buffer.data() + gReader.used, piece);
        gReader.used += piece;
        out += piece;
        count -= static_cast<int32_t>(piece);
    }
    return 0;
}

int16_t ReadFastLoadBlock(Handle* out)
{
    *out = 0;
    int32_t length = 0;
    if (int16_t error = ReadFastLoadBytes(sizeof length, &length))
        return error;
    if (length < 0)
        return kFastLoadRejected;
    if (length > kBlockCeiling)
        return memFullErr;
    Handle handle = NewHandle(length, GMEM_MOVEABLE);
    if (handle == 0)
        return memFullErr;
    if (int16_t error = ReadFastLoadBytes(length, length > 0 ? HLock(handle) : nullptr)) {
        DisposeHandle(handle);
        return error;
    }
    *out = handle;
    return 0;
}

void SaveFastLoadList()
{
    DirectoryKeeper keeper;
    if (!MakeUserDirCurrent())
        return;
    FSDelete(kFastLoadFileName);
    int16_t file = -1;
    if (FSCreate(kFastLoadFileName, 0, 0, 0, 0) != 0 || FSOpen(kFastLoadFileName, 0, &file) != 0)
        return;
    int16_t error = WriteList(file);
    FSClose(file);
    if (error != 0)
        FSDelete(kFastLoadFileName);
}

int16_t LoadFastLoadList()
{
    DirectoryKeeper keeper;
    if (!MakeUserDirCurrent())
        return 1;
    char userDir[260];
    if (!_getcwd(userDir, sizeof userDir))
        return 1;
    int16_t file = -1;
    if (FSOpenReadOnly(kFastLoadFileName, 0, &file) != 0)
        return 1;
    LocateToolDir(0);
    BeginFastLoadRead(file);
    LoadedPieces pieces;
    int16_t error = ReadList(&pieces);
    EndFastLoadRead();
    FSClose(file);
    // Read once, accepted or not: a crash before the next save scans again.
    char path[300];
    snprintf(path, sizeof path, "%s/%s", userDir, kFastLoadFileName);
    FSDelete(path);
    LocateToolDir(0);
    if (error != 0) {
        UndoLoad(&pieces);
        return error;
    }
    SetToolListFastLoaded(TRUE);
    // Windows 3.10 and later: the owed menu items are loaded in the background.
    if (KeptWindowsVersion() > 777)
        StartBackgroundMenuLoad();
    return 0;
}

int16_t CheckToolFilesUnchanged()
{
    DirectoryKeeper keeper;
    LocateToolDir(0);
    int16_t matches = 0;
    char pattern[32];
    LoadProgramString(kToolPatternString, pattern, sizeof pattern);
    find_t found;
    for (bool more = _dos_findfirst(pattern, _A_NORMAL, &found) == 0; more; more = _dos_findnext(&found) == 0) {
        if (!CountMatches(found.name, static_cast<uint16_t>(found.wr_date), static_cast<uint16_t>(found.wr_time),
                          &matches))
            return 1;
    }
    HMODULE ole = GetModuleHandle(kOleLibraryFileName);
    char path[260];
    if (ole != 0 && GetModuleFileName(ole, path, sizeof path) > 0) {
        HFILE handle = _lopen(path, OF_READ);
        if (handle != HFILE_ERROR) {
            UINT date = 0;
            UINT time = 0;
            _dos_getftime(handle, &date, &time);
            _lclose(handle);
            if (!CountMatches(kOleLibraryFileName, static_cast<uint16_t>(date), static_cast<uint16_t>(time), &matches))
                return 1;
        }
    }
    return matches == ToolCount() ? 0 : 1;
}
