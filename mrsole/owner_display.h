// The owner-display view: while this program owns the clipboard, a clipboard
// viewer's window shows the copied objects (or the copied text) drawn by the
// program itself.
#pragma once

#include "win/types.h"

namespace mrsole {

// WM_PAINTCLIPBOARD: `paintStruct` is a global block holding the viewer's
// PAINTSTRUCT.
void _PaintClipboard(HANDLE paintStruct);

} // namespace mrsole
