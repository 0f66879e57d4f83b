// The area the current port draws into, in window pixels.
#pragma once

#include "win/types.h"

// While the current port draws to a printer, (0, 0, HORZRES, VERTRES) of its
// DC; otherwise the client rectangle of the active view; empty when there is
// neither.
void GetDrawingAreaRect(RECT* out);
