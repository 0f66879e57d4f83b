// Internal to USER: the MDI client class and the record each client keeps.
#pragma once

#include <string>
#include <vector>

#include "win/user.h"

struct MdiClient {
    HWND frame = 0;
    HMENU windowMenu = 0;
    UINT idFirstChild = 0;
    HWND active = 0;
    bool maximized = false;          // the active child is maximised
    DWORD scrollBars = 0;            // WS_HSCROLL and WS_VSCROLL as created: hidden bars clear the style
    std::vector<HWND> children;      // creation order: the Window menu order
    // While the active child is maximised its system-menu box leads the
    // frame's menu bar and its restore button ends it; the frame's title
    // names the child.
    std::string frameTitle;          // the frame's own title, without the child's
    HMENU decorMenu = 0;             // the frame menu holding the two items, 0: none
    HWND decorChild = 0;
    HMENU decorPopup = 0;            // the child's system menu, as put in the bar
    HBITMAP decorBitmaps[2] = {0, 0};  // the system-menu box and the restore button
};

// The Window menu lists this many children; "More Windows..." (the next id)
// stands for the rest.
constexpr size_t kListedChildren = 9;

void UserRegisterMdiClientClass();
// Shows the client's scroll bars while a child lies partly outside it and sets
// their ranges (mdi_scroll.cpp); a scroll request moves the children.
void UserMdiUpdateScrollBars(HWND client);
void UserMdiScroll(HWND client, int bar, WPARAM code, int thumb);
// The record of an MDI client window, null for any other window.
MdiClient* UserMdiClientOf(HWND client);
// Places the children (mdi_arrange.cpp).
void UserMdiCascade(HWND client, MdiClient* mdi, UINT flags);
void UserMdiTile(HWND client, MdiClient* mdi, UINT flags);
void UserMdiIconArrange(HWND client, MdiClient* mdi);
// "More Windows...": the dialog listing every child; activates the one
// chosen (mdi_more_windows.cpp).
void UserMdiMoreWindows(HWND client, MdiClient* mdi);
// Puts the maximised child's items into the frame's menu bar and its name
// into the frame's title, or takes them out, to match the client's state
// (mdi_maximized.cpp). Also after the frame's menu or a title changed.
void UserMdiUpdateMaximized(MdiClient* mdi);
// Takes the items out of the frame's menu bar without redrawing it.
void UserMdiRemoveMaximized(MdiClient* mdi);
// The frame's title for its own title `title` while `child` (0: none) is
// maximised.
std::string UserMdiFrameTitle(const MdiClient* mdi, const std::string& title);
