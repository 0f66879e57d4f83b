// Colour and pattern setting in PostScript: which procset colour operator
// (grey, separation grey, RGB, CMYK, named custom colour, 8 x 8 pattern) is
// written with which operands for a port's pattern and its fore and back
// colours, tints mixed from the two.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "print/font_scan.h"
#include "render/draw_port.h"
#include "shell/palettes/color_model.h"

// Colour flags read here beside the RGB, CMYK and custom ones.
constexpr uint16_t kColorSeparationGrey = 0x0800; // marks every separation

constexpr int16_t kPenModeBitClear = 11;

// The channel's high byte b as b / 256 below 127 and (b + 1) / 256 from 127
// up: 0 gives 0, 0x7F00 one half, 0xFFFF one.
Fixed ColorChannelToFixed(uint16_t channel);

// The pen ("p" operators) and fill ("f" operators) colour for the pattern and
// the port's back and fore colours; pen mode 11 (bit clear) paints a pattern's
// set bits in the back colour and its clear bits white. Null arguments write
// nothing.
void PSWritePenColor(const PortPattern* pattern, const ColorStruct* back, const ColorStruct* fore, int16_t penMode);
void PSWriteFillColor(const PortPattern* pattern, const ColorStruct* back, const ColorStruct* fore, int16_t penMode);
// The background colour ("bg", "b3", "bc", "b4") and the pattern foreground
// colour ("kg", "k3", "kc", "k4").
void PSWriteBackColor(const ColorStruct* color);
void PSWritePatternColor(const ColorStruct* color);
