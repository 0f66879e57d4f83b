// Pen objects.
#include "platform/gdi/pen.h"

#include "win/gdi.h"

HPEN CreatePen(int style, int width, COLORREF colour)
{
    if (style < PS_SOLID || style > PS_INSIDEFRAME)
        return 0;
    auto pen = std::make_unique<PenObject>();
    pen->style = static_cast<UINT>(style);
    pen->width = width < 0 ? 0 : width;
    pen->colour = colour;
    return GdiAddObject(std::move(pen));
}

HPEN CreatePenIndirect(const LOGPEN* pen)
{
    if (!pen)
        return 0;
    return CreatePen(pen->lopnStyle, pen->lopnWidth.x, pen->lopnColor);
}
