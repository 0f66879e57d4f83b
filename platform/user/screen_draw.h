// Internal to USER: drawing straight into the screen framebuffer, for what USER
// draws itself (frames, captions, scroll bars, the drag frame of the move and
// size loops, the desktop). Every call is clipped to `clip` (screen
// coordinates) and to the screen.
#pragma once

#include "platform/user/box_set.h"
#include "win/types.h"

void UserScreenFill(const BoxSet& clip, const Box& box, COLORREF colour);
// Inverts the pixels of a frame `thickness` pixels wide inside `box`, unclipped
// (the drag frame is drawn over everything, as on the desktop DC).
void UserScreenInvertFrame(const Box& box, int thickness);
// A 50% checker of `colour` over `box` (the scroll-bar shaft pattern).
void UserScreenFillChecker(const BoxSet& clip, const Box& box, COLORREF colour);
// A one-bit picture of `width` x `height` drawn at (x, y) in `colour`; rows are
// strings where '#' sets a pixel.
void UserScreenDrawGlyph(const BoxSet& clip, int x, int y, const char* const* rows, int height,
                         COLORREF colour);
// Moves the pixels of `area` (screen coordinates) by (dx, dy) wherever both the
// source and the destination lie in `area`; answers the part of `area` that
// received no pixels (what the caller must repaint).
BoxSet UserScreenScroll(const BoxSet& area, int dx, int dy);
