// The toolbox along the left edge of the frame window: what other code asks
// of it before the toolbox palette itself is in place.
#pragma once

#include <cstdint>

#include "win/types.h"

// Service 908: invalidates the whole toolbox window (and with it the
// attribute boxes inside it) without erasing.
void InvalidateToolbox();
// Service 474: the text of the menu item that a tool module registered for
// its code (up to 256 characters); 1 when there is one, else 0 and an empty
// text.
int16_t GetHookedMenuItemText(uint32_t code, char* text);
