// libFuzzer target: outside bytes as a metafile object's picture, played by
// the program's own metafile player. The same entry replays the committed
// corpus in the tests.
#include "fuzz/metafile_player_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::RunMetafilePlayer(data, size);
}
