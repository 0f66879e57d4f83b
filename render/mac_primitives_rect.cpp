// Rectangles erased and framed on the current port's DC.
#include "render/mac_primitives_rect.h"

#include "render/draw_port.h"
#include "render/state_procs.h"
#include "win/gdi.h"

namespace {

HDC PortDC()
{
    DrawPort* port = CurrentPort();
    return port ? port->dc : 0;
}

void EraseOn(HDC dc, int left, int top, int right, int bottom)
{
    HGDIOBJ brush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    HGDIOBJ pen = SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, left, top, right, bottom);
    SelectObject(dc, pen);
    SelectObject(dc, brush);
}

void Outline(HDC dc, const RECT* r)
{
    HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, r->left, r->top, r->right, r->bottom);
    SelectObject(dc, brush);
    SelectObject(dc, pen);
}

} // namespace

void EraseRect(const RECT* rect)
{
    HDC dc = PortDC();
    if (!dc || !rect)
        return;
    int mode = SetROP2(dc, R2_COPYPEN);
    EraseOn(dc, rect->left, rect->top, rect->right, rect->bottom);
    SetROP2(dc, mode);
}

void EraseFixedRect(const LongRect* rect)
{
    HDC dc = PortDC();
    if (!dc || !rect)
        return;
    EraseOn(dc, rect->left >> 16, rect->top >> 16, rect->right >> 16, rect->bottom >> 16);
}

void FrameRect(const RECT* rect)
{
    HDC dc = PortDC();
    if (!dc || !rect)
        return;
    Outline(dc, rect);
}

void XorFrameRect(const RECT* rect)
{
    HDC dc = PortDC();
    if (!dc || !rect)
        return;
    int mode = SetROP2(dc, R2_NOTXORPEN);
    if (rect->right - rect->left == 1 || rect->bottom - rect->top == 1) {
        // A frame this thin would draw its lines over each other and cancel.
        HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
        MoveTo(dc, rect->left, rect->top);
        if (rect->right - rect->left == 1)
            LineTo(dc, rect->left, rect->bottom);
        else
            LineTo(dc, rect->right, rect->top);
        SelectObject(dc, pen);
    } else {
        Outline(dc, rect);
    }
    SetROP2(dc, mode);
}

void FrameRect2Px(const RECT* rect)
{
    HDC dc = PortDC();
    if (!dc || !rect)
        return;
    PreparePenAndFill();
    const RECT& r = *rect;
    const RECT bands[4] = {
        {r.left, r.top, r.right, static_cast<int16_t>(r.top + 2)},
        {static_cast<int16_t>(r.right - 2), r.top, r.right, r.bottom},
        {r.left, static_cast<int16_t>(r.bottom - 2), r.right, r.bottom},
        {r.left, r.top, static_cast<int16_t>(r.left + 2), r.bottom},
    };
    for (const RECT& b : bands)
        Rectangle(dc, b.left, b.top, b.right, b.bottom);
}
