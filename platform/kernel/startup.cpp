// The start and end of a program run: the program becomes a module, WinMain
// runs, and every library still loaded is unloaded.
#include <string>

#include "platform/kernel/module_table.h"

namespace {

const int kShowNormal = 1; // SW_SHOWNORMAL

std::string CommandLineOf(int argc, char** argv)
{
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    return commandLine;
}

} // namespace

int WinplatRunProgram(int argc, char** argv, WINMAINPROC winMain,
                      const WinplatOrdinalTable* ordinals,
                      const WinplatResourceDirectory* resources)
{
    if (!winMain)
        return 1;
    HINSTANCE instance = WinplatRegisterProgram(argc > 0 ? argv[0] : nullptr, ordinals, resources);
    if (instance == 0)
        return 1;
    std::string commandLine = CommandLineOf(argc, argv);
    int result = winMain(instance, 0, commandLine.data(), kShowNormal);
    ModuleUnloadAll();
    return result;
}
