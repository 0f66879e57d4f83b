// The start of every fuzz target: profiles and scratch files go to a folder
// of this run, never the user's, the screen is kept in memory, and the target
// is the program module, so that its resources and window classes are there.
#include <cstdlib>

#include "win/module.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static char folder[] = "/tmp/mardel-fuzz-XXXXXX";
    if (!mkdtemp(folder))
        abort();
    setenv("WINPLAT_WINDIR", folder, 1);
    setenv("XDG_CONFIG_HOME", folder, 1);
    setenv("WINPLAT_DISPLAY", "headless", 1);
    if (*argc > 0 && WinplatRegisterProgram((*argv)[0], winplat_ordinal_table(), winplat_resource_directory()) == 0)
        abort();
    return 0;
}
