// SetPixel and GetPixel.
#include "platform/gdi/colour.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/raster.h"

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour)
{
    DCObject* object = FindDrawableDC(dc);
    if (!object)
        return CLR_INVALID;
    PixelPoint p = ToSurface(*object, x, y);
    if (!object->EffectiveClip().Contains(p.x, p.y))
        return CLR_INVALID;
    uint32_t pixel = MatchColour(*object->surface, colour, object->state.palette);
    WritePixel(*object->surface, p.x, p.y, pixel);
    return PixelColour(*object->surface, pixel);
}

COLORREF GetPixel(HDC dc, int x, int y)
{
    DCObject* object = FindDrawableDC(dc);
    if (!object)
        return CLR_INVALID;
    PixelPoint p = ToSurface(*object, x, y);
    if (!object->EffectiveClip().Contains(p.x, p.y))
        return CLR_INVALID;
    return PixelColour(*object->surface, ReadPixel(*object->surface, p.x, p.y));
}
