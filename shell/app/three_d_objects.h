// The shared drawing objects of the three-dimensional interface look: the
// scroll-bar brush (a pattern brush over bitmap 310 when the system scroll-bar
// colour is exactly RGB(224, 224, 224), else a solid brush of that colour) and
// the light and dark brushes and one-pixel pens, of the screen's nearest
// colours to RGB(192, 192, 192) and RGB(128, 128, 128).
#pragma once

#include "win/types.h"

constexpr int16_t kScrollBarPatternBitmap = 310;

// Makes the scroll-bar brush and, unless `scrollBarBrushOnly`, the light and
// dark brushes and pens. Answers 1.
BOOL CreateThreeDObjects(BOOL scrollBarBrushOnly);
// Deletes the scroll-bar brush with its pattern bitmap and, with `all`, the
// light and dark brushes and pens; every handle it deleted becomes 0.
void DeleteThreeDObjects(BOOL all);

HBRUSH ScrollBarBrush();
HBITMAP ScrollBarPatternBitmap();
HBRUSH LightBrush();
HPEN LightPen();
HBRUSH DarkBrush();
HPEN DarkPen();
