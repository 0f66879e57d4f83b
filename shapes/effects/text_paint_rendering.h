// A text turned into a paint object for an effect that cannot work on text
// itself: its lines drawn into pixels at 72 dots per inch.
#pragma once

#include <cstdint>

// The text object's slot becomes a paint object of its drawn lines, keeping
// the text's source and effect links and pen bytes; 0, or -3 when the pixels
// cannot be made (the text is then left as it was).
int16_t RenderTextAsPaintObject(int16_t object);
