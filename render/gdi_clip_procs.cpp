// The port's clip region: saved, applied and given back.
#include "render/gdi_clip_procs.h"

#include "render/draw_port.h"
#include "render/gdi_shape_procs.h"
#include "render/port_procs.h"
#include "win/gdi.h"

// The plane a port without a clip region is narrowed from.
constexpr int16_t kClipPlane = 32000;

HRGN PortSaveClip()
{
    DrawPort* port = CurrentPort();
    if (!port)
        return 0;
    HRGN old = port->clipRegion;
    if (!old) {
        port->clipRegion = CreateRectRgn(-kClipPlane, -kClipPlane, kClipPlane, kClipPlane);
        return 0;
    }
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    if (!copy || CombineRgn(copy, old, 0, RGN_COPY) == ERROR) {
        // Without a copy the port keeps its region and the caller gets nothing
        // to give back.
        if (copy)
            DeleteObject(copy);
        return 0;
    }
    port->clipRegion = copy;
    return old;
}

void PortApplyClip()
{
    DrawPort* port = CurrentPort();
    if (port && port->dc)
        SelectClipRgn(port->dc, port->clipRegion);
}

void PortSetClipRgn(HRGN region)
{
    DrawPort* port = CurrentPort();
    if (!port)
        return;
    if (port->clipRegion && port->clipRegion != region)
        DeleteObject(port->clipRegion);
    port->clipRegion = region;
    if (!port->dc)
        return;
    if (region) {
        SelectClipRgn(port->dc, region);
        return;
    }
    HRGN plane = CreateRectRgn(-kClipPlane, -kClipPlane, kClipPlane, kClipPlane);
    if (plane) {
        SelectClipRgn(port->dc, plane);
        DeleteObject(plane);
    } else {
        SelectClipRgn(port->dc, 0);
    }
}

HRGN SaveAndClipToRect(const LongRect* r)
{
    PortProcTable* procs = LivePortProcs();
    if (!procs || !r)
        return 0;
    HRGN saved = procs->saveClip();
    procs->rect(saved ? kVerbClipSect : kVerbClipSet, r);
    return saved;
}
