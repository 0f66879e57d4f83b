// Dragging the corner size handle of a rounded rectangle.
#pragma once

#include <cstdint>

// While the button is down the corner size follows the pointer from the
// press at window point (x, y): from 0 up to the larger of the object's
// width and height, its outline drawn in the port's pen mode at most every
// 96 ms and the size shown in the readout. The caller has drawn the outline
// once before; it is taken away after the release.
void TrackCornerRadius(int16_t object, int16_t x, int16_t y);
