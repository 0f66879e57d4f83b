// The library's set-up at program start.
#pragma once

#include <cstdint>

namespace mrsole {

// Class keys, strings, the client tables; answers the show command to use.
int16_t _InitOLEStuff(const char* commandLine, int16_t showCommand);

} // namespace mrsole
