// Internal to USER: device contexts that belong to windows and classes
// (CS_OWNDC, CS_CLASSDC) and the cache of common DCs.
#pragma once

#include "platform/gdi/surface.h"
#include "platform/user/window_record.h"

void UserReleaseClassDC(WindowClass* windowClass);
// Closes the window's own DC and any cached DC still handed out for it.
void UserReleaseWindowDCs(Window* window);
// Moves the origin and visible area of every open DC of the windows whose
// position or covering changed.
void UserRefreshOpenDCs();

// Hands the screen to GDI (GdiSetScreenSurface) once it exists.
void UserAttachScreenToGdi(Surface* screen);
// The DC of a paint: the window's visible client area limited to its update region.
HDC UserOpenPaintDC(Window* window);
void UserClosePaintDC(Window* window, HDC dc);
// Fills the window's client area with a class brush (a brush handle or a
// system colour index + 1).
bool UserEraseWithBrush(Window* window, HDC dc, HBRUSH brush);
void UserCloseAllDCs();
// What a DC that USER handed out shows: its window (0 for the desktop DC), and
// its visible area and origin in screen coordinates. False for other DCs.
bool UserDCWindow(HDC dc, HWND* hwnd, bool* wholeWindow, BoxSet* visible, POINT* origin);
