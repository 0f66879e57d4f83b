// The toolbox along the left edge of the frame window: sixteen tool buttons
// in two columns (the nine attribute boxes below them come with the boxes).
#pragma once

#include <cstdint>

#include "win/types.h"

constexpr int32_t kAppGlobalToolboxWindow = 272;

// The toolbox's palette procedure (entry 0 of the built-in palettes).
LRESULT ToolboxPaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Makes the toolbox as child 1 of the frame window and enters the toolbox and
// the tool palettes in the table of built-in palettes; the toolbox or 0.
HWND CreateToolbox(HWND frame);

// Service 908: invalidates the whole toolbox window (and with it the
// attribute boxes inside it) without erasing.
void InvalidateToolbox();
// Service 474: the text of the menu item that a tool module registered for
// its code (up to 256 characters); 1 when there is one, else 0 and an empty
// text.
int16_t GetHookedMenuItemText(uint32_t code, char* text);
