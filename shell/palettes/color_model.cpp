#include "shell/palettes/color_model.h"

#include <cstring>

#include "core/app_globals.h"
#include "core/fixed.h"
#include "shapes/kinds/style_registry.h"

namespace {

constexpr int32_t kAppGlobalBackColor = 41;
constexpr int32_t kAppGlobalForeColor = 42;
constexpr int32_t kAppGlobalCurrentColorPair = 160;

constexpr Fixed kTwo = 2 * kFixedOne;
constexpr Fixed kFour = 4 * kFixedOne;
constexpr Fixed kSixthTurn = 0x2AAA;   // 60 degrees
constexpr uint16_t kThirdTurn = 0x5555; // 120 degrees
constexpr uint16_t kHalfTurn = 0x8000;
constexpr uint16_t kTwoThirdsTurn = 0xAAAA;

// A channel, saturation or lightness word as Fixed: 0xFFFF stands for 1.0.
Fixed UnitToFixed(uint16_t value)
{
    return value == 0xFFFF ? kFixedOne : static_cast<Fixed>(value);
}

uint16_t FixedToUnit(Fixed value)
{
    if (value >= kFixedOne)
        return 0xFFFF;
    if (value < 0)
        return 0;
    return static_cast<uint16_t>(value);
}

uint16_t AddInk(uint16_t ink, int32_t black)
{
    int32_t sum = ink + black;
    return sum > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(sum);
}

// One channel of HSL2RGB: the ramp of a hue between the two levels.
Fixed HueLevel(uint16_t hue, Fixed m1, Fixed m2)
{
    if (hue < kSixthTurn)
        return m1 + FixMul(m2 - m1, FixRatio(static_cast<int16_t>(hue), kSixthTurn));
    if (hue < kHalfTurn)
        return m2;
    if (hue < kTwoThirdsTurn)
        return m1 + FixMul(m2 - m1, FixRatio(static_cast<int16_t>(kTwoThirdsTurn - hue), kSixthTurn));
    return m1;
}

RGBColor CurrentRGB(int16_t fore)
{
    RGBColor rgb = {};
    AccessAppGlobal(fore ? kAppGlobalForeColor : kAppGlobalBackColor, &rgb, kAppGlobalGet);
    return rgb;
}

} // namespace

void RGB2HSL(const RGBColor* rgb, HSLColor* hsl)
{
    if (rgb == nullptr || hsl == nullptr)
        return;
    Fixed r = UnitToFixed(rgb->red);
    Fixed g = UnitToFixed(rgb->green);
    Fixed b = UnitToFixed(rgb->blue);
    Fixed max = (r >= g && r >= b) ? r : (g >= r && g >= b) ? g : b;
    Fixed min = (r <= g && r <= b) ? r : (g <= r && g <= b) ? g : b;
    Fixed l = (max + min) >> 1;
    Fixed s = 0;
    Fixed h = 0;
    if (max != min) {
        Fixed d = max - min;
        s = l <= 0x8000 ? FixDiv(d, max + min) : FixDiv(d, kTwo - max - min);
        Fixed rc = FixDiv(max - r, d);
        Fixed gc = FixDiv(max - g, d);
        Fixed bc = FixDiv(max - b, d);
        if (r == max)
            h = bc - gc;
        if (g == max)
            h = kTwo + rc - bc;
        if (b == max)
            h = kFour + gc - rc;
        h = FixMul(h, kSixthTurn);
        if (h < 0)
            h += kFixedOne;
    }
    hsl->hue = static_cast<uint16_t>(h & 0xFFFF);
    hsl->saturation = FixedToUnit(s);
    hsl->lightness = FixedToUnit(l);
}

void HSL2RGB(const HSLColor* hsl, RGBColor* rgb)
{
    if (hsl == nullptr || rgb == nullptr)
        return;
    if (hsl->saturation == 0) {
        // The lightness word as given: 0xFFFF is not read as 1.0 here.
        rgb->red = rgb->green = rgb->blue = hsl->lightness;
        return;
    }
    Fixed s = UnitToFixed(hsl->saturation);
    Fixed l = UnitToFixed(hsl->lightness);
    Fixed m2 = l <= 0x8000 ? FixMul(l, s + kFixedOne) : l + s - FixMul(l, s);
    Fixed m1 = 2 * l - m2;
    rgb->red = FixedToUnit(HueLevel(static_cast<uint16_t>(hsl->hue + kThirdTurn), m1, m2));
    rgb->green = FixedToUnit(HueLevel(hsl->hue, m1, m2));
    rgb->blue = FixedToUnit(HueLevel(static_cast<uint16_t>(hsl->hue - kThirdTurn), m1, m2));
}

void RGB2CMY(const RGBColor* rgb, CMYColor* cmy)
{
    if (rgb == nullptr || cmy == nullptr)
        return;
    cmy->cyan = static_cast<uint16_t>(~rgb->red);
    cmy->magenta = static_cast<uint16_t>(~rgb->green);
    cmy->yellow = static_cast<uint16_t>(~rgb->blue);
}

void CMY2RGB(const CMYColor* cmy, RGBColor* rgb)
{
    if (cmy == nullptr || rgb == nullptr)
        return;
    rgb->red = static_cast<uint16_t>(~cmy->cyan);
    rgb->green = static_cast<uint16_t>(~cmy->magenta);
    rgb->blue = static_cast<uint16_t>(~cmy->yellow);
}

void RGB2CMYK(const RGBColor* rgb, CMYKColor* cmyk)
{
    if (rgb == nullptr || cmyk == nullptr)
        return;
    cmyk->cyan = static_cast<uint16_t>(~rgb->red);
    cmyk->magenta = static_cast<uint16_t>(~rgb->green);
    cmyk->yellow = static_cast<uint16_t>(~rgb->blue);
    cmyk->black = 0;
}

