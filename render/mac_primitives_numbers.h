// Whole numbers as counted strings.
#pragma once

#include <cstdint>

// The decimal text of n in out (a counted string; 12 bytes are enough): "-"
// for a negative number, no leading zeros, "0" for zero.
void NumToString(int32_t n, unsigned char* out);
// Reads a counted text from its last character to its first: every digit
// counts at the next power of ten, a "-" anywhere makes the result negative,
// anything else is skipped ("1,5" reads 15, "5-" reads -5). The sum wraps as
// 32 bits when the text has more digits than fit.
void StringToNum(const unsigned char* text, int32_t* out);
