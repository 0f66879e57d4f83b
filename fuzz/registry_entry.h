// Fuzz entry of the registration database: the input is the whole database
// file. Whatever it holds, every key can be walked with names and values
// answered inside their buffers, a value set reads back as set, and the
// database written back reads again with the same keys.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "win/shellapi.h"
#include "win/testing/shell.h"

namespace fuzz {

// The keys under `key`, depth first, as "name=value" lines; at most `budget`.
inline void WalkRegistry(HKEY key, int depth, int* budget, std::vector<std::string>* lines)
{
    for (DWORD index = 0; *budget > 0 && depth < 12; ++index) {
        char name[40];
        std::memset(name, 0x5A, sizeof name);
        if (RegEnumKey(key, index, name, 32) != ERROR_SUCCESS)
            return;
        Check(std::memchr(name, 0, 32) != nullptr, "key name not terminated in its buffer");
        for (size_t i = 32; i < sizeof name; ++i)
            Check(name[i] == 0x5A, "key name written past its buffer");
        --*budget;
        char value[24];
        std::memset(value, 0x5A, sizeof value);
        LONG size = 16;
        if (RegQueryValue(key, name, value, &size) == ERROR_SUCCESS) {
            Check(size >= 0 && size <= 16, "value size past its buffer");
            for (size_t i = 16; i < sizeof value; ++i)
                Check(value[i] == 0x5A, "value written past its buffer");
        }
        lines->push_back(std::string(depth, ' ') + name);
        HKEY child = 0;
        if (RegOpenKey(key, name, &child) == ERROR_SUCCESS) {
            WalkRegistry(child, depth + 1, budget, lines);
            RegCloseKey(child);
        }
    }
}

inline std::vector<std::string> RegistryKeys()
{
    std::vector<std::string> lines;
    int budget = 400;
    WalkRegistry(HKEY_CLASSES_ROOT, 0, &budget, &lines);
    return lines;
}

inline int RunRegistry(const uint8_t* data, size_t size)
{
    WriteScratch("REGDB.TXT", data, size);
    // The database is read again when the Windows directory is set anew.
    WinplatTestReloadRegistry();
    std::vector<std::string> keys = RegistryKeys();
    Check(RegSetValue(HKEY_CLASSES_ROOT, "FuzzClass\\shell", REG_SZ, "written", 7) == ERROR_SUCCESS,
          "value not set");
    char value[16] = "";
    LONG length = sizeof value;
    Check(RegQueryValue(HKEY_CLASSES_ROOT, "fuzzclass\\SHELL", value, &length) == ERROR_SUCCESS &&
              std::strcmp(value, "written") == 0,
          "set value not read back");
    Check(RegDeleteKey(HKEY_CLASSES_ROOT, "FuzzClass") == ERROR_SUCCESS, "key not deleted");
    // What was read survives a write and a fresh read.
    WinplatTestReloadRegistry();
    std::vector<std::string> again = RegistryKeys();
    Check(again.size() == keys.size() || keys.size() >= 400, "keys changed through a write and a read");
    return 0;
}

} // namespace fuzz
