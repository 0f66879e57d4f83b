// Internal to USER: the menu loop, for the menu bar (SC_MOUSEMENU and
// SC_KEYMENU) and for TrackPopupMenu.
#pragma once

#include "platform/user/window_record.h"

// Tracks the menu bar of `window` from a press at `screen` (SC_MOUSEMENU).
void UserTrackMenuBarMouse(Window* window, POINT screen);
// Tracks it from the keyboard (SC_KEYMENU): `key` is a mnemonic, 0 to select
// the first item, or a space for the system menu.
void UserTrackMenuBarKey(Window* window, WORD key);
// Opens the system menu of `window` from a press in its system-menu box
// (SC_MOUSEMENU with HTSYSMENU); a second press there closes the window.
void UserTrackSystemMenuMouse(Window* window);
