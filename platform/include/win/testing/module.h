// Test hook of the module table: a module made from tables in memory rather
// than from a shared object, so that a test or fuzz entry can hand the program
// a module whose resources are bytes of its own.
#pragma once

#include "win/module.h"

// Adds a module named by `path` (its file, as GetModuleFileName answers it)
// with the two tables, which must stay valid until its last FreeLibrary. Answers
// its handle with one use, 11 when a table is not valid, 0 when the module
// table is full.
HINSTANCE WinplatTestLoadModuleTables(const char* path, const WinplatOrdinalTable* ordinals,
                                      const WinplatResourceDirectory* resources);
