// The executable's entry: control goes straight to the platform, which calls
// WinMain as Windows would.
#include "win/module.h"

#include "shell/app/winmain.h"

int main(int argc, char** argv)
{
    return WinplatRunProgram(argc, argv, WinMain, winplat_ordinal_table(),
                             winplat_resource_directory());
}
