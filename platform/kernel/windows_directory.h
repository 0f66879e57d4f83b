// The host paths of the Windows directory and of its system folder, created on
// first use (and again should they vanish).
#pragma once

#include <string>

bool WindowsDirectoryPath(std::string* path);
bool SystemDirectoryPath(std::string* path);
