// The "100% View": while a paint object is edited at another scale, a small
// floating window shows the pixels around the working point one image pixel
// per screen pixel. A click in it takes the main view to 100%.
#pragma once

#include <cstdint>

#include "win/types.h"
#include "win/user_window.h"

// The Window menu's item of the view.
constexpr UINT kActualSizeViewCommand = 7684;

LRESULT ONETOONEPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Registers "OneToOneClass"; 0 on failure.
ATOM RegisterActualSizeViewClass(HINSTANCE instance);

// Opens the window when the active view is not at 100% on both axes (an open
// one stays), closes it when it is; with `addMenuItem` the Window menu gets
// its item when missing.
void ShowActualSizeView(int16_t addMenuItem);
// Closes the window when open; with `removeMenuItem` the menu item goes.
void HideActualSizeView(int16_t removeMenuItem);
// Redraws the window; with a point (pixels of the edited map) the visible
// part first scrolls to keep it 10 pixels inside the window's edges.
void UpdateActualSizeView(const POINT* pixel);

// The content window, 0 while closed; the visible rectangle in map pixels
// (while closed: where the window reopens, in screen coordinates).
HWND ActualSizeViewWindow();
RECT ActualSizeViewRect();
