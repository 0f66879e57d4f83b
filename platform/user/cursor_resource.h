// Internal to USER: cursors from a module's resources (RT_GROUP_CURSOR and the
// RT_CURSOR images it lists).
#pragma once

#include "win/types.h"

// The cursor `name` of the module, made once and answered again on later
// loads; 0 when the module has no such cursor or its data are malformed.
HCURSOR UserLoadCursorResource(HINSTANCE instance, LPCSTR name);

// Forgets a loaded cursor that is being destroyed, or every loaded cursor (the
// cursors themselves go with USER's reset), so that no later load answers a
// handle that no longer names a cursor.
void UserForgetLoadedCursor(HCURSOR cursor);
void UserForgetLoadedCursors();
