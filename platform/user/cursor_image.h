// Internal to USER: drawing the cursor over a copy of the screen (the display
// shows the cursor; the framebuffer itself never holds it).
#pragma once

#include <cstdint>

// Draws the current cursor, when shown, at the cursor position into `frame`
// (B, G, R bytes, `width` x `height`, rows top to bottom).
void UserDrawCursorInto(uint8_t* frame, int width, int height);
