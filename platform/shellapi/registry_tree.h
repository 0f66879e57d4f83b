// Internal to SHELL: the registration database as a tree of keys, read from
// and written to its file in the Windows directory.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct RegistryKey {
    std::string name;
    std::string value;
    std::vector<std::unique_ptr<RegistryKey>> children;  // in the order they were made
};

// The root (HKEY_CLASSES_ROOT), read from the file on first use and again when
// the Windows directory changes; nullptr when no Windows directory is to be had.
RegistryKey* RegistryRoot();
// Rewrites the file from the tree; false when it cannot be written.
bool RegistrySave();
// Forgets the tree; the next RegistryRoot reads the file again.
void RegistryForget();

// Reads database text into `root`, keeping every line that makes sense.
void RegistryParse(const std::string& text, RegistryKey* root);
std::string RegistryFormat(const RegistryKey& root);
