// Centring a window over another.
#pragma once

#include "win/types.h"

// Moves `window`, keeping its size, so that its centre is the centre of
// `reference`'s window rectangle (0: the desktop); no repaint.
void CenterWindow(HWND window, HWND reference);
