// Numbers typed by the user, read from counted strings.
//
// A decimal text is: optional blanks, an optional sign, digits (digit groups may
// be split by the group mark, "," when the decimal separator is "."), optionally
// the decimal separator and more digits, then optional trailing text without
// digits or signs (blanks, a unit mark or label: " 2.50 pt. "). At least one
// digit is needed. An empty or blank text reads as 0.
//
// Every other text, and a value outside the range of the result, answers
// kBadNumberText with 0 stored: "abc", "1.2.3", "5-", "2 1/2", "--1", "40000"
// as a Fixed. Nothing past the length byte's count is read.
#pragma once

#include <cstdint>

#include "core/fixed.h"

constexpr int16_t kBadNumberText = -50;

// A decimal text as a Fixed; only the first 6 fraction digits count, and the
// fraction is truncated to 1/65,536. Answers 0 or kBadNumberText.
int16_t StringToFixed(const unsigned char* text, Fixed* out);

// A decimal text as an 80-bit real; the integer part must fit 32 bits. Answers 0
// or kBadNumberText.
int16_t StringToReal(const unsigned char* text, long double* out);

// A decimal text with an optional exponent ("E", "e", "D" or "d", an optional
// sign and up to 4 digits) and no digit groups: "1.5e3". Up to 9 significant
// digits of the integer part and 9 of the fraction are read. Answers 0 or
// kBadNumberText (also when the value overflows).
int16_t StringToExtended(const unsigned char* text, long double* out);
