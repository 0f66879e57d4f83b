// Arrowheads on the current port: slot 74 draws the port's style through the
// port's wedge, polygon, oval and line slots, so a pass that patches those
// slots (measuring, recording) sees the head's pieces too.
#include "render/arrowheads_draw.h"

#include <utility>

#include "core/app_globals.h"
#include "render/dash_stroking.h"
#include "render/draw_port.h"
#include "render/drawing_recorder.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "shapes/kinds/arrowheads.h"

namespace {

// Program variable: nonzero while a selection drag is in progress.
constexpr int32_t kAppGlobalSelectionDrag = 171;

int16_t gStartEnd;  // set while the head at a line's start is made
LongPt gLastShaft[2];

void UniteInto(LongRect* into, const LongRect& r)
{
    if (r.left < into->left)
        into->left = r.left;
    if (r.top < into->top)
        into->top = r.top;
    if (r.right > into->right)
        into->right = r.right;
    if (r.bottom > into->bottom)
        into->bottom = r.bottom;
}

void DrawShape(const ArrowheadShape& shape)
{
    PortProcTable* procs = LivePortProcs();
    if (shape.hasTick) {
        LongPt e1 = shape.tick[0], e2 = shape.tick[1];
        procs->line(&e1, &e2);
    }
    switch (shape.shape) {
    case kArrowWedge: {
        LongRect oval = shape.oval;
        procs->wedge(shape.verb, &oval, shape.wedgeStart, shape.wedgeExtent);
        break;
    }
    case kArrowTriangle:
    case kArrowBarbed: {
        struct {
            PointBlock header;
            LongPt points[5];
        } polygon;
        polygon.header = PointBlock{0, static_cast<uint32_t>(shape.pointCount)};
        for (int i = 0; i < shape.pointCount && i < 5; ++i)
            polygon.points[i] = shape.points[i];
        procs->polygon(shape.verb, &polygon.header);
        break;
    }
    case kArrowDot: {
        LongRect oval = shape.oval;
        procs->oval(shape.verb, &oval);
        break;
    }
    default:
        break;
    }
}

LongRect BoxOf(const LongPt* a, const LongPt* b)
{
    LongRect r = {a->v, a->h, b->v, b->h};
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    return r;
}

}  // namespace

Fixed LargerPenDimension()
{
    DrawPort* port = CurrentPort();
    if (!port)
        return 0;
    return port->penWidth > port->penHeight ? port->penWidth : port->penHeight;
}

Fixed PortDrawArrowhead(const LongPt* from, const LongPt* tip, LongRect* bounds)
{
    DrawPort* port = CurrentPort();
    if (!port || !from || !tip)
        return 0;
    LongPt a = *from, b = *tip;
    uint8_t dashOn = port->dashOn, arrowsOn = port->arrowsOn;
    port->dashOn = 0;
    port->arrowsOn = 0;
    // Arrowheads are drawn, never recorded: a recorder that is on is off meanwhile.
    const bool recording = DrawingRecorderIsOn();
    if (recording)
        ToggleDrawingRecorder();

    // A collected head is only measured now; the flush draws it.
    bool measured = false;
    if (ArrowSegmentsOpen()) {
        if (SaveNullPortProcs()) {
            measured = AppendArrowSegment(&a, &b, bounds) != 0;
            if (!measured)
                RestorePortProcs();
        } else {
            // Heads cannot be held back without a null table: draw the held
            // ones now and this one directly.
            FlushArrowSegments();
        }
    }

    ArrowRecord style = LoadPortField<ArrowRecord>(&port->arrows);
    ArrowheadShape shape;
    ComputeArrowheadShape(&style, &a, &b, LargerPenDimension(),
                          GetAppGlobalShort(kAppGlobalSelectionDrag) != 0 ? 1 : 0, gStartEnd, &shape);
    DrawShape(shape);
    if (bounds && shape.drawn)
        UniteInto(bounds, shape.bounds);

    if (measured)
        RestorePortProcs();
    port = CurrentPort();
    port->dashOn = dashOn;
    port->arrowsOn = arrowsOn;
    if (recording)
        ToggleDrawingRecorder();
    return shape.depth;
}

