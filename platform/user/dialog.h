// Internal to USER: the dialog class and what the controls need from it.
#pragma once

#include <string>

#include "win/user.h"

void UserRegisterDialogClass();
// The font a dialog's controls draw with (the system font when none was set).
HFONT UserDialogFont(HWND dialog);
// Forgets every dialog's state (tests between cases).
void UserResetDialogs();
// DialogBoxIndirectParam for a message box, which only input can answer: once
// no input can come (the headless display with nothing more from the test's
// hooks), the program stops with `description` rather than wait for ever.
int UserRunMessageBox(const void* dialogTemplate, DWORD size, HWND owner, DLGPROC proc, LPARAM param,
                      const std::string& description);
