// The view: child 1 of every document window, where the drawing is painted
// and where clicks and keys on the drawing arrive. It keeps the tool cursor,
// turns keys into the program's key codes and paints its document, swapping
// in the state of a document that is not the active one.
#pragma once

#include <cstdint>

#include "core/memory.h"
#include "win/types.h"
#include "win/user_window.h"

// Registers "ViewClass" (CS_DBLCLKS, no cursor, white background) with the
// instance; 0 on failure.
ATOM RegisterViewClass(HINSTANCE instance);

LRESULT VIEWWINDOWPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The program's key code for a virtual key of WM_KEYDOWN: the arrows 28-31,
// Delete 127, Home 4, End 5, Page Up 6, Page Down 7; 0 for any other key.
int16_t ViewKeyCode(WPARAM virtualKey);

// A copy of the active document state, 0 when it cannot be had.
Handle SwapOutActiveState();
// Puts a copy made by SwapOutActiveState back and makes its object table
// current; nothing for 0. Answers 1. The caller disposes the copy.
int16_t SwapInActiveState(Handle saved);

// The view paint area that waits while painting is deferred (view pixels);
// emptied after a real paint.
void GetPendingViewPaintRect(RECT* out);
// Asks the view that put off painting an area to paint it (erased first).
void InvalidatePendingViewPaint();

// The view that received the last mouse-down, 0 when none.
HWND TrackingView();

// 1 while a press that follows a double click within the double-click time
// is handled.
int16_t ViewTripleClick();
void SetViewTripleClick(int16_t on);

// The context-help flag: set by Shift+F1 in a view, cleared by Esc.
int16_t ContextHelpMode();
void SetContextHelpMode(int16_t on);
