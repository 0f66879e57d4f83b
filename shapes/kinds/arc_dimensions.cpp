#include "shapes/kinds/arc_dimensions.h"

#include "render/draw_port.h"
#include "render/port_procs.h"
#include "shapes/geometry/wrap.h"
#include "shapes/kinds/arc_geometry.h"
#include "shapes/kinds/arrowheads.h"

namespace {

Fixed gArcArrowAngle;

// The record is packed: its points are read by copy.
Fixed Walk(const ArcDimensionRecord* d, Fixed length, Fixed from, Fixed to, int16_t forward)
{
    const LongPt centre = d->centre, radii = d->radii;
    // Angles a tool hands in may lie far apart: no walk goes past a turn.
    int64_t span = static_cast<int64_t>(to) - from;
    if (forward && span > kFixedTwoPi)
        to = static_cast<Fixed>(from + static_cast<int64_t>(kFixedTwoPi));
    else if (!forward && span < -kFixedTwoPi)
        to = static_cast<Fixed>(from - static_cast<int64_t>(kFixedTwoPi));
    return forward ? WalkArcForward(&centre, &radii, length, from, to)
                   : WalkArcBackward(&centre, &radii, length, from, to);
}

LongPt OvalPoint(const ArcDimensionRecord* d, Fixed angle)
{
    const LongPt centre = d->centre, radii = d->radii;
    LongPt p;
    ArcPointAtAngle(&centre, &radii, angle, &p);
    return p;
}

Fixed ModTwoPi(Fixed a)
{
    int64_t r = static_cast<int64_t>(a) % kFixedTwoPi;
    if (r < 0)
        r += kFixedTwoPi;
    return static_cast<Fixed>(r);
}

// The heads of both ends; the port's dash and arrow states are off meanwhile.
void ArcHeads(const ArcDimensionRecord* data, Fixed* start, Fixed* extent)
{
    DrawPort* port = CurrentPort();
    if (!port)
        return;
    uint8_t dashOn = port->dashOn, arrowsOn = port->arrowsOn;
    port->dashOn = 0;
    port->arrowsOn = 0;
    Fixed s = data->start;
    Fixed e = *extent;
    if (data->ends & 1) {
        Fixed begin = DrawArcArrowhead(data, s, WrapAdd(s, e), 1);
        e = WrapSub(e, WrapSub(begin, s));
        s = begin;
    }
    if (data->ends & 2) {
        Fixed finish = DrawArcArrowhead(data, WrapAdd(s, e), s, 0);
        e = WrapSub(e, ModTwoPi(WrapSub(WrapAdd(s, e), finish)));
    }
    port = CurrentPort();
    port->dashOn = dashOn;
    port->arrowsOn = arrowsOn;
    *start = s;
    *extent = e;
}

}  // namespace

Fixed CurrentArcArrowAngle()
{
    return gArcArrowAngle;
}

Fixed DrawArcArrowhead(const ArcDimensionRecord* data, Fixed from, Fixed to, int16_t forward)
{
    PortProcTable* procs = LivePortProcs();
    DrawPort* port = CurrentPort();
    if (!data || !procs || !port)
        return from;
    Fixed step = forward ? kFixedOneDegree : -kFixedOneDegree;
    Fixed baseAngle = Walk(data, data->arrowLength, from, to, forward);
    if (baseAngle == from)
        baseAngle = WrapAdd(from, step);
    LongPt tip = OvalPoint(data, from);
    LongPt base = OvalPoint(data, baseAngle);

    gArcArrowAngle = from;
    Fixed depth;
    ArrowRecord style = LoadPortField<ArrowRecord>(&port->arrows);
    if (style.style & kArrowTick) {
        // The shape follows the arc; the tick stands square to the oval's
        // axis where the tip lies on it.
        ArrowRecord shapeOnly = style;
        shapeOnly.style = static_cast<uint16_t>(shapeOnly.style & ~kArrowTick);
        StorePortField(&port->arrows, shapeOnly);
        LongPt b = base, t = tip;
        depth = procs->drawArrowhead(&b, &t, nullptr);
        AlignAxisPoint(&tip, &base, from);
        StorePortField(&CurrentPort()->arrows, style);
        b = base, t = tip;
        LivePortProcs()->drawArrowhead(&b, &t, nullptr);
    } else {
        LongPt b = base, t = tip;
        depth = procs->drawArrowhead(&b, &t, nullptr);
    }
    gArcArrowAngle = 0;

    Fixed stroke = Walk(data, depth, from, to, forward);
    if (stroke != from)
        stroke = WrapSub(stroke, step);
    return stroke;
}

void DrawArcDimensionLines(const ArcDimensionRecord* data, Fixed* start, Fixed* extent)
{
    if (!data || !start || !extent || !LivePortProcs())
        return;
    ArcHeads(data, start, extent);
}

void MeasureArcDimensionLines(const ArcDimensionRecord* data, Fixed* start, Fixed* extent)
{
    if (!data || !start || !extent || !SaveNullPortProcs())
        return;
    ArcHeads(data, start, extent);
    RestorePortProcs();
}
