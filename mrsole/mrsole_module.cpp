// mrsole's ordinal table; the clipboard and OLE exports come with the library.
#include "win/module.h"

WINPLAT_NO_EXPORTS("MRSOLE");
WINPLAT_NO_RESOURCES();
