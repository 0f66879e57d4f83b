// The objects in point editing are not drawn with the document (the drawing
// driver skips them): at the end of each drawn area they are outlined in the
// inverting pen with their point marks.
#pragma once

#include <cstdint>

// Every selected object in point editing, over the drawing area, tile by tile.
void DrawPointEditObjects();
// One object: its outline in the anchor-handle colour, then its point marks.
void DrawPointEditObject(int16_t object);
