// Changing an object to match an edited conversion record: its attributes,
// and its kind when the record's kind code changed (line, rectangle, rounded
// rectangle, oval, arc, polygon or Bezier curve), keeping its id, arrowheads
// and dash where the new kind takes them.
#pragma once

#include <cstdint>

#include "shapes/kinds/conversion_records.h"

// Makes the object of `before` match `after` (whose frame becomes absolute).
// 0, -108 out of memory (the after code then reads 3), 148 when point data
// could not be stored, -1 for a conversion this program cannot make (the
// object is then unchanged).
int16_t ConvertObjectByRecord(const ConversionRecord* before, ConversionRecord* after);

// Moves the object by the difference of the two frames' top-left corners.
void FitObjectToRecord(const ConversionRecord* before, const ConversionRecord* after);

// A picture made a group of plain objects by the metafile import tool: the
// tool's objects, scaled into the picture's frame, replace the picture and
// are selected. 0, or -1 when the tool is not loaded or made nothing.
int16_t ConvertPictureToGroup(int16_t object);
