// Internal to USER: what window destruction and the test reset tell the clipboard.
#pragma once

#include "win/types.h"

// A window is being destroyed (before WM_DESTROY): an owner renders every
// delayed format, an open clipboard closes, a viewer leaves the head of the chain.
void UserClipboardWindowDestroyed(HWND hwnd);
// Frees data of a format as the clipboard frees what it owns: a bitmap is a
// GDI object, a metafile picture holds a metafile.
void ClipboardFreeData(UINT format, HANDLE data);
// Frees everything on the clipboard and forgets owner, viewer and opener.
void UserResetClipboard();
