// Deleting and renaming files as DOS does: a read-only file (no write
// permission on the host) is not deleted, and a rename never replaces.
#pragma once

#include <string>

#include "win/types.h"

// Answers 0 or a DOS error.
WORD DosDeleteHostFile(const std::string& hostPath);

// Renames a host file without replacing an existing one, as DOS renames.
// Answers 0 or the host errno.
int DosRenameHostFile(const std::string& from, const std::string& to);
