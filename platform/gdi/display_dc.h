// Internal to winplat: how USER gets device contexts on the screen. USER owns the
// screen surface and each window's visible region; GDI owns device contexts.
#pragma once

#include "platform/gdi/surface.h"
#include "win/types.h"

// A device context on the screen whose logical origin (0, 0) is at `origin`
// (screen coordinates) and whose drawing is confined to `visible` (a region in
// screen coordinates, copied; 0 means the whole screen). Answers 0 on failure.
HDC GdiOpenDisplayDC(POINT origin, HRGN visible);

// Changes the origin and visible region of an open display DC (a window moved or
// was uncovered) without touching the rest of its state (CS_OWNDC windows keep
// theirs between GetDC calls).
BOOL GdiMoveDisplayDC(HDC dc, POINT origin, HRGN visible);

// Closes a DC made by GdiOpenDisplayDC.
BOOL GdiCloseDisplayDC(HDC dc);

// The screen surface, set by the display at start-up (1024x768x24 by default).
Surface* GdiScreenSurface();
void GdiSetScreenSurface(Surface* screen);
