// Internal to USER: the records behind window classes and windows, and the
// table that hands out their 16-bit handles.
#pragma once

#include <string>
#include <vector>

#include "platform/user/box.h"
#include "platform/user/box_set.h"
#include "win/user.h"

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE instance = 0;  // 0 for the system classes
    HICON icon = 0;
    HCURSOR cursor = 0;
    HBRUSH background = 0;
    std::string menuName;
    WORD menuId = 0;          // a menu named by number (MAKEINTRESOURCE)
    bool hasMenuName = false;
    bool system = false;
    ATOM atom = 0;
    std::vector<BYTE> extra;
    HDC classDC = 0;          // CS_CLASSDC: the DC all its windows share
    int windowCount = 0;
};

struct WindowProperty {
    std::string name;   // empty for a property named by atom
    WORD atom = 0;
    HANDLE data = 0;
};

struct ScrollBarState {
    int16_t minimum = 0;
    int16_t maximum = 100;
    int16_t pos = 0;
    bool shown = false;
};

struct Window {
    HWND handle = 0;
    WindowClass* windowClass = nullptr;
    Window* parent = nullptr;            // the desktop for top-level windows
    Window* owner = nullptr;             // popups and overlapped windows only
    std::vector<Window*> children;       // in z-order, the topmost first
    DWORD style = 0;
    DWORD exStyle = 0;
    Box rect;                            // relative to the parent's client area
    Box client;                          // relative to the parent's client area
    Box normalRect;                      // where a minimised or maximised window returns
    WORD id = 0;                         // a child's id; a popup's menu handle
    HINSTANCE instance = 0;
    HMENU menu = 0;                      // the menu bar of a top-level window
    std::string text;
    WNDPROC proc = nullptr;
    std::vector<BYTE> extra;
    std::vector<WindowProperty> properties;
    HTASK task = 0;
    HWND lastActivePopup = 0;

    // Painting.
    BoxSet update;                       // client coordinates
    bool eraseNeeded = false;
    bool frameNeeded = false;            // WM_NCPAINT is due
    bool internalPaint = false;
    bool painting = false;               // between BeginPaint and EndPaint
    BoxSet paintArea;                    // client coordinates: what the paint under way covers
    HDC ownDC = 0;                       // CS_OWNDC

    ScrollBarState hscroll;
    ScrollBarState vscroll;

    bool ncActive = false;               // the caption is drawn active
    bool created = false;                // WM_NCCREATE was answered
    bool destroying = false;             // WM_DESTROY was sent
};

// The handle table. A destroyed window leaves it at once; its record lives on
// until no message call can still be using it.
Window* UserWindowFromHandle(HWND hwnd);
Window* UserDesktop();
HWND UserAddWindow(Window* window);
void UserRemoveWindow(Window* window);
void UserReleaseDeadWindows();
// Every live window, in creation order (a snapshot; check handles before use).
std::vector<HWND> UserAllWindowHandles();

// Classes.
WindowClass* UserFindClass(LPCSTR name, HINSTANCE instance);
void UserRegisterSystemClasses();

// Geometry: a window's rectangles in screen coordinates.
Box UserScreenWindowBox(const Window* window);
Box UserScreenClientBox(const Window* window);
POINT UserClientOrigin(const Window* window);
// The top-level window that contains `window` (itself when it is one).
Window* UserTopLevel(Window* window);
bool UserIsChild(const Window* window);
bool UserIsReallyVisible(const Window* window);
bool UserIsAncestor(const Window* ancestor, const Window* window);

// The frame widths that a style implies, outside the client area.
Box UserFrameInsets(DWORD style, DWORD exStyle, bool menu);

// The area where a window may draw, in screen coordinates: its client area or
// its whole window, clipped by its ancestors and, following the clipping
// styles, by the siblings above it and by its own children.
BoxSet UserVisibleArea(const Window* window, bool wholeWindow, bool clipChildren);

LRESULT UserSendMessage(Window* window, UINT message, WPARAM wParam, LPARAM lParam);

// Asks the window for its client area (WM_NCCALCSIZE) for its present rectangle.
void UserRecalcClient(Window* window);
