// The document window: one MDI child of class "DocClass" per open drawing. It
// owns its children (view, rulers, scroll bars, layer box, information bar,
// grow box) and, in window long 0, the handle of its document's state copy;
// activation swaps that copy in and out of the active DocumentState.
#pragma once

#include <cstdint>

#include "document/document_state.h"
#include "win/types.h"
#include "win/user_window.h"

// Control ids of the document window's children.
constexpr int16_t kViewId = 1;
constexpr int16_t kVerticalScrollBarId = 2;
constexpr int16_t kHorizontalScrollBarId = 3;
constexpr int16_t kLayerBoxId = 4;
constexpr int16_t kInfoBarId = 5;
constexpr int16_t kGrowBoxId = 6;
constexpr int16_t kVerticalRulerId = 7;
constexpr int16_t kHorizontalRulerId = 8;

// Layout sizes in pixels.
constexpr int16_t kRulerThickness = 16;
constexpr int16_t kLayerBoxWidth = 120;
constexpr int16_t kInfoBarWidth = 155;

// Registers "DocClass" (CS_DBLCLKS, 4 extra bytes, icon 2 of the program's
// resources, no cursor, white background) with the instance; 0 on failure.
ATOM RegisterDocClass(HINSTANCE instance);

LRESULT DOCWINDOWPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Asks the MDI client (program variable 255) for a new document window: no
// title, the program instance (variable 256), CW_USEDEFAULT when the frame
// (variable 257) is visible, else (0, 0, 400, 300); the style is program
// variable 267, or WS_MAXIMIZE when no document is open yet. While it runs
// the document state that is active belongs to the new window, so the window
// being deactivated keeps its copy as it was. 0 when no window was made.
HWND CreateDocumentWindow();

// Makes the children, all of size 0, in their fixed order; the scroll bars'
// handles go into the document state that GetDocumentStatePtr answers for the
// window. A child whose class is not registered is left out; 0 when a child
// could not be created (creation stops there), else 1.
int16_t CreateDocumentChildren(HWND window, HINSTANCE instance);

// Places the children for a client area of width x height, then recomputes
// the scroll bars.
void LayoutDocumentWindow(HWND window, int16_t width, int16_t height);

// Brings the shared interface into line with the document whose state is now
// the active one.
void RefreshForActiveDocument();

// The next window after `window` in the MDI client's z order that has no
// owner, or 0.
HWND NextDocumentWindow(HWND window);

// The active document window (program variable 258) and its view, 0 while
// none is active.
HWND GetActiveDocWindow();
HWND GetActiveView();

// The document state of a window: for a window other than the active one, or
// when forced, its own copy (the handle in window long 0, locked); for the
// active window, window 0 or a window without a copy, the active record.
DocumentState* GetDocumentStatePtr(HWND window, int16_t force);

// Set while a document window is destroyed by its own WM_CLOSE; the file
// commands set it around the closes they perform. While set, deactivation
// leaves the window's copy as it is.
int16_t DocumentClosingFlag();
void SetDocumentClosingFlag(int16_t closing);
// Set when a WM_CLOSE was refused; Close All clears it before each close.
int16_t DocumentCloseRefused();
void SetDocumentCloseRefused(int16_t refused);
