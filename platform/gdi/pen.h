// Internal to winplat: pen objects.
#pragma once

#include "platform/gdi/gdi_object.h"
#include "win/types.h"

struct PenObject : GdiObject {
    static constexpr GdiKind Kind = GdiKind::Pen;
    PenObject() : GdiObject(Kind) {}

    UINT style = 0;       // PS_*
    int32_t width = 0;    // device pixels; 0 and 1 are cosmetic one-pixel pens
    COLORREF colour = 0;
};
