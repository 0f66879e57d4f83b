// The view scale of the active view and what follows a change of it: the
// backing store and the hit-test stamp go stale, the view and its rulers are
// repainted, the scroll bars follow and the tools hear of it.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "win/types.h"

// The current port's horizontal scale.
Fixed GetViewScale();
// 1 while Ctrl is held.
int16_t IsCommandKeyDown();
// The path-edit option of the polygon tool's presses: always 0.
int16_t PathEditOptionQuery();
// Both scales of the current port; a changed scale drops the view's backing
// store and marks the hit-test cache stale (program variable 244 = -1).
void SetViewScale(Fixed scale);
// The scroll bars of the active document window brought up to date.
void RefreshZoomDisplay();
// The active view and its rulers invalidated, the zoom display refreshed and
// tool message 90 (view changed) broadcast.
void RefreshAfterZoom();

// Scales are powers of two between 2^-5 and 2^5 for the zoom commands.
constexpr int kZoomStepLimit = 5;

// log2 of a scale and its inverse, in Fixed.
Fixed Log2OfScale(Fixed scale);
Fixed ScaleFromLog2(Fixed n);
// One power of two in or out (a scale between powers goes to the next one in
// that direction), at most 2^5 and at least 2^-5. 1 when the scale changed;
// the caller recentres with ZoomAboutCenter.
int16_t ZoomInOut(int16_t in);
// The scale set, the centre of interest (the selection, else the drawing
// area) kept in the middle of the view, the origin never negative.
void ZoomAboutCenter(Fixed scale);
// Origin (0, 0) at 100%, the view repainted.
void HomeView(HWND view);
