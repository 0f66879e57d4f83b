// What the PostScript graphics state holds, as last written: colour, pen,
// dash, cap, join, fill rule, overprint and font operators are written only
// when the printer's state differs. Reset at the end of every page's setup.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "render/draw_port.h"
#include "shapes/kinds/style_records.h"
#include "shell/palettes/color_model.h"

struct PSGraphicsStateCache {
    int16_t dashOn;
    DashRecord dash;
    Fixed dashPhase;
    int16_t overprint;
    int16_t fillRule;  // 0 even-odd, 1 nonzero winding
    int16_t lineCap;   // PostScript's numbering
    int16_t lineJoin;
    Fixed penWidth;
    Fixed penHeight;
    PortPattern penPattern;
    PortPattern fillPattern;
    ColorStruct foreColor; // as last used for a pattern or tint
    ColorStruct backColor;
    ColorStruct penSolidColor;
    ColorStruct fillSolidColor;
    int16_t penPatternClass;
    int16_t fillPatternClass;
    int16_t textFont; // -1: not yet written
    int16_t textSize;
    int16_t textFace;
    Fixed letterSpacing;
    Fixed wordSpacing;
    uint8_t compositePath; // set while a composite path is written
};

// The one cache.
PSGraphicsStateCache* PSGraphicsState();

// Width and height (a 0 written as 1.0) and "sp".
void PSWritePenSize(Fixed width, Fixed height);
// "T " or "F " and "setoverprint", only when the cached state differs.
void PSWriteSetOverprint(int16_t on);
// The overprint state: set writes it when it changes.
void PSSetOverprint(int16_t on);
int16_t PSGetOverprint();
// A black pen of 1 x 1, a white fill, solid lines, no overprint, even-odd
// fills, mitre joins and projecting caps, written and cached.
void PSInitGraphicsState();
