// Inverse colour tables: a 16 x 16 x 16 cube over the colour space that holds,
// for each cell, the index of the palette colour nearest to the cell's centre
// (16r + 8, 16g + 8, 16b + 8), the lowest index among equally near colours.
// A colour's cell is InverseColorCell (paint/stretch_rows.h). Pure white (cell
// 4095) and pure black (cell 0) go to the highest palette entry that is exactly
// that colour.
#pragma once

#include <cstdint>

// A new 4096-byte table for `count` RGBQUAD entries (blue, green, red,
// reserved), a block the caller releases with DisposePtr; null when memory
// cannot be had (after one default beep) or when count is outside 0-256. A
// count of 0 gives a table whose cells hold no colour.
uint8_t* MakeInverseColorTable(uint8_t* palette, int16_t count);

// Fills `table` from `count` colours given as red, green, blue bytes, keeping
// in `distances` (4096 entries, all 0xFFFFFFFF at the start) the squared
// distance of the best colour per cell.
void BuildInverseColorMap(const uint8_t* colors, int32_t count, uint8_t* table,
                          uint32_t* distances);
