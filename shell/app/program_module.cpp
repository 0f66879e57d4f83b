// The program's ordinal table. The program's own exports (window, dialog and hook
// procedures) join it as the shell is built.
// The program's resource directory is compiled from resources/mardel.rc.
#include "win/module.h"

WINPLAT_NO_EXPORTS("MARDEL");
