// Pen moves and lines in window pixels on the current port.
#include "render/mac_primitives_pen.h"

#include "render/draw_port.h"
#include "render/port_procs.h"
#include "render/port_rotation.h"
#include "render/view_mapping.h"
#include "win/gdi.h"

namespace {

LongPt gDocumentPen = {0, 0};

// High word plus bit 15 of the low word: halves go up.
int16_t RoundHalfUp(Fixed x)
{
    return static_cast<int16_t>((x >> 16) + ((x >> 15) & 1));
}

HDC PortDC()
{
    DrawPort* port = CurrentPort();
    return port ? port->dc : 0;
}

POINT CurrentPositionOf(HDC dc)
{
    DWORD p = GetCurrentPosition(dc);
    return POINT{static_cast<int16_t>(LOWORD(p)), static_cast<int16_t>(HIWORD(p))};
}

// The document pen, rounded to pixels and taken to document coordinates, to
// port slot 29.
void MoveToDocumentPen()
{
    PortProcTable* procs = LivePortProcs();
    if (!procs || !procs->moveTo)
        return;
    LongPt at = {WindowToDocV(RoundHalfUp(gDocumentPen.v)), WindowToDocH(RoundHalfUp(gDocumentPen.h))};
    procs->moveTo(&at);
}

} // namespace

LongPt& DocumentPen()
{
    return gDocumentPen;
}

uint32_t GetPen()
{
    DrawPort* port = CurrentPort();
    if (!port)
        return 0;
    if (port->rotationOn) {
        LongPt p = gDocumentPen;
        UnrotatePoint(&p);
        return MAKELONG(static_cast<uint16_t>(RoundHalfUp(p.h)), static_cast<uint16_t>(RoundHalfUp(p.v)));
    }
    if (!port->dc)
        return 0;
    return GetCurrentPosition(port->dc);
}

void RotatedMoveTo(int16_t x, int16_t y)
{
    if (!CurrentPort())
        return;
    LongPt p = {static_cast<Fixed>(y) * 65536, static_cast<Fixed>(x) * 65536};
    RotatePoint(&p);
    gDocumentPen = p;
    MoveToDocumentPen();
}

void RotatedMove(int16_t dx, int16_t dy)
{
    DrawPort* port = CurrentPort();
    if (!port)
        return;
    if (port->rotationOn) {
        LongPt d = {static_cast<Fixed>(dy) * 65536, static_cast<Fixed>(dx) * 65536};
        RotateVector(&d);
        gDocumentPen.h += d.h;
        gDocumentPen.v += d.v;
    } else {
        POINT p = port->dc ? CurrentPositionOf(port->dc) : POINT{0, 0};
        gDocumentPen = LongPt{static_cast<Fixed>(p.y + dy) * 65536, static_cast<Fixed>(p.x + dx) * 65536};
    }
    MoveToDocumentPen();
}

void LineToPt(uint32_t point)
{
    HDC dc = PortDC();
    if (!dc)
        return;
    LineTo(dc, static_cast<int16_t>(LOWORD(point)), static_cast<int16_t>(HIWORD(point)));
}

void Line(int16_t dx, int16_t dy)
{
    HDC dc = PortDC();
    if (!dc)
        return;
    POINT p = CurrentPositionOf(dc);
    LineTo(dc, p.x + dx, p.y + dy);
}
