// Internal to USER: the control classes and what the dialog keyboard
// interface asks of them.
#pragma once

#include "win/user.h"

void UserRegisterButtonClass();
void UserRegisterStaticClass();
void UserRegisterEditClass();
// A button pressed from the keyboard (mnemonic, arrow into an automatic radio
// button): it changes state as a click would and notifies its parent.
void UserButtonClick(HWND button);
// The first mnemonic character of a control's text ('&x'), 0 when none.
char UserMnemonicOf(LPCSTR text);
