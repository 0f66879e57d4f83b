// The mouse, the button, ticks, pending keys and invalidation, relative to the
// document's view windows.
#pragma once

#include <cstdint>

#include "win/types.h"

// Numbered program variable: the active document window, whose child with id
// 1 is its view.
constexpr int32_t kAppGlobalActiveDocWindow = 258;

// The view of the active document window (its child with id 1), 0 when none.
HWND ActiveViewWindow();

// The view window the mouse queries use: the one the drag read-out remembers,
// or the active view while none is remembered.
HWND MouseViewWindow();
void SetMouseViewWindow(HWND view);

// The view-dirty flag: set whenever part of the view is invalidated, so the
// view's backing store knows its pixels are out of date; the store clears it.
BOOL ViewDirtyFlag();
void SetViewDirtyFlag(BOOL dirty);

// Marks the view dirty and invalidates rect (client coordinates) of the active
// view, with erasing.
void InvalRect(const RECT* rect);

// The cursor in client coordinates of the mouse view window.
void GetMouse(POINT* out);
// Client to screen coordinates of the mouse view window.
void ViewClientToScreen(POINT* point);

// 1 while the primary button is down or was pressed since the last query.
// First removes one pending system-key message, so that Alt presses during a
// drag do not pile up.
int16_t Button();
// Waits until the tick count reaches its start + ticks x 16 ms; *final (may be
// null) receives the tick count reached.
void Delay(int32_t ticks, int32_t* final);
// 0 at once when skip is set; otherwise 1 when a key-down or character message
// waits for the mouse view window (it stays queued).
int16_t IsKeyPending(int16_t skip);
// Empties the clipboard on behalf of the frame window.
void EmptyClipboardNow();
