// A Fixed value written as a fraction with a power-of-two denominator, the
// form text scales are kept in.
#pragma once

#include <cstdint>

#include "core/fixed.h"

// numerator / denominator = value, the denominator the largest power of two up
// to 16,384 whose rounded numerator fits 16 bits. A value too large even over
// 1 gives the 16-bit limit of its sign over 1. Null outputs are skipped.
void FixedToFraction(Fixed value, int16_t* numerator, uint16_t* denominator);
