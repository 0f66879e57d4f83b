// Objects made paint objects by an edited conversion record, and paint
// objects fitted to one: their place, depth, resolution and size.
#pragma once

#include <cstdint>

#include "shapes/kinds/conversion_records.h"

// The before object drawn into a new paint object of the after record's
// depth and resolution, which takes the object's id and place (an attached
// text and the rotation stay); a paint object is only adjusted. 0, or an
// error after "Can't convert object." was shown.
int16_t ConvertToPaintObject(const ConversionRecord* before, ConversionRecord* after);
// Moves the paint object to the after frame's top-left (the after frame is
// absolute), converts its depth, and resamples or stretches it when the
// frame's size or the resolution changed. 0, or -1 when it could not.
int16_t AdjustPaintObjectToRecord(int16_t object, const ConversionRecord* before, const ConversionRecord* after);
