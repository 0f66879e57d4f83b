// The clipboard viewer: a floating window of the Window menu that shows what
// the clipboard holds (text, a bitmap, a picture, a DIB or the owner's own
// view) while it is a member of the clipboard-viewer chain.
#pragma once

#include <cstdint>

#include "win/types.h"
#include "win/user_window.h"

// Registers "ClipboardClass", the viewer's content window.
BOOL RegisterClipboardViewerClass(HINSTANCE instance);

// Opens the viewer's floating window at the screen rectangle.
HWND OpenClipboardViewer(const RECT* place);
// The Window menu's item: opens the viewer at its remembered place, or
// closes it.
void ToggleClipboardViewer();
// The content window, 0 while the viewer is closed.
HWND ClipboardViewerWindow();
// The place it had when it was last closed: left, top, width, height.
RECT ClipboardViewerPlace();
// The format the viewer shows, 0 when none.
UINT ClipboardViewerFormat();

LRESULT CLIPBOARDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

int16_t IsDisplayableFormat(UINT format);
UINT FirstDisplayableFormat(HWND window);
