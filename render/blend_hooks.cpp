// Colours blended towards a target through port slot 67.
#include "render/blend_hooks.h"

#include <algorithm>

#include "render/port_procs.h"

namespace {

ColorStruct gForeTarget = {};
ColorStruct gBackTarget = {};
Fixed gForeFraction = 0;
Fixed gBackFraction = 0;
PortColorsProc gSavedSetColors = nullptr;

ColorStruct BlendTowards(const ColorStruct& color, const ColorStruct& target, Fixed t)
{
    ColorStruct out = color;
    BlendRGB(&out.rgb, &color.rgb, &target.rgb, t);
    const CMYKColor a = color.cmyk, b = target.cmyk;
    uint16_t from[4] = {a.cyan, a.magenta, a.yellow, a.black};
    uint16_t to[4] = {b.cyan, b.magenta, b.yellow, b.black};
    uint16_t mixed[4];
    BlendCMYK(mixed, from, to, t);
    out.cmyk = CMYKColor{mixed[0], mixed[1], mixed[2], mixed[3]};
    if (target.flags & kColorFromRGB)
        out.flags = kColorFromRGB;
    return out;
}

} // namespace

uint16_t BlendChannel(uint16_t a, uint16_t b, Fixed t)
{
    if (b < a) {
        std::swap(a, b);
        t = kFixedOne - t;
    }
    uint32_t d = static_cast<uint32_t>(b - a);
    if (t >= 0 && t <= kFixedOne) {
        uint32_t p = static_cast<uint32_t>(t) * d;
        return static_cast<uint16_t>(a + (p >> 16) + ((p >> 15) & 1));
    }
    int64_t c = static_cast<int64_t>(t >> 5) * d + static_cast<int64_t>(a) * 2048;
    c = std::clamp<int64_t>(c, 0, 0x7FFFFFF);
    return static_cast<uint16_t>(c >> 11);
}

void BlendRGB(RGBColor* out, const RGBColor* a, const RGBColor* b, Fixed t)
{
    if (!out || !a || !b)
        return;
    RGBColor mixed = {BlendChannel(a->red, b->red, t), BlendChannel(a->green, b->green, t),
                      BlendChannel(a->blue, b->blue, t)};
    *out = mixed;
}

void BlendCMYK(uint16_t* out, const uint16_t* a, const uint16_t* b, Fixed t)
{
    if (!out || !a || !b)
        return;
    uint16_t mixed[4];
    for (int i = 0; i < 4; ++i)
        mixed[i] = BlendChannel(a[i], b[i], t);
    std::copy(mixed, mixed + 4, out);
}

void BlendSetColors(const ColorStruct* fore, const ColorStruct* back)
{
    if (!fore || !back || !gSavedSetColors)
        return;
    ColorStruct newFore = BlendTowards(*fore, gForeTarget, gForeFraction);
    ColorStruct newBack = BlendTowards(*back, gBackTarget, gBackFraction);
    gSavedSetColors(&newFore, &newBack);
}

void InstallBlendColors(const ColorStruct* foreTarget, Fixed foreFraction, const ColorStruct* backTarget,
                        Fixed backFraction)
{
    PortProcTable* procs = LivePortProcs();
    if (!procs || !foreTarget || !backTarget)
        return;
    gForeTarget = *foreTarget;
    gBackTarget = *backTarget;
    gForeFraction = foreFraction;
    gBackFraction = backFraction;
    if (gSavedSetColors)
        return;
    gSavedSetColors = procs->setColors;
    procs->setColors = &BlendSetColors;
}

void RemoveBlendColors()
{
    PortProcTable* procs = LivePortProcs();
    if (!gSavedSetColors)
        return;
    if (procs)
        procs->setColors = gSavedSetColors;
    gSavedSetColors = nullptr;
}

bool BlendColorsInstalled()
{
    return gSavedSetColors != nullptr;
}
