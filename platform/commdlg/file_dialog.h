// Internal to COMMDLG: the file dialogs' default template and the error code.
#pragma once

#include <vector>

#include "win/types.h"

// The Open (save = false) or Save As dialog template, in the Win16 binary form
// CreateDialogIndirect reads, with the standard control ids; with `multiple`
// the file list takes an extended selection.
std::vector<BYTE> CommdlgFileTemplate(bool save, bool multiple);

// The code CommDlgExtendedError answers next.
void CommdlgSetError(DWORD code);
