// USER: the multiple-document interface. The "MDIClient" class keeps the
// children of a frame, activates them, lists them in the Window menu and lays
// them out. Win16 message numbers and packing.
#pragma once

#include "win/types.h"
#include "win/user_message.h"

#define WM_MDICREATE 0x0220
#define WM_MDIDESTROY 0x0221
#define WM_MDIACTIVATE 0x0222
#define WM_MDIRESTORE 0x0223
#define WM_MDINEXT 0x0224
#define WM_MDIMAXIMIZE 0x0225
#define WM_MDITILE 0x0226
#define WM_MDICASCADE 0x0227
#define WM_MDIICONARRANGE 0x0228
#define WM_MDIGETACTIVE 0x0229
#define WM_MDISETMENU 0x0230

// WM_MDITILE and WM_MDICASCADE wParam.
#define MDITILE_VERTICAL 0x0000
#define MDITILE_HORIZONTAL 0x0001
#define MDITILE_SKIPDISABLED 0x0002

// MDI client style: children may have any style, not only the overlapped set.
#define MDIS_ALLCHILDSTYLES 0x0001

// lpCreateParams of the MDI client's CREATESTRUCT.
struct tagCLIENTCREATESTRUCT {
    HMENU hWindowMenu;
    UINT idFirstChild;
};
typedef tagCLIENTCREATESTRUCT CLIENTCREATESTRUCT;
typedef CLIENTCREATESTRUCT* LPCLIENTCREATESTRUCT;

// lParam of WM_MDICREATE, and lpCreateParams of the child's CREATESTRUCT.
struct tagMDICREATESTRUCT {
    LPCSTR szClass;
    LPCSTR szTitle;
    HINSTANCE hOwner;
    int16_t x;
    int16_t y;
    int16_t cx;
    int16_t cy;
    DWORD style;
    LPARAM lParam;
};
typedef tagMDICREATESTRUCT MDICREATESTRUCT;
typedef MDICREATESTRUCT* LPMDICREATESTRUCT;

LRESULT DefFrameProc(HWND hwnd, HWND hwndMDIClient, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefMDIChildProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL TranslateMDISysAccel(HWND hwndClient, LPMSG msg);
