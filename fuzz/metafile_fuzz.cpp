// libFuzzer target: outside bytes as a Win16 metafile. The same entry replays
// the committed corpus in the tests.
#include <cstdlib>

#include "fuzz/metafile_entry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static char folder[] = "/tmp/mardel-fuzz-XXXXXX";
    if (!mkdtemp(folder))
        abort();
    setenv("WINPLAT_WINDIR", folder, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::RunMetafile(data, size);
}
