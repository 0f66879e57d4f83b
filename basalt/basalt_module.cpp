// basalt's ordinal table; its classes and their exports come with the object core.
// Its resource directory is compiled from basalt.rc.
#include "win/module.h"

WINPLAT_NO_EXPORTS("BASALT");
