// basalt's ordinal table; its classes and their exports come with the object core.
#include "win/module.h"

WINPLAT_NO_EXPORTS("BASALT");
WINPLAT_NO_RESOURCES();
