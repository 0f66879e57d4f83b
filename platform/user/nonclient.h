// Internal to USER: the parts of a window's non-client area, where they are,
// what the mouse hits there and how DefWindowProc draws them.
#pragma once

#include "platform/user/window_record.h"

struct NcLayout {
    Box window;
    Box client;
    Box caption;      // the caption bar between the boxes, empty without WS_CAPTION
    Box sysMenu;      // the system-menu box, empty without WS_SYSMENU
    Box minButton;
    Box maxButton;
    Box menuBar;      // empty without a menu (kept for the menu bar of the frame)
    Box vscroll;
    Box hscroll;
    Box sizeBox;      // the corner where the two scroll bars meet
    int border = 0;   // width of the frame on each side
    bool thickFrame = false;
};

// The layout of a window whose rectangle is `rect` with the menu bar of
// `menu` (0: none); every part is in the same coordinates as `rect`.
NcLayout UserNcLayout(const Box& rect, DWORD style, DWORD exStyle, HMENU menu,
                      bool hasVScroll, bool hasHScroll);
NcLayout UserNcLayoutOf(const Window* window);
// The hit-test code of a screen point (DefWindowProc's WM_NCHITTEST).
int UserNcHitTest(const Window* window, POINT screen);
// Draws the frame, caption, buttons and scroll bars (DefWindowProc's WM_NCPAINT).
void UserNcPaint(Window* window, bool active);
// Draws one caption button (HTMINBUTTON or HTMAXBUTTON) up or pressed.
void UserNcPaintButton(HWND hwnd, int hit, bool pressed);
