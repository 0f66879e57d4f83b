// Pixel maps through the current edge line of an effect: one pixel column
// (top and bottom edges) or row (left and right edges) at a time, each strip
// copied with the scaled rectangle copy to where the edge line puts it.
#pragma once

#include <cstdint>

struct PixMapRecord;

// Fills `to` from `from` (same depth; bounds in pixels of the document
// rectangle times each record's pixels per point). 0, or -1 when a strip
// could not be copied.
int16_t MapPixMapThroughEffect(PixMapRecord* from, PixMapRecord* to, int16_t kind, int16_t edge);
