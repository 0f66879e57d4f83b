// Internal to USER: the MDI client class and the record each client keeps.
#pragma once

#include <vector>

#include "win/user.h"

struct MdiClient {
    HWND frame = 0;
    HMENU windowMenu = 0;
    UINT idFirstChild = 0;
    HWND active = 0;
    bool maximized = false;          // the active child is maximised
    std::vector<HWND> children;      // creation order: the Window menu order
};

void UserRegisterMdiClientClass();
// The record of an MDI client window, null for any other window.
MdiClient* UserMdiClientOf(HWND client);
// Places the children (mdi_arrange.cpp).
void UserMdiCascade(HWND client, MdiClient* mdi, UINT flags);
void UserMdiTile(HWND client, MdiClient* mdi, UINT flags);
void UserMdiIconArrange(HWND client, MdiClient* mdi);
