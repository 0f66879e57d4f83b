// mrsole's ordinal table; the clipboard and OLE exports come with the library.
// Its resource directory is compiled from mrsole.rc.
#include "mrsole/mole_tool.h"
#include "win/module.h"

WINPLAT_EXPORTS("MRSOLE",
    WINPLAT_EXPORT(1, mrsole::_toolmain));
