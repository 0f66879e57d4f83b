// The cache of the PostScript graphics state.
#include "print/ps_graphics_state.h"

#include <cstring>

#include "document/fill_patterns.h"
#include "print/ps_writer.h"

namespace {

// Keeps one shared record of what the printer's graphics state was last told, so that an unchanged
// value need not be written again. PSInitGraphicsState gives the printer and the record the same
// starting values, and PSWriteSetOverprint then compares against the record.
constexpr int16_t kProjectingCap = 2;
constexpr int16_t kMitreJoin = 0;

PSGraphicsStateCache gState;

PortPattern SolidPattern(uint8_t bits, int16_t kind)
{
    PortPattern pattern{};
    std::memset(pattern.bits, bits, sizeof pattern.bits);
    pattern.index = FindOrAddPattern(pattern.bits);
    pattern.kind = kind;
    return pattern;
}

ColorStruct Grey(uint16_t level)
{
    ColorStruct color{};
    RGBColor rgb = {level, level, level};
    ColorSpecFromRGB(&rgb, &color);
    return color;
}

} // namespace

PSGraphicsStateCache* PSGraphicsState()
{
    return &gState;
}

// The cache is not touched here, so a caller has to store the new pen size itself.
void PSWritePenSize(Fixed width, Fixed height)
{
    PSWriteFixed(width == 0 ? kFixedOne : width);
    PSWriteFixed(height == 0 ? kFixedOne : height);
    PSWriteLine("sp");
}

void PSWriteSetOverprint(int16_t on)
{
    // Folded to 0 or 1, so that any nonzero request compares equal to a cached 1.
    on = on ? 1 : 0;
    if (gState.overprint == on)
        return;
    gState.overprint = on;
    PSWriteBool(on);
    PSWriteLine("setoverprint");
}

void PSSetOverprint(int16_t on)
{
    PSWriteSetOverprint(on);
}

int16_t PSGetOverprint()
{
    return gState.overprint;
}

void PSInitGraphicsState()
{
    PSWritePenSize(kFixedOne, kFixedOne);
    PSWriteFixed(0);
    PSWriteLine("pg");
    PSWriteFixed(kFixedOne);
    PSWriteLine("fg");
    PSWriteLine("cd");
    // The printer's overprint state is not known here: write it whatever
    // the cache said.
    gState.overprint = -1;
    PSWriteSetOverprint(0);
    PSWriteLine("0 fm");
    PSWriteLine("0 lj");
    PSWriteLine("2 lc");

    // These fields repeat the operators written above, and the two must change together: "2 lc"
    // goes with kProjectingCap.
    gState.foreColor = Grey(0);
    gState.backColor = Grey(0xFFFF);
    gState.penSolidColor = gState.foreColor;
    gState.fillSolidColor = gState.backColor;
    gState.penWidth = kFixedOne;
    gState.penHeight = kFixedOne;
    gState.penPattern = SolidPattern(0xFF, kPatternSolidFore);
    gState.fillPattern = SolidPattern(0x00, kPatternSolidBack);
    gState.penPatternClass = kPatternSolidFore;
    gState.fillPatternClass = kPatternSolidBack;
    gState.dashOn = 0;
    gState.fillRule = 0;
    gState.lineCap = kProjectingCap;
    gState.lineJoin = kMitreJoin;
    // No real font, size or face matches -1, so the first text has to write its font.
    gState.textFont = -1;
    gState.textSize = -1;
    gState.textFace = -1;
}
