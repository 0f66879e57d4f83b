// An object's colours and dash as the style registries hold them: the colour
// pair an object names and the RGB it keeps beside it, the dash it names (or, for
// a line, carries in its own data), the square pen a dashed object gets, and the
// start-up copy of the default dash table.
#pragma once

#include <cstdint>

#include "shapes/kinds/style_records.h"

struct ColorStruct;

// Gives the object the pair of `fore` and `back` (each a colour, null or
// KeepCurrentColor(), the side of the object's own pair); a side given as a
// colour also becomes the record's RGB. Answers the pair index stored.
int32_t SetObjectColors(int16_t object, const uint8_t* fore, const uint8_t* back);
// The named colour on that side of the object's pair; 1 when copied, else 0.
int16_t GetObjectForeColorSpec(int16_t object, uint8_t* out);
int16_t GetObjectBackColorSpec(int16_t object, uint8_t* out);

// The object's colour on each side: its pair's named colour when it has one,
// else a colour made from the record's RGB.
void GetObjectForeColor(int16_t object, ColorStruct* out);
void GetObjectBackColor(int16_t object, ColorStruct* out);
// Writes the RGB of each colour given (null keeps the object's) and registers
// the pair; plain colours count as none. Answers SetObjectColors' pair index,
// 0 when neither colour is given.
int32_t SetObjectForeBackColors(int16_t object, const ColorStruct* fore, const ColorStruct* back);
void SetObjectForeColor(int16_t object, const ColorStruct* color);
void SetObjectBackColor(int16_t object, const ColorStruct* color);
// 1 when the colour equals the object's colour on that side.
int16_t IsObjectForeColor(const ColorStruct* color, int16_t object);
int16_t IsObjectBackColor(const ColorStruct* color, int16_t object);

// Registers the dash and names it in the object (a line keeps it in its data),
// then squares the pen. Objects that take no dashes are left alone.
void SetObjectDash(int16_t object, const DashRecord* dash);
// The object's dash; 1 when it has one, else 0 with out set to the solid line.
int16_t GetObjectDash(int16_t object, DashRecord* out);
// Index 0, or an empty entry of the document dash table, makes the object
// solid; entries 1-6 give it that entry's dash.
void SetObjectDashByIndex(int16_t object, int16_t index);
// The larger pen dimension becomes both.
void SquarePenForDash(int16_t object);

// A line's own dash behind its 46 bytes of line data; 0, or -1 when the data
// could not grow (the line is then solid).
int16_t SetLineDash(int16_t line, const DashRecord* dash);
// 1 and the line's dash when it has a whole one in its data, else 0.
int16_t GetLineDash(int16_t line, DashRecord* out);
// The current dash (program variable 96, an entry of the document dash table)
// given to a line; 0, or -1 when the data could not grow (the line keeps only
// its arrow and label bits) or variable 96 names no entry of the table.
int16_t SetLineDashFromCurrent(int16_t line);

// The default dash table copied over the active document's dash table.
void CopyStartupDefaults();
