// Flip Horizontal, Flip Vertical and Flip Both Axes: each selected object
// mirrored about the centre of its own bounds, or (Ctrl) the whole selection
// about the selection's centre. Directions: 0 horizontal, 1 vertical, 2 both.
#pragma once

#include <cstdint>

// The command: 0 or an error.
int16_t FlipSelection(int16_t direction);
// Service 163: the flip of one object by its kind; 0.
int16_t FlipObject(int16_t object, int16_t direction);
// Service 824: a polygon's or Bezier curve's points mirrored about the centre
// of its bounds.
void FlipPathObject(int16_t object, int16_t direction);
// Service 943: a text object's flip bits and angle.
void FlipTextObject(int16_t object, int16_t direction);

// A text object's flip bits (1 horizontal, 2 vertical) and angle words;
// false when the object is not a text whose data holds them.
bool ReadTextFlip(int16_t text, int16_t* bits, int16_t* angle);
void WriteTextFlip(int16_t text, int16_t bits, int16_t angle);

// Direction tests: horizontal for 0 and 2, vertical for 1 and 2.
inline bool FlipsHorizontally(int16_t direction)
{
    return (direction & 1) == 0;
}
inline bool FlipsVertically(int16_t direction)
{
    return ((direction + 1) & 2) != 0;
}
