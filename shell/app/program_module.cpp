// The program's ordinal table. The program's own exports (window, dialog and hook
// procedures) join it as the shell is built.
#include "win/module.h"

WINPLAT_NO_EXPORTS("MARDEL");
WINPLAT_NO_RESOURCES();
