// The screen's capabilities as basalt reads them: through a window DC of the
// desktop window.
#pragma once

#include <cstdint>

// GetDeviceCaps (index) of the desktop window's DC.
int16_t GetDisplayCaps(int16_t index);

// Bits per pixel of the screen: BITSPIXEL times PLANES.
int16_t GetDisplayDepth();
