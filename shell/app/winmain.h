// The program's Windows entry point.
#pragma once

#include "win/types.h"

int PASCAL WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
