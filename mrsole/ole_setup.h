// The library's set-up at program start.
#pragma once

#include <cstdint>

namespace mrsole {

// Class keys, strings, the client tables; answers the show command to use.
int16_t _InitOLEStuff(const char* commandLine, int16_t showCommand);

// The verb ("Edit " or "Play ") and the readable class name of the OLE
// object; out takes at least 316 bytes.
void _ClassName(char* out, int16_t objectId);

} // namespace mrsole
