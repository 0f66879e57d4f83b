// 2.30 fixed-point numbers: sines, cosines and rotation factors. 0x40000000 is
// 1.0; the range is -2.0 to just below 2.0.
#pragma once

#include <cstdint>

#include "core/fixed.h"

typedef int32_t Fract;

constexpr Fract kFractOne = 0x40000000;

// x x y / 2^30. Fract x Fract gives a Fract, Fract x Fixed a Fixed. The two low
// 7-bit parts are not multiplied together; the result saturates to 0x7FFFFFFF
// or -0x7FFFFFFF.
int32_t FracMul(int32_t x, int32_t y);

// x / y x 2^30 as a Fract, saturated to +-0x7FFFFFFF (also for y = 0).
Fract FracDiv(int32_t x, int32_t y);

// A Fixed as a Fract: 2.0 and above saturate to 0x7FFFFFFF, below -2.0 clamp to
// -2.0.
Fract Fix2Frac(Fixed x);

// A Fract as a Fixed, rounded to the nearest 1/65,536, halves away from zero.
Fixed Frac2Fix(Fract f);
