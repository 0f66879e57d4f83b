// libFuzzer target; the same entry replays the committed corpus in the tests.
#include "fuzz/ole_wire_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::RunOleWire(data, size);
}
