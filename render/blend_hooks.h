// Colours blended towards a target through port slot 67, and the drag
// feedback patch built on it: every colour becomes the feedback grey, every
// pen draws in exclusive-or mode and nothing is filled, so feedback drawn
// twice leaves the window as it was.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "shell/palettes/color_model.h"

// a + (b - a) x t, rounding halves up; t outside 0..1.0 extrapolates and the
// result is held to 0..65535.
uint16_t BlendChannel(uint16_t a, uint16_t b, Fixed t);
void BlendRGB(RGBColor* out, const RGBColor* a, const RGBColor* b, Fixed t);
// The four CMYK words.
void BlendCMYK(uint16_t* out, const uint16_t* a, const uint16_t* b, Fixed t);

// Port slot 67 while the colour patch is installed: both colours blended
// towards their targets, then the slot that was there before.
void BlendSetColors(const ColorStruct* fore, const ColorStruct* back);
// Stores the targets and fractions and puts BlendSetColors into slot 67 (the
// previous slot is kept to call on). Installed again, only the targets change.
void InstallBlendColors(const ColorStruct* foreTarget, Fixed foreFraction, const ColorStruct* backTarget,
                        Fixed backFraction);
// Puts the kept slot 67 back.
void RemoveBlendColors();
// True while the colour patch is installed.
bool BlendColorsInstalled();
