// libFuzzer target; the same entry replays the document corpora in the tests.
#include <cstdlib>

#include "fuzz/read_draw_entry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Profiles and scratch files go to a folder of this run, never the user's.
    static char folder[] = "/tmp/mardel-fuzz-XXXXXX";
    if (!mkdtemp(folder))
        abort();
    setenv("WINPLAT_WINDIR", folder, 1);
    setenv("XDG_CONFIG_HOME", folder, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::RunReadDraw(data, size);
}
