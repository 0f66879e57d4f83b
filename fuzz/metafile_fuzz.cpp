// libFuzzer target: outside bytes as a Win16 metafile. The same entry replays
// the committed corpus in the tests.
#include "fuzz/metafile_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::RunMetafile(data, size);
}
