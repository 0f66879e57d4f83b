// Handing an object's pen, patterns and colours to the drawing port, and
// recording an object's area before it changes so that the redraw can repaint
// both the old and the new area.
#pragma once

#include <cstdint>

// Sets the port's pen size from the object; with atLeastOne a zero width or
// height still draws one pixel. Answers the pen in window pixels: width in the
// high word, height in the low word (a nonzero pen never reads 0 pixels).
int32_t SetPenFromObject(int16_t object, int16_t atLeastOne);
// The object's pen and fill patterns with its colours, to the port.
void SetPortPenAndFillFromObject(int16_t object);
// Copies the object's record into the scratch record, widened by what is drawn
// around it: 4 points for a container and the pens of its attached chain.
void InvalidateObject(int16_t object);
