// The start of every fuzz target: profiles and scratch files go to a folder
// of this run, never the user's, and the screen is kept in memory.
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static char folder[] = "/tmp/mardel-fuzz-XXXXXX";
    if (!mkdtemp(folder))
        abort();
    setenv("WINPLAT_WINDIR", folder, 1);
    setenv("XDG_CONFIG_HOME", folder, 1);
    setenv("WINPLAT_DISPLAY", "headless", 1);
    return 0;
}
