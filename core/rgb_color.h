// RGBColor: a colour as three 16-bit components, the form colours take in
// records, pixel maps and services. A component c stands for the 8-bit value
// c >> 8; an 8-bit value b comes back as b * 257 (b in both bytes).
#pragma once

#include <cstdint>

struct RGBColor {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};
static_assert(sizeof(RGBColor) == 6, "RGBColor is three 16-bit components");
