// libFuzzer target: outside bytes as a metafile object's picture, played by
// the program's own metafile player. The same entry replays the committed
// corpus in the tests.
#include <cstdlib>

#include "fuzz/metafile_player_entry.h"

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
    return fuzz::RunMetafilePlayer(data, size);
}
