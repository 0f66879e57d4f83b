// Internal to USER: where a menu's items lie, in the menu bar of a window or
// in a pop-up, and how their text is measured and drawn.
#pragma once

#include <string>
#include <vector>

#include "platform/user/menu_record.h"

// Asks `owner` with WM_MEASUREITEM for the size of each owner-drawn item of
// `menu` not yet measured; an item keeps its answer until it is changed.
void UserMeasureMenuItems(HMENU menu, HWND owner);
// How many lines the bar of menu `handle` takes in a window whose bar is
// `width` wide: 0 for no menu, at least 1 otherwise.
int UserMenuBarLines(HMENU handle, int width);
// The arrow of a pop-up item that opens a further pop-up: its width, and the
// margin between it and the item's right edge.
constexpr int kUserMenuArrowWidth = 4;
constexpr int kUserMenuArrowMargin = 8;

// One box per item, in screen coordinates (a separator's box is its band).
std::vector<Box> UserMenuBarBoxes(const Window* window, const Menu* menu);
// The boxes of a pop-up's items with the pop-up's top-left corner at (0, 0);
// `size` receives the whole pop-up's width and height.
std::vector<Box> UserPopupBoxes(const Menu* menu, SIZE* size);
// The text as shown ('&' prefixes removed, "&&" kept as '&') and the index of
// the mnemonic character in it, or -1.
std::string UserMenuShownText(const std::string& text, int* mnemonic);
// Width and height of an MF_BITMAP item's bitmap, 0 by 0 when it is none.
SIZE UserMenuBitmapSize(HBITMAP bitmap);
// The mnemonic letter of an item, upper case, or 0.
char UserMenuMnemonic(const MenuItem& item);
