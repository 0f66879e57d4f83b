// The ruler unit: how document points (72 per inch) become the numbers shown to
// the user. The ruler-unit code and the document defaults set these; the
// measurement formatters and parsers read them.
#pragma once

#include <cstdint>

#include "core/counted_string.h"
#include "core/fixed.h"

constexpr char kInchMark = '"';
constexpr char kFootMark = '\'';

// unitClass value of the inch-and-foot units.
constexpr uint8_t kUnitClassInchFoot = 1;

struct UnitSettings {
    Fixed factor = 72 * kFixedOne;   // document points per ruler step
    int16_t multiplier = 1;          // units per ruler step
    int16_t precision = 100;         // 1, 10, 100 ...: log10 of it decimals
    int16_t fractionModeOff = 1;     // 0 selects fraction and feet-inch texts
    uint8_t unitClass = 0;           // kUnitClassInchFoot for inches and feet
    char unitMark = 0;               // kInchMark or kFootMark for those units
    Str255 suffix = {0};             // appended after decimal and fraction texts
    char decimalSeparator = '.';
};

// The settings in force.
UnitSettings& CurrentUnitSettings();

// Points to units: FixDiv(FixMul(d, multiplier), factor).
Fixed DistanceToUnits(Fixed points);

// Units to points: FixMul(FixDiv(u, multiplier), factor).
Fixed UnitsToDistance(Fixed units);

// Whole points to units, through an 80-bit real.
void PointsToUnits(int32_t points, Fixed* out);

// Whole square points to square units, through an 80-bit real.
void AreaToUnits(int32_t area, Fixed* out);
