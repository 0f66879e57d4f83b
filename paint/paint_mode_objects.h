// New paint objects: the depth and resolution a new one gets from the
// document's preference word, the colour table it starts with, and the two
// ways of making one (a dragged rectangle, a click with a painting tool).
#pragma once

#include <cstdint>

class COffscrnPixMap;

// The preference word's high nibble chooses the depth (0-4: 1, 1, 4, 8, 24
// bits), its low nibble the resolution (0-4: 72, 72, 144, 300, 600 pixels per
// inch; other values 72). A depth index above 4 counts as 0.
int16_t NewPaintObjectDepth(uint16_t preference);
int16_t NewPaintObjectResolution(uint16_t preference);
// Pixels across `points` document points (a Fixed length) at `resolution`
// pixels per inch, rounded.
int16_t PaintPixelsForLength(int32_t points, int16_t resolution);

// The table of a new map: every entry free (blue 1), white first and black
// last; a 1-bit map draws in the current fore colour on the back colour.
// Nothing for depths above 8.
void InitPaintColorTable(COffscrnPixMap* map, int16_t depth);

// The Paint Object tool: the dragged rectangle object becomes a paint object
// of the preferred depth and resolution, which paint editing then opens.
void CreatePaintObjectFromRect(int16_t object);
// A painting tool outside paint editing: an 18 x 18 point paint object at the
// window point, opened for editing at once. 1 when made, else 0.
int16_t CreatePaintObjectAtPoint(int16_t x, int16_t y);
