// Attribute and kind tests applied to single objects: pattern classes, point
// editing, dashes and path kinds, the pen scaling used while a reduced paint
// object is painted, and two small utilities.
#pragma once

#include <cstdint>

#include "win/types.h"

int16_t IsSpecialPattern(int16_t pattern);
int16_t IsObjectInPointEdit(int16_t object);
int16_t AcceptsDash(int16_t object);
int16_t IsObjectDashed(int16_t object);
int16_t IsPathObject(int16_t object);
void ScalePenToPaintZoom(int16_t object);
// 1 unless the object is a paint object deeper than 1 bit that this session
// cannot edit: paint-layer depths off, no image data, or more than 8 bits per
// pixel while 24-bit paint is not allowed.
int16_t CanEditPaintObject(int16_t object);
int16_t PowerOfTwoFloor(int16_t v);
int16_t SwapBytes(void* a, void* b, int32_t n);
