// The About box and the start-up panel: one dialog (2000) with two pictures, the
// free memory, the Windows version, the object count and the version string.
// The start-up panel is modeless and carries a status line; the About box is
// modal and closes on any click or key.
#pragma once

#include <cstdint>

#include "win/types.h"

constexpr int kAboutDialog = 2000;
constexpr int kAboutLeftPicture = 111;   // bitmap 2000 on black
constexpr int kAboutRightPicture = 112;  // bitmap 2001 on white
constexpr int kAboutFreeMemory = 101;
constexpr int kAboutWindowsVersion = 103;
constexpr int kAboutObjectCount = 105;
constexpr int kAboutStatusLine = 106;
constexpr int kAboutVersion = 110;
constexpr UINT kVersionString = 13;
constexpr int16_t kAboutBitmapLeft = 2000;
constexpr int16_t kAboutBitmapRight = 2001;

// Registers "SaveBitsDialogClass" with the resource instance (start-up does
// this before the panel is first shown); FALSE when registration fails.
BOOL RegisterSaveBitsDialogClass(HINSTANCE resources);

// Shows the start-up panel (once: a second call answers the same window);
// 0 when the dialog could not be made.
HWND ShowSplashPanel();
void HideSplashPanel();
// The start-up panel's window, 0 when it is not up.
HWND SplashPanelWindow();
// Writes the status line: `text` is a string or, as MAKEINTRESOURCE, the id of
// a string of the program's resources; `suffix` is appended. Either may be
// null. Answers the WM_SETTEXT result, 0 when no panel is up.
LRESULT SetSplashStatus(LPCSTR text, LPCSTR suffix);

// The modal About box.
void ShowAboutBox();

// Moves the window to the centre of the desktop's client area, shifted by
// (dx, dy) pixels.
void CenterPanelOnDesktop(HWND window, int dx, int dy);

// The text of the free-memory line for `bytes`: kilobytes to the nearest,
// halves up, as "%ldK".
void FormatFreeMemory(DWORD bytes, char* text, int size);

// The dialog and window procedures.
BOOL ABOUTDIALOGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL ABOUTMODELESSPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL AboutPanelCommonProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SAVEBITSDIALOGPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DRAWABOUTBITMAPPROC(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
