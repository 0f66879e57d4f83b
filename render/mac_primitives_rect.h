// Rectangles erased and framed on the current port's DC with stock objects,
// outside the port procedures (except FrameRect2Px, which takes the port's pen
// and fill). Each puts back the DC objects and raster mode it changed.
#pragma once

#include "core/long_geometry.h"
#include "win/types.h"

// White, with the copy raster mode, the white stock brush and the null pen.
void EraseRect(const RECT* rect);
// The same for the integer parts of a LongRect; the raster mode is left alone.
void EraseFixedRect(const LongRect* rect);
// An outline with the black stock pen and the null brush.
void FrameRect(const RECT* rect);
// An outline in not-xor-pen mode: drawn twice it is gone. A rectangle one
// pixel wide is drawn as its left line, one pixel high as its top line.
void XorFrameRect(const RECT* rect);
// A frame two pixels thick, as four rectangles in the port's pen and fill.
void FrameRect2Px(const RECT* rect);
