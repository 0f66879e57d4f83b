// Distances shown to the user: a Fixed distance in document points, formatted
// in the current ruler unit (unit_settings.h) as a decimal text, a fraction in
// sixteenths, or feet and inches. Every measurement text begins with one blank
// and ends with one blank. Texts are counted strings; out must hold 256 bytes.
#pragma once

#include <cstdint>

#include "core/fixed.h"

// FormatMeasurementAs with fractions allowed when the fraction mode is on.
void FormatMeasurement(Fixed distance, unsigned char* out);

// The distance in the current unit: feet, inches and sixteenths or feet and
// inches for the inch-and-foot units; else a fraction (when allowed) or a decimal
// text with the current precision, followed by the unit suffix.
void FormatMeasurementAs(Fixed distance, unsigned char* out, int16_t allowFractions);

// The distance in units with three decimals, trailing zeros dropped. Answers 0.
int16_t FormatDistanceInUnits(Fixed distance, unsigned char* out);

// value with the current precision; precision 1 gives the integer part (the high
// 16 bits). Answers 0.
int16_t FormatFixedWithPrecision(Fixed value, unsigned char* out);

// FormatFixedWithPrecision of whole points converted to units. Answers 0.
int16_t FormatPointsWithPrecision(int16_t points, unsigned char* out);

// x in whole numbers and sixteenths: 2.5 gives "2 1/2", 0.75 "3/4", 2.97 "3".
void FormatFraction(long double x, unsigned char* out);

// Inches in whole inches and sixteenths with the inch mark, between blanks;
// nothing when it rounds to 0.
void FormatInchesFraction(Fixed inches, unsigned char* out);

// A value in inches as feet, inches and sixteenths.
void FormatFeetInchesFraction(long double inches, unsigned char* out);

// A value in feet as feet and whole inches: 2.5 gives 2'-6".
void FormatFeetInches(long double feet, unsigned char* out);

// Appends decimal-separator and zeros so that the text has as many decimals as
// the current precision asks for (precision other than 1).
void PadFractionDigits(unsigned char* text);
