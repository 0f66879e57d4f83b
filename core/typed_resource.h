// Resources addressed the Macintosh way: by a four-character type and a number
// 1, 2, 3 ... in a module's resources. The type becomes a resource type name of
// its four characters ('TLST' is the type name "TLST"); type names compare
// without regard to case.
#pragma once

#include <cstdint>

#include "core/four_char_code.h"
#include "win/types.h"

constexpr int kFourCharTypeNameSize = 5;

// The four characters of code in memory order and a NUL, in name (5 bytes).
void FourCharTypeName(FourCharCode code, char* name);

// The number of resources of the type in the module, counting numbers 1, 2, ...
// while each exists (at most 65,535); 0 for a missing type or module 0.
int32_t CountResources(FourCharCode code, HINSTANCE module);

// The loaded resource number index of the type, or 0 when it, the type or the
// module is missing (index below 1, module 0). The caller locks it to read it
// (LockResource) and frees it with FreeResource.
HGLOBAL GetIndResource(FourCharCode code, int16_t index, HINSTANCE module);

// 0: the resource layer keeps no error state.
int16_t ResError();
