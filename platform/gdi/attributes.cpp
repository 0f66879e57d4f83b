// DC attributes: raster operation, background, colours, fill and stretch modes,
// brush origin.
#include "platform/gdi/dc.h"

namespace {

// Sets a 16-bit attribute when `valid`, answering the old value (0 on failure).
int SetAttribute(HDC dc, int16_t DCState::*field, int value, bool valid)
{
    DCObject* object = FindDC(dc);
    if (!object || !valid)
        return 0;
    int old = object->state.*field;
    object->state.*field = static_cast<int16_t>(value);
    return old;
}

int GetAttribute(HDC dc, int16_t DCState::*field)
{
    const DCObject* object = FindDC(dc);
    return object ? object->state.*field : 0;
}

} // namespace

int SetROP2(HDC dc, int mode)
{
    return SetAttribute(dc, &DCState::rop2, mode, mode >= R2_BLACK && mode <= R2_WHITE);
}

int GetROP2(HDC dc)
{
    return GetAttribute(dc, &DCState::rop2);
}

int SetBkMode(HDC dc, int mode)
{
    return SetAttribute(dc, &DCState::bkMode, mode, mode == TRANSPARENT || mode == OPAQUE);
}

int GetBkMode(HDC dc)
{
    return GetAttribute(dc, &DCState::bkMode);
}

int SetPolyFillMode(HDC dc, int mode)
{
    return SetAttribute(dc, &DCState::polyFillMode, mode, mode == ALTERNATE || mode == WINDING);
}

int GetPolyFillMode(HDC dc)
{
    return GetAttribute(dc, &DCState::polyFillMode);
}

int SetStretchBltMode(HDC dc, int mode)
{
    return SetAttribute(dc, &DCState::stretchBltMode, mode, mode >= BLACKONWHITE && mode <= COLORONCOLOR);
}

int GetStretchBltMode(HDC dc)
{
    return GetAttribute(dc, &DCState::stretchBltMode);
}

COLORREF SetBkColor(HDC dc, COLORREF colour)
{
    DCObject* object = FindDC(dc);
    if (!object)
        return CLR_INVALID;
    COLORREF old = object->state.bkColour;
    object->state.bkColour = colour;
    return old;
}

COLORREF GetBkColor(HDC dc)
{
    const DCObject* object = FindDC(dc);
    return object ? object->state.bkColour : 0;
}

COLORREF SetTextColor(HDC dc, COLORREF colour)
{
    DCObject* object = FindDC(dc);
    if (!object)
        return CLR_INVALID;
    COLORREF old = object->state.textColour;
    object->state.textColour = colour;
    return old;
}

COLORREF GetTextColor(HDC dc)
{
    const DCObject* object = FindDC(dc);
    return object ? object->state.textColour : 0;
}

DWORD SetBrushOrg(HDC dc, int x, int y)
{
    DCObject* object = FindDC(dc);
    if (!object)
        return 0;
    POINT old = object->state.brushOrg;
    // Takes effect when a brush is next selected (after UnrealizeObject).
    object->state.brushOrg = POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    return static_cast<DWORD>(MAKELONG(old.x, old.y));
}

DWORD GetBrushOrg(HDC dc)
{
    const DCObject* object = FindDC(dc);
    if (!object)
        return 0;
    return static_cast<DWORD>(MAKELONG(object->state.brushOrg.x, object->state.brushOrg.y));
}
