// mrsole's ordinal table; the clipboard and OLE exports come with the library.
// Its resource directory is compiled from mrsole.rc.
#include "win/module.h"

WINPLAT_NO_EXPORTS("MRSOLE");
