// Internal to COMMDLG: the file dialogs' default template, the error code and
// what every common dialog runs through.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"
#include "win/user.h"

// The Open (save = false) or Save As dialog template, in the Win16 binary form
// CreateDialogIndirect reads, with the standard control ids; with `multiple`
// the file list takes an extended selection.
std::vector<BYTE> CommdlgFileTemplate(bool save, bool multiple);

// The code CommDlgExtendedError answers next.
void CommdlgSetError(DWORD code);

// The template a caller chose: its memory (inMemory), a resource of its
// module (byName), or neither (the built-in template).
struct CommdlgTemplate {
    bool inMemory = false;
    HGLOBAL memory = 0;
    bool byName = false;
    HINSTANCE instance = 0;
    LPCSTR name = nullptr;
};
// Runs the modal dialog; answers its EndDialog result, or -2 after setting
// the error (a template that cannot be had, a dialog that cannot be made).
int CommdlgRunDialog(const CommdlgTemplate& chosen, const std::vector<BYTE>& builtIn, HWND owner, DLGPROC proc,
                     LPARAM param);
// A warning box over the dialog, under the dialog's own caption.
void CommdlgWarn(HWND dialog, const std::string& text);
