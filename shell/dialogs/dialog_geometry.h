// Placing dialogs and reading where their controls are.
#pragma once

#include "win/types.h"

// Moves the window, keeping its size, so that its centre is the centre of the
// reference window (the desktop for 0). Nothing is repainted.
void CenterWindow(HWND window, HWND reference);

// The control's rectangle in the dialog's client coordinates; all zero when
// the dialog has no such control.
void GetDialogItemRect(HWND dialog, int16_t id, RECT* out);
