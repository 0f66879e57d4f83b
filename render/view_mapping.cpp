// Document to window mapping through the current port.
#include "render/view_mapping.h"

#include "render/draw_port.h"

namespace {

// Subtraction and the origin wrap as 32-bit values do; done unsigned so the
// wrap is defined.
Fixed WrapSub(Fixed a, Fixed b)
{
    return static_cast<Fixed>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

Fixed WrapAdd(Fixed a, Fixed b)
{
    return static_cast<Fixed>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

Fixed ScaleBy(Fixed d, Fixed scale)
{
    return scale == kFixedOne ? d : FixMul(d, scale);
}

Fixed UnscaleBy(Fixed d, Fixed scale)
{
    return scale == kFixedOne ? d : FixDiv(d, scale);
}

// A pixel count as Fixed, px x 65536.
Fixed PixelsAsFixed(int16_t px)
{
    return static_cast<Fixed>(static_cast<uint32_t>(static_cast<int32_t>(px)) << 16);
}

} // namespace

int16_t RoundFixedToPixel(Fixed x)
{
    // The high word (the floor, for negative values too), plus one when the
    // fraction is a half or more; only the low 16 bits are kept.
    uint32_t bits = static_cast<uint32_t>(x);
    uint32_t whole = bits >> 16;
    if (bits & 0x8000u)
        whole += 1;
    return static_cast<int16_t>(static_cast<uint16_t>(whole));
}

Fixed ScaleDocH(Fixed d)
{
    const DrawPort* port = CurrentPort();
    return port ? ScaleBy(d, port->viewScaleH) : 0;
}

Fixed ScaleDocV(Fixed d)
{
    const DrawPort* port = CurrentPort();
    return port ? ScaleBy(d, port->viewScaleV) : 0;
}

int16_t DocLengthToWindowH(Fixed length)
{
    return RoundFixedToPixel(ScaleDocH(length));
}

int16_t DocLengthToWindowV(Fixed length)
{
    return RoundFixedToPixel(ScaleDocV(length));
}

Fixed DocToWindowFixedH(Fixed h)
{
    const DrawPort* port = CurrentPort();
    return port ? ScaleBy(WrapSub(h, port->origin.h), port->viewScaleH) : 0;
}

Fixed DocToWindowFixedV(Fixed v)
{
    const DrawPort* port = CurrentPort();
    return port ? ScaleBy(WrapSub(v, port->origin.v), port->viewScaleV) : 0;
}

int16_t DocToWindowH(Fixed h)
{
    return RoundFixedToPixel(DocToWindowFixedH(h));
}

int16_t DocToWindowV(Fixed v)
{
    return RoundFixedToPixel(DocToWindowFixedV(v));
}

uint32_t LongPtToPoint(const LongPt* point)
{
    if (!point)
        return 0;
    uint16_t x = static_cast<uint16_t>(DocToWindowH(point->h));
    uint16_t y = static_cast<uint16_t>(DocToWindowV(point->v));
    return static_cast<uint32_t>(x) | (static_cast<uint32_t>(y) << 16);
}

void LongRectToRect(const LongRect* rect, RECT* out)
{
    if (!rect || !out)
        return;
    out->left = DocToWindowH(rect->left);
    out->top = DocToWindowV(rect->top);
    out->right = DocToWindowH(rect->right);
    out->bottom = DocToWindowV(rect->bottom);
}

Fixed WindowLengthToDocH(int16_t pixels)
{
    const DrawPort* port = CurrentPort();
    return port ? UnscaleBy(PixelsAsFixed(pixels), port->viewScaleH) : 0;
}

Fixed WindowLengthToDocV(int16_t pixels)
{
    const DrawPort* port = CurrentPort();
    return port ? UnscaleBy(PixelsAsFixed(pixels), port->viewScaleV) : 0;
}

Fixed WindowToDocH(int16_t x)
{
    const DrawPort* port = CurrentPort();
    return port ? WrapAdd(UnscaleBy(PixelsAsFixed(x), port->viewScaleH), port->origin.h) : 0;
}

Fixed WindowToDocV(int16_t y)
{
    const DrawPort* port = CurrentPort();
    return port ? WrapAdd(UnscaleBy(PixelsAsFixed(y), port->viewScaleV), port->origin.v) : 0;
}

void PointToLongPt(int16_t x, int16_t y, LongPt* out)
{
    if (!out)
        return;
    out->v = WindowToDocV(y);
    out->h = WindowToDocH(x);
}

void RectToLongRect(const RECT* rect, LongRect* out)
{
    if (!rect || !out)
        return;
    out->top = WindowToDocV(rect->top);
    out->left = WindowToDocH(rect->left);
    out->bottom = WindowToDocV(rect->bottom);
    out->right = WindowToDocH(rect->right);
}

void LongPtToFixedPoint(LongPt* out, const LongPt* point)
{
    if (!out || !point)
        return;
    LongPt p = *point;
    out->v = DocToWindowFixedV(p.v);
    out->h = DocToWindowFixedH(p.h);
}

void LongRectToFixedRect(const LongRect* rect, LongRect* out)
{
    if (!rect || !out)
        return;
    LongRect r = *rect;
    out->top = DocToWindowFixedV(r.top);
    out->left = DocToWindowFixedH(r.left);
    out->bottom = DocToWindowFixedV(r.bottom);
    out->right = DocToWindowFixedH(r.right);
}
