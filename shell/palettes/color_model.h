// The colour record every part of the program shares, and the conversions
// between its RGB, HSL, CMY and CMYK forms in 16.16 fixed point.
//
// A ColorStruct is 46 bytes: a 16-byte ColorSpec head (flags, RGB, CMYK) and a
// 30-byte counted name (length byte, at most 28 characters, NUL). It is stored
// in documents and on the clipboard with exactly this layout, little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shapes/kinds/style_records.h"

struct RGBColor {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};

struct CMYColor {
    uint16_t cyan;
    uint16_t magenta;
    uint16_t yellow;
};

struct CMYKColor {
    uint16_t cyan;
    uint16_t magenta;
    uint16_t yellow;
    uint16_t black;
};

// Hue: a full turn is 65536 (60 degrees = 0x2AAA). Saturation and lightness
// 0 to 0xFFFF, 0xFFFF counting as 1.0.
struct HSLColor {
    uint16_t hue;
    uint16_t saturation;
    uint16_t lightness;
};

// Colour flags.
constexpr uint16_t kColorFromRGB = 0x8000;     // RGB defines it, CMYK derived
constexpr uint16_t kColorFromCMYK = 0x4000;    // CMYK defines it, RGB derived
constexpr uint16_t kColorFromLibrary = 0x2000; // exactly this: a colour-library colour

struct ColorSpec {
    uint16_t flags;
    RGBColor rgb;
    CMYKColor cmyk;
};

constexpr int kColorNameSize = 30;
constexpr int kColorNameMaxLength = 28;

struct ColorStruct {
    uint16_t flags;
    RGBColor rgb;
    CMYKColor cmyk;
    uint8_t name[kColorNameSize]; // counted: name[0] is the length
};

static_assert(sizeof(RGBColor) == 6 && sizeof(CMYKColor) == 8 && sizeof(HSLColor) == 6);
static_assert(sizeof(ColorSpec) == 16 && offsetof(ColorSpec, rgb) == 2 && offsetof(ColorSpec, cmyk) == 8);
static_assert(sizeof(ColorStruct) == kColorStructSize && offsetof(ColorStruct, rgb) == 2 &&
              offsetof(ColorStruct, cmyk) == 8 && offsetof(ColorStruct, name) == 16);

// Conversions; every record is the caller's. Null arguments do nothing.
void RGB2HSL(const RGBColor* rgb, HSLColor* hsl);
void HSL2RGB(const HSLColor* hsl, RGBColor* rgb);
void RGB2CMY(const RGBColor* rgb, CMYColor* cmy);
void CMY2RGB(const CMYColor* cmy, RGBColor* rgb);
void RGB2CMYK(const RGBColor* rgb, CMYKColor* cmyk);
void CMYK2RGB(const CMYKColor* cmyk, RGBColor* rgb);

// Whole records: cleared, then defined by the one value and derived in the other.
void ColorSpecFromRGB(const RGBColor* rgb, ColorStruct* color);
void ColorSpecFromCMYK(const CMYKColor* cmyk, ColorStruct* color);
// A 24-bit pixel 0x00RRGGBB given as its low and high words.
void ColorSpecFromPixel24(uint16_t low, uint16_t high, ColorStruct* color);
// 0x00RRGGBB from the high bytes of the channels; 0 for null.
uint32_t RGBColorToPixel24(const ColorStruct* color);

// Comparisons: 1 equal, 0 not (or a null argument).
int16_t EqualRGBColor(const RGBColor* a, const RGBColor* b);
int16_t EqualCMYKColor(const CMYKColor* a, const CMYKColor* b);
// Flags, RGB, CMYK and the names as NUL-terminated strings from the length byte.
int16_t EqualColorSpec(const ColorStruct* a, const ColorStruct* b);
// Flags exactly 0x8000 and no name: such a colour is stored as its RGB alone.
int16_t IsPlainColor(const ColorStruct* color);

// The current colours of the active document (program variables 42 and 41
// with the colour-pair index, 160). fore: 1 the foreground, 0 the background.
void GetCurrentColorSpec(int16_t fore, ColorStruct* color);
// Answers the new current colour-pair index (0 when both colours are plain,
// or when a named colour could not be registered).
int16_t SetCurrentColorSpec(int16_t fore, const ColorStruct* color);
