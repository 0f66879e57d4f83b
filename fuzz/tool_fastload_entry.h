// Fuzz entry of the fast-load tool list: the input is the whole "fastload.mri"
// file the program reads at start-up. The list is read past its header only
// for this program's version and display and when the tool directory holds
// exactly the module files the table names, with their dates and times, so the
// set-up makes that true as far as the input allows:
//   - the version and the five display values (the first 20 bytes, when the
//     input has them) are this program's;
//   - each record of the table block whose file name is an 8.3 "*.mrt" name
//     gets that file in a fresh tool directory, written with the record's date
//     and time (the first record of a name decides); a name that is none, or a
//     date DOS cannot hold, is left to be refused;
//   - a record naming the OLE library gets the date and time of the loaded
//     library's file, which the set-up cannot choose.
// The list is then read as start-up reads it. An accepted list leaves a sound
// table of tools none of whose modules is loaded; a refused one leaves no
// table. Every icon, block and module load is given back once the tools have
// freed the data they kept and are unloaded.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "core/tool_fastload.h"
#include "core/tool_interface.h"
#include "core/tool_loading.h"
#include "core/tool_menus.h"
#include "core/tool_table.h"
#include "fuzz/fuzz_support.h"
#include "shell/app/interface_drawing.h"
#include "win/dos.h"
#include "win/file.h"
#include "win/gdi.h"
#include "win/global_memory.h"
#include "win/module.h"
#include "win/profile.h"
#include "win/resource.h"
#include "win/toolhelp.h"
#include "win/user.h"

