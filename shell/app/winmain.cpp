#include "shell/app/winmain.h"

// Start-up and the main loop come with the application shell; until then the
// program starts the platform, has nothing to show, and ends cleanly.
int PASCAL WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand)
{
    (void)instance;
    (void)previous;
    (void)commandLine;
    (void)showCommand;
    return 0;
}
