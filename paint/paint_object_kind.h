// Which objects are paint objects, and of what depth: the depth is the bits
// per pixel in the word at +26 of the object's data.
#pragma once

#include <cstdint>

// 1 for a paint object (kind 55) of depth 1; 0 otherwise, for an unknown id,
// and while no document is open.
int16_t IsMonoPaintObject(int16_t id);
// 1 for a paint object of depth above 1.
int16_t IsColorPaintObject(int16_t id);
// 1 for a paint object of any nonzero depth.
int16_t IsPaintObject(int16_t id);
