// The tables every module built by this project carries: its ordinal table
// (exported procedures by ordinal and name) and its resource directory (compiled
// by mrc from the module's .rc script). A shared object exports two functions of
// well-known names that answer them; LoadLibrary finds these with the dynamic
// loader and refuses a module that does not define both itself (the loader would
// otherwise find those of a library the module links). They are functions rather than
// data so that every module can carry its own under the same name (the tables
// themselves have internal linkage). The program registers its own two tables
// when it starts (WinplatRunProgram).
#pragma once

#include "win/types.h"

// Bumped whenever the layout of the tables below changes.
#define WINPLAT_MODULE_ABI 1

#define WINPLAT_ORDINAL_TABLE_MAGIC 0x4C42544FUL     // "OTBL"
#define WINPLAT_RESOURCE_DIRECTORY_MAGIC 0x52494452UL // "RDIR"

struct WinplatExport {
    WORD ordinal;     // 1..65535
    const char* name; // the exported name, matched exactly by GetProcAddress
    FARPROC proc;
};

struct WinplatOrdinalTable {
    DWORD magic;      // WINPLAT_ORDINAL_TABLE_MAGIC
    WORD abi;         // WINPLAT_MODULE_ABI
    const char* moduleName; // the module name (upper case, without extension)
    WORD count;
    const WinplatExport* entries;
};

// A resource type or name is either a number (id != 0, text == nullptr) or a
// non-empty string (text != nullptr, id == 0), as in Win16 resource tables.
// Strings keep the case of the script; FindResource compares them without
// regard to case.
struct WinplatResourceKey {
    WORD id;
    const char* text;
};

struct WinplatResource {
    WinplatResourceKey type;
    WinplatResourceKey name;
    WORD memoryFlags;  // as written in the script: MOVEABLE 0x10, PURE 0x20,
                       // PRELOAD 0x40, DISCARDABLE 0x1000
    WORD languageId;   // unused on Win16, kept 0
    const BYTE* data;  // the resource in its Win16 binary format
    DWORD size;
};

struct WinplatResourceDirectory {
    DWORD magic;       // WINPLAT_RESOURCE_DIRECTORY_MAGIC
    WORD abi;          // WINPLAT_MODULE_ABI
    DWORD count;
    const WinplatResource* entries;
};

#define WINPLAT_ORDINAL_TABLE_SYMBOL "winplat_ordinal_table"
#define WINPLAT_RESOURCE_DIRECTORY_SYMBOL "winplat_resource_directory"
#define WINPLAT_MODULE_VISIBLE __attribute__((visibility("default")))

extern "C" {
const WinplatOrdinalTable* winplat_ordinal_table();
const WinplatResourceDirectory* winplat_resource_directory();
}

// Declares a module's ordinal table. Use once per module, at namespace scope:
//
//   WINPLAT_EXPORTS("TESTTOOL",
//       WINPLAT_EXPORT(1, ToolEntry),
//       WINPLAT_EXPORT(2, OtherEntry));
//
// A module that exports nothing writes WINPLAT_NO_EXPORTS("NAME"). The caller
// of GetProcAddress casts the address back to the procedure's own type; the
// detour through void (*)() is the generic procedure type the compiler accepts
// any procedure cast to.
#define WINPLAT_EXPORT(ordinal, function) \
    WinplatExport { (ordinal), #function, \
                    reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&(function))) }

#define WINPLAT_EXPORTS(moduleName, ...)                                          \
    static const WinplatExport winplat_exports_[] = { __VA_ARGS__ };              \
    static const WinplatOrdinalTable winplat_ordinal_table_ = {                   \
        WINPLAT_ORDINAL_TABLE_MAGIC, WINPLAT_MODULE_ABI, (moduleName),            \
        sizeof(winplat_exports_) / sizeof(winplat_exports_[0]), winplat_exports_ }; \
    extern "C" WINPLAT_MODULE_VISIBLE const WinplatOrdinalTable*                  \
        winplat_ordinal_table() { return &winplat_ordinal_table_; }

