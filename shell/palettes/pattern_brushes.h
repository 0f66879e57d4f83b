// Pattern values and the bits and brushes made from them.
//
// A pattern value is 0 (none), 1 to n (entry value - 1 of the document's
// pattern list, n its count) or 154 to 254 (a solid grey of value - 154 per
// cent black); any other value has no pattern. A pattern is 8 rows of 8
// pixels, one byte a row, most significant bit leftmost, a set bit black.
#pragma once

#include <cstdint>

#include "win/types.h"

constexpr int kPatternSize = 8;
constexpr int16_t kFirstGreyPattern = 154; // white
constexpr int16_t kLastGreyPattern = 254;  // black
constexpr int kPatternTableResource = 1000;

// The pattern's rows into out: 0 written, 1 when the value has no pattern
// (out is then left as it was).
int16_t CopyPatternBits(uint8_t* out, int16_t value);
// The ordered-dither grey of a value 154 to 254, complemented when invert is
// set (so that 154 is white and 254 black): 0 written, 1 for any other value.
int16_t MakeGreyPatternBits(uint8_t* out, int16_t value, int16_t invert);

// The shared 8 x 8 monochrome bitmap every pattern brush is made through.
BOOL CreateGrayPatternBitmap();
void DeleteGrayPatternBitmap();

// A brush that paints the set bits in the DC's text colour and the clear bits
// in its background colour; 0 when GDI refuses or there is no shared bitmap.
// The caller deletes it.
HBRUSH MakePatternBrush(const uint8_t* bits);
// Greys as solid brushes, everything else through CopyPatternBits.
HBRUSH CreateFillPatternBrush(int16_t value);

// Replaces the active document's pattern list with the built-in table.
void LoadPatternTable();
