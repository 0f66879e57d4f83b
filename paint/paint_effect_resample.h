// A paint object's pixels resampled through the current special effect, so
// that skew, distort and the perspectives change the image as they change the
// object's frame.
#pragma once

#include <cstdint>

// 0; -1 when the object's pixels cannot be read or mapped; -108 without
// memory (the object is then as it was).
int16_t ApplyEffectToPaintObject(int16_t object);
