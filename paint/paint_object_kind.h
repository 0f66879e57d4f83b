// Which objects are paint objects, and of what depth: word +26 of a paint
// object's data is the bits per pixel of its image (biBitCount).
#pragma once

#include <cstdint>

// The bits per pixel of a paint object's image; 0 for other kinds, for data
// too short to hold the depth and while no document is open.
int16_t GetPaintDepth(int16_t object);
// 1 for a paint object (kind 55) whose depth is nonzero, 1 bit, or more than 1
// bit; 0 otherwise, for data too short to hold the depth, and while no
// document is open.
int16_t IsPaintObject(int16_t object);
int16_t IsMonoPaintObject(int16_t object);
int16_t IsColorPaintObject(int16_t object);
