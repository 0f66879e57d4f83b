// USER menus and accelerator tables: Win16 flags, numbers and layouts.
#pragma once

#include "win/types.h"
#include "win/user_message.h"

// Item flags (AppendMenu, InsertMenu, ModifyMenu) and states (GetMenuState).
#define MF_INSERT 0x0000
#define MF_CHANGE 0x0080
#define MF_APPEND 0x0100
#define MF_DELETE 0x0200
#define MF_REMOVE 0x1000
#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_USECHECKBITMAPS 0x0200
#define MF_STRING 0x0000
#define MF_BITMAP 0x0004
#define MF_OWNERDRAW 0x0100
#define MF_POPUP 0x0010
#define MF_MENUBARBREAK 0x0020
#define MF_MENUBREAK 0x0040
#define MF_UNHILITE 0x0000
#define MF_HILITE 0x0080
#define MF_SYSMENU 0x2000
#define MF_HELP 0x4000
#define MF_MOUSESELECT 0x8000
#define MF_END 0x0080  // templates: the last item of a level

// TrackPopupMenu.
#define TPM_LEFTBUTTON 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_LEFTALIGN 0x0000
#define TPM_CENTERALIGN 0x0004
#define TPM_RIGHTALIGN 0x0008

// Accelerator entry flags (RT_ACCELERATOR).
#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

HMENU CreateMenu();
HMENU CreatePopupMenu();
HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
// `menuTemplate` is a Win16 menu template in the program's own memory.
HMENU LoadMenuIndirect(const void* menuTemplate);
// A menu from RT_MENU bytes of known length (what LoadMenu reads); a template
// that is cut short or inconsistent is refused (0).
HMENU WinplatLoadMenuBytes(const BYTE* bytes, DWORD size);
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);

BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
void DrawMenuBar(HWND hwnd);
HMENU GetSystemMenu(HWND hwnd, BOOL revert);

// `newItem` is the text, or for MF_BITMAP the bitmap handle and for
// MF_OWNERDRAW the item data, in the pointer's value as Windows packs them.
BOOL AppendMenu(HMENU menu, UINT flags, UINT newId, LPCSTR newItem);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT newId, LPCSTR newItem);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT newId, LPCSTR newItem);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);

// Both answer the item's previous state (MF_ flags), or -1 without the item.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
BOOL CheckMenuItem(HMENU menu, UINT item, UINT check);
// The item's flags; a pop-up's item count in the high byte; -1 without the item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuString(HMENU menu, UINT item, LPSTR text, int capacity, UINT flags);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT hilite);
BOOL SetMenuItemBitmaps(HMENU menu, UINT item, UINT flags, HBITMAP unchecked, HBITMAP checked);

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
// A table from RT_ACCELERATOR bytes (what LoadAccelerators reads); 0 when the
// bytes are not a whole table.
HACCEL WinplatLoadAcceleratorsBytes(const BYTE* bytes, DWORD size);
int TranslateAccelerator(HWND hwnd, HACCEL accel, LPMSG msg);

// Shows `menu` at (x, y) (screen) and tracks it until an item is chosen (its
// WM_COMMAND is posted to `hwnd`) or the menu is left. A press outside the
// menu leaves it unless it falls in `noDismiss` (screen coordinates).
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND hwnd, const RECT* noDismiss);
