// Small helpers the object code shares: the free-memory test, corner words,
// the object-data scratch copy, the drawing area, and plain arithmetic.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "win/types.h"

int16_t CheckFreeMemory();
void SetObjectRadius(int16_t h, int16_t v, int16_t object);
int16_t CopyObjectDataToScratch(int16_t object);
void CenterOfRect(POINT* out, RECT* r);
int16_t MaxShort(int16_t a, int16_t b);
int16_t AbsShort(int16_t v);
Fixed MakeFixed(int16_t integer, uint16_t fraction);
// Hands the widest clip rectangle to the clip service, which leaves the
// port's clip alone.
void SetWideOpenClip();
