// Deleting a file as DOS does: a read-only file (no write permission on the
// host) is refused.
#pragma once

#include <string>

#include "win/types.h"

// Answers 0 or a DOS error.
WORD DosDeleteHostFile(const std::string& hostPath);
