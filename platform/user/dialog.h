// Internal to USER: the dialog class and what the controls need from it.
#pragma once

#include "win/user.h"

void UserRegisterDialogClass();
// The font a dialog's controls draw with (the system font when none was set).
HFONT UserDialogFont(HWND dialog);
// Forgets every dialog's state (tests between cases).
void UserResetDialogs();
