// Internal to USER: running the hook chains.
#pragma once

#include "win/user.h"

bool UserHasHooks(int idHook);
// Calls the first hook of the chain; answers its result (0 when there is none).
LRESULT UserCallHooks(int idHook, int code, WPARAM wParam, LPARAM lParam);
void UserRemoveAllHooks();
