// Real pop-up menus opened from a pressed cell or window, tracked so that
// they behave like the program's own palette pop-ups: any mouse button
// tracks, a press on the opener keeps the menu, moving into the opener's stay
// area closes it, and the caller learns the chosen item directly.
#pragma once

#include <cstdint>

#include "core/events.h"
#include "shell/floating/palette_protocol.h"
#include "win/types.h"

constexpr uint16_t kPopupEnded = 0x8000;
constexpr uint16_t kPopupLeft = 0x4000;

// Service 778: 0x8000 | (1-based position of the chosen item) when an item
// was chosen, else 0x8000 (ended) or 0x4000 (left or Escape). The event
// record's modifiers follow the mouse and keys while the menu is up.
uint16_t TrackMenuPopup(HMENU popup, EventRecord* event, PaletteTrackRecord* record);
LRESULT MENUMESSAGEPROC(int code, WPARAM wParam, LPARAM lParam);
LRESULT COMMANDSUBCLASSPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
