// 80-bit reals: the x87 extended format (sign, 15-bit exponent, 64-bit mantissa),
// which is long double on this machine. In memory a long double takes 16 bytes;
// in every stored record it takes exactly its 10-byte x87 image, which is all
// that LoadExtended80 and StoreExtended80 read and write.
#pragma once

#include <cstdint>
#include <limits>

#include "core/fixed.h"
#include "core/fract.h"

static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the x87 extended format");

constexpr int kExtended80Size = 10;

// The value of a 10-byte x87 image (little-endian, as the processor stores it).
long double LoadExtended80(const uint8_t* image);

// Writes the 10-byte x87 image of x.
void StoreExtended80(long double x, uint8_t* image);

// n / 65,536.
long double Fix2X(Fixed n);

// n / 2^30.
long double Frac2X(Fract n);

// x as a Fixed, rounded half away from zero and clamped to the 32-bit range.
// A NaN gives 0.
Fixed X2Fix(long double x);

// x as a Fract, rounded and clamped like X2Fix.
Fract X2Frac(long double x);
