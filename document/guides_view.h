// Where guides and snapping meet the window: the active view, its drawing
// area and the pointer in its coordinates.
#pragma once

#include "win/types.h"

// The active document's view window (the document window's child with id 1),
// or the document window itself when it has no view; 0 when there is none.
HWND GetActiveViewWindow();

// The drawing area: on a printer port (0, 0, HORZRES, VERTRES) of its DC,
// else the client rectangle of the active view; empty when there is none.
void GetDrawingAreaRect(RECT* out);

// The pointer in client coordinates of the active view window, or of the
// active document window when there is no view; (0, 0) when neither exists.
void GetViewMouse(POINT* out);

// The whole drawing area of the active view invalidated, to be erased.
void InvalidateDrawingArea();
