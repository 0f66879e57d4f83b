// Raw access to a module's resource bytes, for the loaders that build objects
// from templates (LoadMenu, LoadAccelerators, LoadBitmap, LoadCursor, LoadIcon,
// dialog creation). No handle is made and nothing is copied: the bytes are the
// module's own, read-only, and stay valid while the module is loaded.
#pragma once

#include "win/types.h"

struct WinplatResourceBytes {
    const BYTE* data;
    DWORD size;
};

// Finds the resource of `type` and `name` in the module (0 = the program), both
// as FindResource takes them (a number by MAKEINTRESOURCE or "#123", or a name
// compared without regard to case). False when the module or the resource is
// not there.
bool WinplatFindResourceBytes(HINSTANCE instance, LPCSTR type, LPCSTR name, WinplatResourceBytes* bytes);