// Under-colour removal with a divisor of 1.25: the black goes into each ink,
// whole when the three inks are equal (a grey), else four fifths of it.
void CMYK2RGB(const CMYKColor* cmyk, RGBColor* rgb)
{
    if (cmyk == nullptr || rgb == nullptr)
        return;
    int32_t k = 0;
    if (cmyk->black != 0) {
        bool grey = cmyk->cyan == cmyk->magenta && cmyk->magenta == cmyk->yellow;
        k = grey ? cmyk->black : cmyk->black * 4 / 5;
    }
    rgb->red = static_cast<uint16_t>(~AddInk(cmyk->cyan, k));
    rgb->green = static_cast<uint16_t>(~AddInk(cmyk->magenta, k));
    rgb->blue = static_cast<uint16_t>(~AddInk(cmyk->yellow, k));
}

void ColorSpecFromRGB(const RGBColor* rgb, ColorStruct* color)
{
    if (rgb == nullptr || color == nullptr)
        return;
    RGBColor value = *rgb; // rgb may lie inside color
    ClearColorSpec(reinterpret_cast<uint8_t*>(color));
    color->flags = kColorFromRGB;
    color->rgb = value;
    RGB2CMYK(&value, &color->cmyk);
}

void ColorSpecFromCMYK(const CMYKColor* cmyk, ColorStruct* color)
{
    if (cmyk == nullptr || color == nullptr)
        return;
    CMYKColor value = *cmyk;
    ClearColorSpec(reinterpret_cast<uint8_t*>(color));
    color->flags = kColorFromCMYK;
    color->cmyk = value;
    CMYK2RGB(&value, &color->rgb);
}

void ColorSpecFromPixel24(uint16_t low, uint16_t high, ColorStruct* color)
{
    RGBColor rgb;
    rgb.red = static_cast<uint16_t>((high & 0xFF) << 8);
    rgb.green = static_cast<uint16_t>(low & 0xFF00);
    rgb.blue = static_cast<uint16_t>((low & 0xFF) << 8);
    ColorSpecFromRGB(&rgb, color);
}

uint32_t RGBColorToPixel24(const ColorStruct* color)
{
    if (color == nullptr)
        return 0;
    return (static_cast<uint32_t>(color->rgb.red >> 8) << 16) |
           (static_cast<uint32_t>(color->rgb.green >> 8) << 8) | static_cast<uint32_t>(color->rgb.blue >> 8);
}

int16_t EqualRGBColor(const RGBColor* a, const RGBColor* b)
{
    if (a == nullptr || b == nullptr)
        return 0;
    return a->red == b->red && a->green == b->green && a->blue == b->blue ? 1 : 0;
}

int16_t EqualCMYKColor(const CMYKColor* a, const CMYKColor* b)
{
    if (a == nullptr || b == nullptr)
        return 0;
    return a->cyan == b->cyan && a->magenta == b->magenta && a->yellow == b->yellow && a->black == b->black
               ? 1
               : 0;
}

int16_t EqualColorSpec(const ColorStruct* a, const ColorStruct* b)
{
    if (a == nullptr || b == nullptr)
        return 0;
    if (a->flags != b->flags || !EqualRGBColor(&a->rgb, &b->rgb) || !EqualCMYKColor(&a->cmyk, &b->cmyk))
        return 0;
    // The names compare as strings that start at the length byte; a name
    // without its NUL ends with the field.
    for (int i = 0; i < kColorNameSize; ++i) {
        if (a->name[i] != b->name[i])
            return 0;
        if (a->name[i] == 0)
            return 1;
    }
    return 1;
}

int16_t IsPlainColor(const ColorStruct* color)
{
    if (color == nullptr)
        return 0;
    return color->flags == kColorFromRGB && color->name[0] == 0 ? 1 : 0;
}

void GetCurrentColorSpec(int16_t fore, ColorStruct* color)
{
    if (color == nullptr)
        return;
    int16_t pairIndex = GetAppGlobalShort(kAppGlobalCurrentColorPair);
    ColorPair pair = {};
    if (pairIndex != 0 && GetColorPairEntry(pairIndex, &pair)) {
        int32_t named = fore ? pair.fore : pair.back;
        ColorStruct found;
        if (named != 0 && GetNamedColorEntry(named, reinterpret_cast<uint8_t*>(&found))) {
            *color = found;
            return;
        }
    }
    RGBColor rgb = CurrentRGB(fore);
    ColorSpecFromRGB(&rgb, color);
}

int16_t SetCurrentColorSpec(int16_t fore, const ColorStruct* color)
{
    if (color == nullptr)
        return GetAppGlobalShort(kAppGlobalCurrentColorPair);
    ColorStruct given = *color;
    ColorStruct other;
    GetCurrentColorSpec(fore ? 0 : 1, &other);
    AccessAppGlobal(fore ? kAppGlobalForeColor : kAppGlobalBackColor, &given.rgb, kAppGlobalSet);
    const ColorStruct* foreColor = fore ? &given : &other;
    const ColorStruct* backColor = fore ? &other : &given;
    const uint8_t* foreNamed = IsPlainColor(foreColor) ? nullptr : reinterpret_cast<const uint8_t*>(foreColor);
    const uint8_t* backNamed = IsPlainColor(backColor) ? nullptr : reinterpret_cast<const uint8_t*>(backColor);
    int16_t index = 0;
    if (foreNamed != nullptr || backNamed != nullptr)
        index = static_cast<int16_t>(RegisterColorPair(foreNamed, backNamed));
    SetAppGlobalShort(kAppGlobalCurrentColorPair, index);
    return index;
}
