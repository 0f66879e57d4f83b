// Decimal texts of Fixed values and 80-bit reals, as counted strings, with the
// decimal separator of the unit settings.
#pragma once

#include <cstdint>

#include "core/fixed.h"

// |v| plus half a unit of the last decimal, with 1 / scale as that unit
// (scale 1, 10, 100 ...); trailing zeros and a bare separator are dropped:
// 1.05 at 100 gives 1.05, 1.5 gives 1.5, 2.0 gives 2, -0.5 at 10 gives -0.5.
// A scale below 1 counts as 1. Answers 0.
int16_t FixedToDecimalString(Fixed v, unsigned char* out, int16_t scale);

// x with exactly decimals digits after the separator, rounded: 2.999 with 2
// gives 3.00, 2.5 with 0 gives 3. A negative value whose integer part is 0 has no
// 0 before the separator (-.25).
void ExtendedToDecimalString(long double x, unsigned char* out, int16_t decimals);

// The two above, always with "." as the separator.
int16_t FixedToDecimalStringWithPoint(Fixed v, unsigned char* out, int16_t scale);
void ExtendedToDecimalStringWithPoint(long double x, unsigned char* out, int16_t decimals);

// Appends the decimal digits of n to a counted string (as far as they fit).
void PStrAppendDecimal(unsigned char* out, uint64_t n);
