// Tool modules: locating the tool directory, listing and loading the modules,
// registering their tools into the table, loading a module on first use,
// initialising the tools, the optional tool picker, and unloading at exit.
//
// Every LoadLibrary the host makes for a tool is balanced by one FreeLibrary:
// a module loaded by the scan is kept once for all its tools, one loaded on
// first use once per tool.
#pragma once

#include <cstdint>

#include "core/memory.h"
#include "core/tool_interface.h"
#include "win/commdlg.h"
#include "win/types.h"

// WIN.INI names.
constexpr const char* kProfileSection = "Mardel";
constexpr const char* kToolDirKey = "ToolDir";
// The listed name of the OLE library among the tool modules.
constexpr const char* kOleLibraryFileName = "MRSOLE.DLL";
constexpr const char* kToolPickerFileName = "SELVANE.DLL";

// One module of the scan list (17 bytes).
#pragma pack(push, 1)
struct ToolModuleEntry {
    char name[13];     // 8.3, NUL-terminated
    uint16_t date;     // DOS date of the file
    uint16_t time;     // DOS time of the file
};
#pragma pack(pop)
static_assert(sizeof(ToolModuleEntry) == 17, "ToolModuleEntry is 17 bytes");

// Keeps the current drive and directory and restores them when it goes.
class DirectoryKeeper {
public:
    DirectoryKeeper();
    ~DirectoryKeeper();
    DirectoryKeeper(const DirectoryKeeper&) = delete;
    DirectoryKeeper& operator=(const DirectoryKeeper&) = delete;

private:
    int drive_;
    char dir_[260];
};

// Makes a "D:\PATH" (or host path) the current drive and directory.
void MakeDirectoryCurrent(const char* dir);

// Reads the tool directory from WIN.INI (asking for it with the Open dialog
// when allowAsk and it is missing, or Shift is held while the start-up panel is
// up) and makes it the current drive and directory. 0 when the user chose
// "No Tools", else 1.
int16_t LocateToolDir(int16_t allowAsk);
// The tool directory as WIN.INI holds it (empty when none).
void GetToolDir(char* dir, int size);

// Service 845: the Open dialog from a caller's template. `title` receives the
// chosen file's title; `file` (255 bytes) the path. Nonzero when one was chosen.
int16_t ShowOpenFileDialog(OPENFILENAME* ofnTemplate, LPCSTR initialDir, LPSTR file, LPSTR title,
                           LPCSTR filter, LPOFNHOOKPROC hook);
UINT FILEOPENHOOKPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// "*.MRT" files in the current directory.
int16_t CountToolFiles();
// The scan list: the OLE library (when loaded) and every "*.MRT" file, sorted
// by name byte-wise. Answers the number of entries; 0 when the handle cannot be
// made.
int16_t ListToolModules(Handle* list);

// The picker, then every listed module, loaded and registered.
void ScanToolModules();
// Service 904: registers every "TLST" descriptor of a loaded module. The
// caller hands over one load of the module: it is kept while a tool of the
// module is registered and freed otherwise.
void LoadToolsFromModule(int32_t module, int32_t timeDate, char* fileName, int16_t announce);
// Loads the module of the tool at `index` on first use; its entry, or null.
ToolEntryProc LoadToolModule(int16_t index);
// Appends "..." to a menu text that has none, while it stays below 32
// characters.
void AppendEllipsis(char* text);

// The start-up of the tool host: directory, then the fast-load list or a scan.
void StartTools();
// Message 7 to the tools that are initialised at start-up; 0, or 1 when memory
// stays short (or there is no table).
int16_t InitTools();
// Frees every icon and module load and the table.
void UnloadTools();
// Ends the tool picker when it stayed loaded; 1 when it did.
int16_t EndSelvaner();
