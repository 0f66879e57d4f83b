// USER: keyboard, mouse, focus and activation, cursors and carets.
#pragma once

#include "win/types.h"

// Virtual keys.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_EXECUTE 0x2B
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_OEM_1 0xBA      // ;:
#define VK_OEM_PLUS 0xBB   // =+
#define VK_OEM_COMMA 0xBC  // ,<
#define VK_OEM_MINUS 0xBD  // -_
#define VK_OEM_PERIOD 0xBE // .>
#define VK_OEM_2 0xBF      // /?
#define VK_OEM_3 0xC0      // `~
#define VK_OEM_4 0xDB      // [{
#define VK_OEM_5 0xDC      // backslash |
#define VK_OEM_6 0xDD      // ]}
#define VK_OEM_7 0xDE      // '"

// Key state.
int GetKeyState(int virtualKey);
int GetAsyncKeyState(int virtualKey);
void GetKeyboardState(BYTE* state);
void SetKeyboardState(const BYTE* state);

// Mouse.
HWND SetCapture(HWND hwnd);
void ReleaseCapture();
HWND GetCapture();
void GetCursorPos(LPPOINT point);
void SetCursorPos(int x, int y);
BOOL SwapMouseButton(BOOL swap);
UINT GetDoubleClickTime();
void SetDoubleClickTime(UINT milliseconds);

// Focus and activation.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();

// Cursors.
#define IDC_ARROW ((LPCSTR)(uintptr_t)32512)
#define IDC_IBEAM ((LPCSTR)(uintptr_t)32513)
#define IDC_WAIT ((LPCSTR)(uintptr_t)32514)
#define IDC_CROSS ((LPCSTR)(uintptr_t)32515)
#define IDC_UPARROW ((LPCSTR)(uintptr_t)32516)
#define IDC_SIZE ((LPCSTR)(uintptr_t)32640)
#define IDC_ICON ((LPCSTR)(uintptr_t)32641)
#define IDC_SIZENWSE ((LPCSTR)(uintptr_t)32642)
#define IDC_SIZENESW ((LPCSTR)(uintptr_t)32643)
#define IDC_SIZEWE ((LPCSTR)(uintptr_t)32644)
#define IDC_SIZENS ((LPCSTR)(uintptr_t)32645)

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
HCURSOR CreateCursor(HINSTANCE instance, int hotX, int hotY, int width, int height,
                     const void* andPlane, const void* xorPlane);
BOOL DestroyCursor(HCURSOR cursor);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
int ShowCursor(BOOL show);
void ClipCursor(LPCRECT rect);
void GetClipCursor(LPRECT rect);

// Carets.
void CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
void DestroyCaret();
void ShowCaret(HWND hwnd);
void HideCaret(HWND hwnd);
void SetCaretPos(int x, int y);
void GetCaretPos(LPPOINT point);
void SetCaretBlinkTime(UINT milliseconds);
UINT GetCaretBlinkTime();

// System parameters. SPI_GETKEYBOARDDELAY writes the keyboard delay (0-3, a
// quarter second more for each step; WIN.INI [windows] KeyboardDelay, 2 when
// absent) as a 16-bit int at `pvParam`. Other actions are not kept and answer
// FALSE.
#define SPI_GETKEYBOARDDELAY 22
BOOL SystemParametersInfo(UINT uiAction, UINT uiParam, void* pvParam, UINT fWinIni);
