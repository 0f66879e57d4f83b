// Centring and zooming the view of the current port, and the zoom tool's
// click-and-drag. The drawing area is the active view's client rectangle, or
// the printer page while the port draws to a printer (GetDrawingAreaRect).
#pragma once

#include <cstdint>

#include "core/long_geometry.h"
#include "win/types.h"

// Sets the view origin so that the point is in the middle of the drawing area
// (a component that would be negative becomes 0).
void CenterViewOnPoint(const LongPt* point);
// Rescales the view by a / b (each null for the drawing area) and centres it
// on b. Both scales become the smaller unless the view click held the
// independent-scale modifier (0x1000).
void ZoomBetweenRects(const LongRect* a, const LongRect* b);
// Zooms so that the rectangle fills the drawing area, keeping proportions.
void ZoomToRect(const LongRect* rect);

// The zoom tool's mouse-down at window point (x, y) of the active document
// window: a drag of at least 15 x 15 pixels zooms into (or, with the zoom-out
// flag, out of) the marquee; a click steps or toggles the magnification and
// centres on the point.
void ZoomToolTrack(int16_t x, int16_t y);

// Waits while the primary button is down until the mouse moves more than 5
// pixels from (x, y) in either direction or 500 ms pass; answers the last
// mouse point (window coordinates of `window`).
POINT WaitDragStart(HWND window, int16_t x, int16_t y);
// Tracks a rubber-band rectangle from (x, y) while the primary button stays
// down, drawn as an inverted outline; the rectangle in window coordinates,
// ordered, empty for an immediate release.
void DragRubberBandRect(HWND window, int16_t x, int16_t y, RECT* out);
// The same in the active view, as tools call it.
void DragRubberBandRect(int16_t x, int16_t y, RECT* out);
