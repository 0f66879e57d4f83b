// libFuzzer target; the same entry replays the document corpora in the tests.
#include "fuzz/read_draw_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::RunReadDraw(data, size);
}