namespace fuzz {

constexpr size_t kFastLoadVersionBytes = 10;
constexpr UINT kFastLoadVersionString = 13;
constexpr size_t kFastLoadHeaderMatched = 20; // version and display values
constexpr size_t kFastLoadTableAt = 68;       // the table block's length
constexpr uint32_t kKeepsInstanceHandle = 0x8;

// What the table block of the input holds, as far as the input goes.
struct FastLoadInputTable {
    size_t records = 0;
    std::vector<ToolRecord> read; // the whole records within the input
};

inline FastLoadInputTable InputTable(const std::vector<uint8_t>& bytes)
{
    FastLoadInputTable table;
    if (bytes.size() < kFastLoadTableAt + 4)
        return table;
    uint32_t length = 0;
    std::memcpy(&length, bytes.data() + kFastLoadTableAt, 4);
    table.records = length / sizeof(ToolRecord);
    size_t present = (bytes.size() - kFastLoadTableAt - 4) / sizeof(ToolRecord);
    size_t count = table.records < present ? table.records : present;
    table.read.resize(count);
    if (count > 0)
        std::memcpy(static_cast<void*>(table.read.data()), bytes.data() + kFastLoadTableAt + 4,
                    count * sizeof(ToolRecord));
    return table;
}

inline ToolRecord* InputRecord(std::vector<uint8_t>* bytes, size_t index)
{
    return reinterpret_cast<ToolRecord*>(bytes->data() + kFastLoadTableAt + 4 + index * sizeof(ToolRecord));
}

// An 8.3 name with the extension of the tool modules, of characters every
// file system keeps.
inline bool IsToolFileName(const char* name, size_t size)
{
    const void* end = std::memchr(name, 0, size);
    if (!end)
        return false;
    const size_t length = static_cast<size_t>(static_cast<const char*>(end) - name);
    if (length < 5 || length > 12 || lstrcmpi(name + length - 4, ".MRT") != 0)
        return false;
    for (size_t i = 0; i + 4 < length; ++i) {
        const char c = name[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return length - 4 <= 8;
}

// The tool and user directories of the run, in the Windows directory.
inline std::string FastLoadFolder(const char* name)
{
    std::string path = ScratchPath(name);
    _mkdir(path.c_str());
    return path;
}

// The module files the last run made, deleted before the next.
inline std::vector<std::string>& MadeToolFiles()
{
    static std::vector<std::string> files;
    return files;
}

inline void RemoveToolFiles()
{
    for (const std::string& path : MadeToolFiles())
        _unlink(path.c_str());
    MadeToolFiles().clear();
}

inline void MakeToolFiles(const std::string& toolDir, const std::vector<ToolRecord>& records)
{
    RemoveToolFiles();
    std::vector<std::string> names;
    for (const ToolRecord& record : records) {
        if (!IsToolFileName(record.fileName, sizeof record.fileName))
            continue;
        bool made = false;
        for (const std::string& name : names)
            made = made || lstrcmpi(name.c_str(), record.fileName) == 0;
        if (made)
            continue;
        names.emplace_back(record.fileName);
        const std::string path = toolDir + "\\" + record.fileName;
        HFILE file = _lcreat(path.c_str(), 0);
        if (file == HFILE_ERROR)
            continue;
        _dos_setftime(file, record.fileDate, record.fileTime);
        _lclose(file);
        MadeToolFiles().push_back(path);
    }
}

// The loaded OLE library's file date and time, given to the records naming it.
inline void MatchOleLibrary(std::vector<uint8_t>* bytes, size_t records)
{
    HMODULE ole = GetModuleHandle(kOleLibraryFileName);
    char path[260];
    if (ole == 0 || GetModuleFileName(ole, path, sizeof path) <= 0)
        return;
    HFILE file = _lopen(path, OF_READ);
    if (file == HFILE_ERROR)
        return;
    UINT date = 0;
    UINT time = 0;
    _dos_getftime(file, &date, &time);
    _lclose(file);
    for (size_t i = 0; i < records; ++i) {
        ToolRecord* record = InputRecord(bytes, i);
        char name[sizeof record->fileName + 1] = {};
        std::memcpy(name, record->fileName, sizeof record->fileName);
        if (lstrcmpi(name, kOleLibraryFileName) != 0)
            continue;
        record->fileDate = static_cast<uint16_t>(date);
        record->fileTime = static_cast<uint16_t>(time);
    }
}

inline int ModulesLoaded()
{
    MODULEENTRY entry = {};
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = ModuleFirst(&entry); more; more = ModuleNext(&entry))
        ++count;
    return count;
}

inline bool KeepsInstanceHandle(const ToolRecord& record)
{
    return (record.descriptor.capability[1] & kKeepsInstanceHandle) != 0;
}

inline bool PublishesTypes(const ToolRecord& record)
{
    return (record.descriptor.kind & (kToolExportTypes | kToolImportTypes)) != 0;
}

inline void CheckFastLoadedTable(const FastLoadInputTable& input)
{
    Check(ToolListFastLoaded() != FALSE, "an accepted list is not marked fast-loaded");
    Check(static_cast<size_t>(ToolCount()) == input.records && input.read.size() == input.records,
          "the table is not the list's");
    const ToolGroupEnds ends = GetToolGroupEnds();
    Check(ends.group1 >= 0 && ends.group1 <= ends.group2 && ends.group2 <= ends.group3 && ends.group3 <= ToolCount(),
          "group ends outside the table");
    for (int16_t i = 0; i < ToolCount(); ++i) {
        const ToolRecord* record = ToolRecordAt(i);
        Check(record != nullptr, "a tool without its record");
        Check(record->module == 0 && record->entry == 0, "a fast-loaded tool claims a loaded module");
        Check(std::memchr(record->name, 0, sizeof record->name) != nullptr, "tool name not terminated");
        Check(std::memchr(record->menuText, 0, sizeof record->menuText) != nullptr, "menu text not terminated");
        Check(std::memchr(record->fileName, 0, sizeof record->fileName) != nullptr, "file name not terminated");
        BITMAP header = {};
        Check(record->icon == 0 || GetObject(static_cast<HBITMAP>(record->icon & 0xFFFF), sizeof header, &header) == 14,
              "an icon that is no bitmap");
        const ToolRecord& stored = input.read[static_cast<size_t>(i)];
        const bool kept = KeepsInstanceHandle(*record) && stored.instance != 0 && stored.instance != 0xFFFFFFFFu;
        if (kept) {
            GetHandleSize(static_cast<Handle>(record->instance));
            Check(MemError() == 0, "kept data that is no handle");
        }
    }
    Handle pending = PendingMenuTable();
    Check(pending == 0 || GetHandleSize(pending) % int32_t(sizeof(MenuHookEntry)) == 0,
          "pending menu entries cut");
}

inline void CheckRefusedList()
{
    Check(ToolCount() == 0 && ToolTableHandle() == 0, "a refused list left a table");
    Check(PendingMenuTable() == 0, "a refused list left pending menu entries");
    Check(ToolCapabilityMaskLong(0) == 0 && FastLoadKeptValue() == 0, "a refused list left its values");
    Check(ToolListFastLoaded() == FALSE, "a refused list is marked fast-loaded");
}

// What the tools do with the data they kept when they quit: free it.
inline void FreeKeptData(const FastLoadInputTable& input)
{
    for (int16_t i = 0; i < ToolCount(); ++i) {
        ToolRecord* record = ToolRecordAt(i);
        const ToolRecord& stored = input.read[static_cast<size_t>(i)];
        if (!KeepsInstanceHandle(*record) || stored.instance == 0 || stored.instance == 0xFFFFFFFFu)
            continue;
        Handle data = static_cast<Handle>(record->instance);
        if (PublishesTypes(*record) && GetHandleSize(data) >= 6) {
            Handle types = 0;
            std::memcpy(&types, static_cast<uint8_t*>(HLock(data)) + 2, sizeof types);
            DisposeHandle(types);
        }
        DisposeHandle(data);
        record->instance = 0;
    }
}

// Whether the last run accepted its list.
inline bool& LastFastLoadAccepted()
{
    static bool accepted = false;
    return accepted;
}

inline void ReadFastLoadInput(const std::vector<uint8_t>& input)
{
    const std::string toolDir = FastLoadFolder("FLTOOLS");
    const std::string userDir = FastLoadFolder("FLUSER");
    WriteProfileString(kProfileSection, kToolDirKey, toolDir.c_str());
    WriteProfileString(kProfileSection, "UserDir", userDir.c_str());

    std::vector<uint8_t> bytes = input;
    if (bytes.size() >= kFastLoadHeaderMatched) {
        std::memset(bytes.data(), 0, kFastLoadVersionBytes);
        LoadProgramString(kFastLoadVersionString, reinterpret_cast<char*>(bytes.data()), kFastLoadVersionBytes);
        static const int kIndexes[5] = {DRIVERVERSION, BITSPIXEL, PLANES, NUMCOLORS, COLORRES};
        HDC screen = GetDC(0);
        for (int i = 0; i < 5; ++i) {
            const int16_t value = static_cast<int16_t>(GetDeviceCaps(screen, kIndexes[i]));
            std::memcpy(bytes.data() + kFastLoadVersionBytes + 2 * i, &value, 2);
        }
        ReleaseDC(0, screen);
    }
    FastLoadInputTable table = InputTable(bytes);
    MatchOleLibrary(&bytes, table.read.size());
    table = InputTable(bytes);
    MakeToolFiles(toolDir, table.read);
    const std::string listPath = userDir + "\\" + kFastLoadFileName;
    int16_t file = -1;
    Check(FSCreate(listPath.c_str(), 0, 0, 0, 0) == 0 && FSOpen(listPath.c_str(), 0, &file) == 0, "list file");
    int32_t count = static_cast<int32_t>(bytes.size());
    Check(bytes.empty() || FSWrite(file, &count, bytes.data()) == 0, "list write");
    FSClose(file);

    const int modules = ModulesLoaded();
    // As start-up: the tool directory located without asking, then the list.
    {
        DirectoryKeeper keeper;
        Check(LocateToolDir(0) == 1, "no tool directory");
        LastFastLoadAccepted() = LoadFastLoadList() == 0;
    }
    HFILE left = _lopen(listPath.c_str(), OF_READ);
    Check(left == HFILE_ERROR, "the list was not deleted once read");
    Check(ModulesLoaded() == modules, "the list loaded a module");
    if (LastFastLoadAccepted()) {
        CheckFastLoadedTable(table);
        FreeKeptData(table);
    } else {
        CheckRefusedList();
    }

    UnloadTools();
    SetPendingMenuTable(0);
    SetToolListFastLoaded(FALSE);
    SetFastLoadKeptValue(0);
    ClearToolCapabilityMask();
    RemoveToolFiles();
}

// What a run keeps for good (the program's strings, the screen's DC) is made
// before anything is counted.
inline void WarmUpFastLoad()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    ReadFastLoadInput(std::vector<uint8_t>(kFastLoadTableAt + 4, 0));
}

inline int RunToolFastLoad(const uint8_t* data, size_t size)
{
    WarmUpFastLoad();
    std::vector<uint8_t> input(data, data + size);
    NoLeakedBlocks noLeaks;
    NoLeakedGdiObjects noGdiLeaks;
    ReadFastLoadInput(input);
    return 0;
}

} // namespace fuzz
