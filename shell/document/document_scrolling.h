// Scrolling a document view. Where the view shows the drawing is the origin of
// the view's drawing port; the scroll positions are that origin rounded to
// whole document units (halves away from zero), the ranges start at 0 and
// reach the document extent plus a margin (160 pixels across, 135 down) less
// the visible size.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/long_geometry.h"
#include "win/types.h"

constexpr int16_t kScrollMarginH = 160;
constexpr int16_t kScrollMarginV = 135;

// v rounded to a whole number, halves away from zero.
int32_t RoundFixedAway(Fixed v);

// Recomputes the ranges, positions and steps of the window's two bars from
// its document's extent and its view's size, with that document's own port
// current for the computation. Nothing for a window without a state.
void UpdateDocumentScrollBars(HWND window);

// A scroll-bar action (WM_HSCROLL / WM_VSCROLL of the document window): line
// and page steps, top and bottom, the final thumb position; thumb tracking
// and the end of a scroll do nothing.
void ScrollDocument(HWND window, HWND bar, int16_t code, int16_t vertical, int16_t thumb);

// Moves the view to the origin, scrolling the pixels that stay visible and
// keeping the origin on whole pixels: the origin given is replaced by the one
// set. With update the uncovered areas are painted at once. 0 when nothing
// moved.
int16_t ScrollViewTo(HWND window, LongPt* origin, int16_t update);

// Scrolls the active view towards a window point outside its drawing area:
// by a line step, or with jump so far that the point ends one sixth of the
// area's width inside the edge.
void AutoScrollView(POINT point, int16_t jump);
// When the rectangle's centre lies outside the drawing area, AutoScrollView
// towards it with jump.
void ScrollToShowRect(const RECT* rect);
// AutoScrollView at the cursor, without jump.
void AutoScrollAtCursor();

// While the primary button is down the drawing follows the pointer.
void HandScroll();
