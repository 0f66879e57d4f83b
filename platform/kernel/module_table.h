// The module table inside the platform: the program, the libraries it is
// linked against that carry an ordinal table, and every library loaded with
// LoadLibrary, in load order. TOOLHELP walks it; the resource code reads
// the modules' resource directories through it.
#pragma once

#include <string>

#include "win/module.h"

struct ModuleRecord {
    HMODULE handle = 0;
    WORD usage = 0;
    bool isProgram = false;
    bool isLinked = false;   // a library the program is linked against
    void* library = nullptr; // the dynamic loader's handle; none for the program
    std::string path;        // the module's full host path
    const WinplatOrdinalTable* ordinals = nullptr;
    const WinplatResourceDirectory* resources = nullptr;
};

// The record of a loaded module, or nullptr for a wrong handle. Handle 0 names
// the program (nullptr until it is registered). The record stays valid until
// the module is unloaded.
const ModuleRecord* ModuleFind(HMODULE handle);

// Module handles in load order (the program first); 0 past the last.
HMODULE ModuleFirstHandle();
HMODULE ModuleNextHandle(HMODULE handle);

// Unloads every library and forgets the program (the end of a program run).
void ModuleUnloadAll();

// Called just before a module goes: frees what the resource code holds for it.
// Defined by the resource code.
void ResourceForgetModule(HMODULE handle);

// Checks a module's two tables; true when both are well formed.
bool ModuleTablesValid(const WinplatOrdinalTable* ordinals, const WinplatResourceDirectory* resources);
