// The table of open files behind HFILE values. Handles start at 5, above the
// numbers DOS keeps for its standard devices, and the lowest free one is handed
// out, as DOS does.
#pragma once

#include <string>

#include <sys/types.h>

#include "win/types.h"

#define FILE_TABLE_FIRST_HANDLE 5
#define FILE_TABLE_SIZE 255

// Opens a host file with open(2) flags (O_CLOEXEC is added) and enters it in
// the table. Directories are refused, and so is writing to a file without
// write permission (DOS's read-only attribute). Answers the handle, or HFILE_ERROR with
// the DOS error in *dosError.
HFILE FileTableOpen(const std::string& hostPath, int flags, mode_t mode, WORD* dosError);
// The host descriptor of an open handle, or -1.
int FileTableDescriptor(HFILE file);
// Closes a handle; false when it was not open.
bool FileTableClose(HFILE file);