Fixed ArrowheadBetween(const LongPt* a, const LongPt* b, const LongPt* pen, LongRect* bounds)
{
    (void)pen;
    PortProcTable* procs = LivePortProcs();
    if (!procs || !a || !b)
        return 0;
    LongPt from = *a, tip = *b;
    return procs->drawArrowhead(&from, &tip, bounds);
}

void DrawArrowLine(LongPt* a, LongPt* b, const LongPt* pen, uint16_t ends, LongRect* bounds,
                   int16_t drawShaft)
{
    DrawPort* port = CurrentPort();
    if (!port || !a || !b)
        return;
    gStartEnd = 0;
    if (bounds)
        *bounds = BoxOf(a, b);
    uint8_t dashOn = port->dashOn, arrowsOn = port->arrowsOn;
    port->dashOn = 0;
    port->arrowsOn = 0;

    Fixed atEnd = 0, atStart = 0;
    if (ends & kArrowAtEnd)
        atEnd = ArrowheadBetween(a, b, pen, bounds);
    if (ends & kArrowAtStart) {
        gStartEnd = 1;
        atStart = ArrowheadBetween(b, a, pen, bounds);
        gStartEnd = 0;
    }
    ShortenArrowShaft(a, b, ends, atEnd, atStart);
    gLastShaft[0] = *a;
    gLastShaft[1] = *b;

    port = CurrentPort();
    port->dashOn = dashOn;
    if (drawShaft) {
        LongPt p = *a, q = *b;
        LivePortProcs()->line(&p, &q);
    }
    CurrentPort()->arrowsOn = arrowsOn;
}

static void ArrowLineInWindow(const LongPt* a, const LongPt* b, uint16_t ends, LongRect* out, bool own)
{
    DrawPort* port = CurrentPort();
    if (!port || !a || !b)
        return;
    LongPt p, q;
    PointToLongPt(static_cast<int16_t>(a->h >> 16), static_cast<int16_t>(a->v >> 16), &p);
    PointToLongPt(static_cast<int16_t>(b->h >> 16), static_cast<int16_t>(b->v >> 16), &q);
    LongPt pen = {port->penHeight, port->penWidth};
    LongRect bounds;
    DrawArrowLine(&p, &q, &pen, ends, &bounds, own ? 0 : 1);
    if (own) {
        port = CurrentPort();
        uint8_t arrowsOn = port->arrowsOn;
        port->arrowsOn = 0;
        LivePortProcs()->line(&p, &q);
        CurrentPort()->arrowsOn = arrowsOn;
    }
    if (out)
        LongRectToFixedRect(&bounds, out);
}

void DrawArrowLineWindow(const LongPt* a, const LongPt* b, uint16_t ends, LongRect* out)
{
    ArrowLineInWindow(a, b, ends, out, false);
}

void DrawArrowedSegment(const LongPt* a, const LongPt* b, uint16_t ends, LongRect* out)
{
    ArrowLineInWindow(a, b, ends, out, true);
}

void LastArrowShaft(LongPt* a, LongPt* b)
{
    if (a)
        *a = gLastShaft[0];
    if (b)
        *b = gLastShaft[1];
}

namespace {

bool PortArrowStyle(ArrowRecord* out)
{
    DrawPort* port = CurrentPort();
    if (port == nullptr)
        return false;
    *out = LoadPortField<ArrowRecord>(&port->arrows);
    return true;
}

} // namespace

Fixed ArrowSizeForPen(Fixed pen)
{
    ArrowRecord style;
    return PortArrowStyle(&style) ? ArrowSizeForPen(&style, pen) : 0;
}

Fixed ArrowSideLength(Fixed size)
{
    ArrowRecord style;
    return PortArrowStyle(&style) ? ArrowSideLength(&style, size) : 0;
}

void ComputeArrowheadPoints(const LongPt* base, Fixed len, Fixed angle, LongPt* end1, LongPt* end2)
{
    if (base == nullptr || end1 == nullptr || end2 == nullptr)
        return;
    ArrowRecord style;
    if (!PortArrowStyle(&style)) {
        *end1 = *end2 = *base;
        return;
    }
    ComputeArrowheadPoints(&style, gStartEnd, base, len, angle, end1, end2);
}
