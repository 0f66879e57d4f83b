#include "win/module.h"

#include <string>

// Placeholder start-up until the module table lands: builds the command line and
// calls WinMain.
int WinplatRunProgram(int argc, char** argv, WINMAINPROC winMain,
                      const WinplatOrdinalTable* ordinals,
                      const WinplatResourceDirectory* resources)
{
    (void)ordinals;
    (void)resources;
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    return winMain(1, 0, commandLine.data(), 1);
}
