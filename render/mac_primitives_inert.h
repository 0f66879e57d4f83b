// Primitives that have no effect in this program. Code shaped after Macintosh
// interfaces still calls them, and the answers below are what that code acts
// on: the port keeps its colours, pen and clip through its own procedures, and
// the text engine keeps its extra width itself.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "shell/palettes/color_model.h"
#include "win/types.h"

void CharExtraStub(Fixed extra);
int16_t EffectClickQueryStub(int16_t a, int16_t b); // 0
void SysBeepStub(int16_t duration);
int16_t SetPortStub(void* port);                     // 0 (service 55)
void ClipRectStub(const RECT* rect);
void InsetRectStub(RECT* rect, int16_t dh, int16_t dv);
void SetHiliteModeStub();
void RGBForeColorStub(const RGBColor* color);
void RGBBackColorStub(const RGBColor* color);
int16_t GetForeColorStub(RGBColor* out);             // 0, out unchanged
void GetBackColorStub(RGBColor* out);                // out unchanged
void ForeColorStub(int32_t color);
void BackColorStub(int32_t color);
void PenModeStub(int16_t mode);
void PenSizeStub(int16_t width, int16_t height);     // service 134
void TextModeStub(int16_t mode);
int16_t FontMetricTestStub(int32_t value);           // 0
int16_t PaletteQueryStub(int32_t value);             // 0
void SetPaletteEntryStub(int32_t palette, int16_t index, const void* colour);

// The first 32-bit word of the active DocumentState.
uint32_t GetDocStateHeadLong();
