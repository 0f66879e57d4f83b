// Internal to USER: the records behind menu handles.
#pragma once

#include <string>
#include <vector>

#include "platform/user/window_record.h"

struct MenuItem {
    UINT flags = 0;        // MF_ flags as stored (no MF_BYPOSITION)
    UINT id = 0;           // the command; unused for a pop-up
    HMENU popup = 0;       // MF_POPUP: the pop-up menu it opens
    std::string text;      // MF_STRING
    HBITMAP bitmap = 0;    // MF_BITMAP
    LPARAM itemData = 0;   // MF_OWNERDRAW
    bool measured = false; // MF_OWNERDRAW: WM_MEASUREITEM answered
    UINT ownerWidth = 0;   // its answer
    UINT ownerHeight = 0;
    HBITMAP checkedMark = 0;
    HBITMAP uncheckedMark = 0;
};

struct Menu {
    HMENU handle = 0;
    bool popup = false;    // made by CreatePopupMenu, or a system menu
    std::vector<MenuItem> items;
};

Menu* UserMenuFromHandle(HMENU menu);
// Finds an item by command (searching pop-ups too) or by position; answers the
// menu that holds it and its index, or null.
Menu* UserFindMenuItem(HMENU menu, UINT item, UINT flags, size_t* index);
// Destroys every menu (tests between cases).
void UserDestroyAllMenus();
// Destroys a window's menu bar and its system-menu copy, as DestroyWindow does.
void UserDestroyWindowMenus(Window* window);
// Drops the record of every system menu handed out (tests between cases).
void UserForgetSystemMenus();
