// Internal to USER: the table of registered names that clipboard formats and
// window messages share, numbered from 0xC000.
#pragma once

#include <string>

#include "win/types.h"

// The number of `name` (registering it when new), 0 when it cannot be.
UINT UserRegisterName(LPCSTR name);
// The registered name of `number`, or nullptr.
const std::string* UserRegisteredName(UINT number);
