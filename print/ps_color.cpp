// Colour and pattern setting in PostScript.
#include "print/ps_color.h"

#include <algorithm>
#include <cstring>

#include "print/output_writers.h"
#include "print/ps_writer.h"

namespace {

constexpr int16_t kFirstTintIndex = 155;
constexpr int16_t kTintBase = 254;

// The family letter of an operator: 'p' pen, 'f' fill, 'b' background,
// 'k' pattern foreground; the rest is the operator's own suffix.
void WriteOperator(char family, const char* suffix)
{
    // One family letter, at most six suffix characters and the NUL fill the eight bytes; a longer
    // suffix would be cut.
    char name[8] = {family};
    std::strncat(name, suffix, sizeof name - 2);
    PSWriteLine(name);
}

bool IsRGBGrey(const RGBColor& rgb)
{
    return rgb.red == rgb.green && rgb.green == rgb.blue;
}

void WriteRGBOperands(const RGBColor& rgb)
{
    PSWriteFixed(ColorChannelToFixed(rgb.red));
    PSWriteFixed(ColorChannelToFixed(rgb.green));
    PSWriteFixed(ColorChannelToFixed(rgb.blue));
}

// CMYK channels; for the "4" operators a 0 is written as -1, which the
// procset reads as 0 while an overprinting interpreter leaves that plate alone.
void WriteCMYKOperands(const CMYKColor& cmyk, bool zeroAsMinusOne)
{
    for (uint16_t channel : {cmyk.cyan, cmyk.magenta, cmyk.yellow, cmyk.black}) {
        if (zeroAsMinusOne && channel == 0)
            PSWriteFixed(-kFixedOne);
        else
            PSWriteFixed(ColorChannelToFixed(channel));
    }
}

void WriteCustomOperands(const ColorStruct& color, Fixed tint)
{
    WriteCMYKOperands(color.cmyk, false);
    // The name is a counted string, so its first byte is the length. The limit keeps a bad count
    // from reading past the array.
    int16_t length = std::min<int16_t>(color.name[0], kColorNameSize - 1);
    PSWriteString(reinterpret_cast<const char*>(color.name + 1), length, 0);
    PSWriteFixed(tint);
}

// Grey ("g", or "sg" with the separation flag) or RGB ("3") of a pen or fill.
void WriteGreyOrRGB(char family, const RGBColor& rgb, bool separation)
{
    // The test compares all 16 bits although only the high bytes are written: 0x8000, 0x8001,
    // 0x8000 still goes out as RGB.
    if (IsRGBGrey(rgb)) {
        PSWriteFixed(ColorChannelToFixed(rgb.red));
        WriteOperator(family, separation ? "sg" : "g");
        return;
    }
    WriteRGBOperands(rgb);
    WriteOperator(family, "3");
}

void WriteCMYK(char family, const CMYKColor& cmyk)
{
    WriteCMYKOperands(cmyk, true);
    WriteOperator(family, "4");
}

// One solid colour of a pen or fill.
void WriteSolid(char family, const ColorStruct& color)
{
    // The custom flag is tested before the RGB one, so a named colour that also carries RGB is
    // written by name, at full tint.
    if (color.flags & kColorCustom) {
        WriteCustomOperands(color, kFixedOne);
        WriteOperator(family, "c");
        return;
    }
    if (!(color.flags & kColorFromRGB)) {
        WriteCMYK(family, color.cmyk);
        return;
    }
    WriteGreyOrRGB(family, color.rgb, (color.flags & kColorSeparationGrey) != 0);
}

// The background and pattern-foreground forms.
void WriteSecondary(char family, const ColorStruct* color)
{
    if (!color)
        return;
    // Here RGB is tested before custom, the reverse of WriteSolid, and the separation flag is not
    // looked at: a grey always gets the plain "g".
    if (color->flags & kColorFromRGB) {
        WriteGreyOrRGB(family, color->rgb, false);
        return;
    }
    if (color->flags & kColorCustom) {
        WriteCustomOperands(*color, kFixedOne);
        WriteOperator(family, "c");
        return;
    }
    WriteCMYK(family, color->cmyk);
}

bool IsBlack(const ColorStruct& color)
{
    if (!(color.flags & kColorFromCMYK))
        return color.rgb.red == 0 && color.rgb.green == 0 && color.rgb.blue == 0;
    return color.cmyk.cyan == 0 && color.cmyk.magenta == 0 && color.cmyk.yellow == 0 && (color.cmyk.black & 1);
}

bool IsWhite(const ColorStruct& color)
{
    if (!(color.flags & kColorFromCMYK))
        return (color.rgb.red & 1) && (color.rgb.green & 1) && (color.rgb.blue & 1);
    return color.cmyk.cyan == 0 && color.cmyk.magenta == 0 && color.cmyk.yellow == 0 && color.cmyk.black == 0;
}

bool IsBlackOrWhite(const ColorStruct& color)
{
    return IsBlack(color) || IsWhite(color);
}

// share x a + (1 - share) x b, the high 16 bits of the 32-bit sum.
uint16_t MixChannel(uint16_t a, uint16_t b, Fixed share)
{
    // The products need 64 bits, since 65536 x 65535 does not fit a signed 32-bit number. With a =
    // 0xFFFF, b = 0 and a share of one half the result is 0x7FFF; a full share returns a
    // unchanged.
    int64_t weight = std::clamp<int64_t>(share, 0, kFixedOne);
    int64_t sum = weight * a + (kFixedOne - weight) * b;
    return static_cast<uint16_t>(std::clamp<int64_t>(sum >> 16, 0, 0xFFFF));
}

// A colour's CMYK for mixing: its own CMYK when RGB does not define it, else
// its RGB complemented to CMY with no black.
CMYKColor MixingCMYK(const ColorStruct& color)
{
    if (!(color.flags & kColorFromRGB))
        return color.cmyk;
    // White becomes 0, 0, 0 and black becomes 0xFFFF in all three inks, the black ink staying 0.
    return {static_cast<uint16_t>(0xFFFF - color.rgb.red), static_cast<uint16_t>(0xFFFF - color.rgb.green),
            static_cast<uint16_t>(0xFFFF - color.rgb.blue), 0};
}

CMYKColor MixCMYK(const CMYKColor& a, const CMYKColor& b, Fixed shareOfA)
{
    return {MixChannel(a.cyan, b.cyan, shareOfA), MixChannel(a.magenta, b.magenta, shareOfA),
            MixChannel(a.yellow, b.yellow, shareOfA), MixChannel(a.black, b.black, shareOfA)};
}

// A tint: t is the back colour's share.
void WriteTint(char family, const ColorStruct& fore, const ColorStruct& back, Fixed t)
{
    // Between black and white the tint is a plain grey level. With t = 0.25, black on white gives
    // grey 0.25 and white on black gives 0.75.
    if (IsBlackOrWhite(fore) && IsBlackOrWhite(back)) {
        if (IsBlack(fore))
            PSWriteFixed(t);
        else
            PSWriteFixed(kFixedOne - t);
        bool separation = ((IsBlack(fore) ? fore.flags : back.flags) & kColorSeparationGrey) != 0;
        WriteOperator(family, separation ? "sg" : "g");
        return;
    }
    if ((fore.flags & kColorFromRGB) && (back.flags & kColorFromRGB)) {
        // MixChannel wants the share of its first argument, here the fore colour, while t is the
        // share of the back. A mix that comes out with equal channels is written as grey, as a
        // separation grey only if both colours carry the flag.
        Fixed foreShare = kFixedOne - t;
        RGBColor mixed = {MixChannel(fore.rgb.red, back.rgb.red, foreShare),
                          MixChannel(fore.rgb.green, back.rgb.green, foreShare),
                          MixChannel(fore.rgb.blue, back.rgb.blue, foreShare)};
        WriteGreyOrRGB(family, mixed, (fore.flags & back.flags & kColorSeparationGrey) != 0);
        return;
    }
    // A named colour does not survive a mix: whichever branch runs, the result is written as
    // process CMYK.
    CMYKColor mixed;
    if (fore.flags & kColorCustom)
        mixed = MixCMYK(fore.cmyk, MixingCMYK(back), t);
    else if (back.flags & kColorCustom)
        mixed = MixCMYK(back.cmyk, MixingCMYK(fore), kFixedOne - t);
    else
        mixed = MixCMYK(fore.cmyk, back.cmyk, kFixedOne - t);
    WriteCMYK(family, mixed);
}

void WritePaintColor(char family, const PortPattern* pattern, const ColorStruct* backColor,
                     const ColorStruct* foreColor, int16_t penMode)
{
    if (!pattern || !backColor || !foreColor)
        return;
    // Working on copies lets the bit clear case exchange the colours without touching the port's
    // own records.
    ColorStruct back = *backColor;
    ColorStruct fore = *foreColor;
    // The fore must take the back colour before the back is overwritten with white. A solid back
    // pattern is left out, as it would otherwise paint white instead of the back colour.
    if (penMode == kPenModeBitClear && !(pattern->kind & kPatternSolidBack)) {
        fore = back;
        RGBColor white = {0xFFFF, 0xFFFF, 0xFFFF};
        ColorSpecFromRGB(&white, &back);
    }
    // The order of the tests is the priority: solid fore, solid back, bit pattern, and last the
    // tint, which is reached only with the tint flag set.
    if (pattern->kind & kPatternSolidFore) {
        WriteSolid(family, fore);
        return;
    }
    if (pattern->kind & kPatternSolidBack) {
        WriteSolid(family, back);
        return;
    }
    if (!(pattern->kind & kPatternTint)) {
        // Both colours are set by their own complete operators ahead of the pattern; the bits are
        // then the operand of "pp" for a pen or "fp" for a fill.
        PSWritePatternColor(&fore);
        PSWriteBackColor(&back);
        PSWriteHexString(pattern->bits, sizeof pattern->bits);
        WriteOperator(family, "p");
        return;
    }
    // The index encodes the back colour's share in hundredths: 254 gives 0, 204 gives 50/100 and
    // 155 gives 99/100. The clamp keeps other indexes within that range. WriteTint takes the fore
    // colour first, unlike this function, and the compiler would not notice a swap.
    int16_t index = std::clamp<int16_t>(pattern->index, kFirstTintIndex, kTintBase);
    WriteTint(family, fore, back, FixRatio(static_cast<int16_t>(kTintBase - index), 100));
}

} // namespace

Fixed ColorChannelToFixed(uint16_t channel)
{
    // The low byte is dropped, so 0x7F00 and 0x7FFF give the same value. The step at 127 skips
    // 127/256: 126 stays 126/256 and 127 becomes 128/256, which lets 255 reach exactly one.
    int32_t high = channel >> 8;
    if (high >= 127)
        ++high;
    return high << 8;
}

void PSWritePenColor(const PortPattern* pattern, const ColorStruct* back, const ColorStruct* fore, int16_t penMode)
{
    WritePaintColor('p', pattern, back, fore, penMode);
}

void PSWriteFillColor(const PortPattern* pattern, const ColorStruct* back, const ColorStruct* fore, int16_t penMode)
{
    WritePaintColor('f', pattern, back, fore, penMode);
}

void PSWriteBackColor(const ColorStruct* color)
{
    WriteSecondary('b', color);
}

void PSWritePatternColor(const ColorStruct* color)
{
    WriteSecondary('k', color);
}
