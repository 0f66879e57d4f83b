// Greying of an area, as disabled cells and arrows show it.
#pragma once

#include "win/types.h"

// Combines an 8 x 8 checker (rows 0x55 and 0xAA) with the area by pattern OR
// destination: every other pixel becomes the DC's background colour.
void ShadeRectGray(HDC dc, const RECT* rect);