#define WINPLAT_NO_EXPORTS(moduleName)                                            \
    static const WinplatOrdinalTable winplat_ordinal_table_ = {                   \
        WINPLAT_ORDINAL_TABLE_MAGIC, WINPLAT_MODULE_ABI, (moduleName), 0, nullptr }; \
    extern "C" WINPLAT_MODULE_VISIBLE const WinplatOrdinalTable*                  \
        winplat_ordinal_table() { return &winplat_ordinal_table_; }

// Modules. A module handle is also the instance handle of that module (one
// instance per module, as for a library). LoadLibrary answers a value below 32
// when it fails, as Windows 3.1 does:
//    0  out of memory (the module table is full)
//    2  file not found
//    3  path not found (the folder does not exist)
//   11  not a module of ours: no shared object, or one that lacks either table
//       function or whose tables carry a wrong magic or ABI number
//
// A name is a host path; '\' and '/' both separate. A relative name is looked
// for in the current directory, then in the program's directory, and the last
// component is matched without regard to case when no file has it exactly
// (directory searches report names upper case). Loading a module that is
// already loaded adds a use and answers the same handle.
HINSTANCE LoadLibrary(LPCSTR name);

// Drops one use; the last use unloads the module and frees the resources
// loaded from it. Wrong handles and the program's handle are ignored.
void FreeLibrary(HINSTANCE module);

// The libraries the program is linked against that carry an ordinal table are
// loaded modules from the program's registration on, with one use that
// FreeLibrary never takes away.
//
// The handle of a loaded module named `name`: a module name (from its ordinal
// table, without regard to case) or a file name (the file's own name or full
// path, without regard to case). NULL answers the program. 0 when none.
HMODULE GetModuleHandle(LPCSTR name);

// The number of uses of a module; 0 for a wrong handle.
int GetModuleUsage(HINSTANCE module);

// Copies the module's full path (truncated to size - 1 bytes, NUL-terminated)
// and answers the number of bytes copied; 0 for a wrong handle.
int GetModuleFileName(HINSTANCE module, LPSTR buffer, int size);

// The exported procedure by name (matched exactly) or by ordinal: a name whose
// pointer value is below 65536 (a selector of 0 in the high word) is an
// ordinal, as MAKEINTRESOURCE makes it. NULL when absent or for a wrong handle.
FARPROC GetProcAddress(HINSTANCE module, LPCSTR name);

// Converts an address from GetProcAddress to the procedure's own type (through
// void (*)(), which the compiler accepts any procedure cast to and from).
template <typename Proc>
Proc WinplatProcCast(FARPROC proc)
{
    return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(proc));
}

// Instance thunks are unnecessary on a flat machine: the procedure itself.
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance);
void FreeProcInstance(FARPROC proc);

// The program's entry, as the program defines it.
typedef int (*WINMAINPROC)(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

// Starts the platform for a program: registers the program as a module with its
// two tables (its instance handle is the one WinMain receives), builds the
// command line from argv[1..] (words joined by spaces), calls winMain with
// SW_SHOWNORMAL and stops the platform cleanly (every library still loaded is
// unloaded). Answers WinMain's result, or 1 when the program's tables are not
// valid.
int WinplatRunProgram(int argc, char** argv, WINMAINPROC winMain,
                      const WinplatOrdinalTable* ordinals,
                      const WinplatResourceDirectory* resources);

// Registers the running program as a module without calling WinMain (tests do
// this in their main()). `path` is the program's file (argv[0] will do: the
// real path of the running executable is used when it can be found). Answers
// the program's instance handle, 0 when a table is missing or not valid; a
// second call answers the same handle.
HINSTANCE WinplatRegisterProgram(const char* path, const WinplatOrdinalTable* ordinals,
                                 const WinplatResourceDirectory* resources);
