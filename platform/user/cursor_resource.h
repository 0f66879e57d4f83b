// Internal to USER: cursors from a module's resources (RT_GROUP_CURSOR and the
// RT_CURSOR images it lists).
#pragma once

#include "win/types.h"

// The cursor `name` of the module, made once and answered again on later
// loads; 0 when the module has no such cursor or its data are malformed.
HCURSOR UserLoadCursorResource(HINSTANCE instance, LPCSTR name);
