// Arcs, pies and wedges of an oval. Angles are Fixed radians, 0 at 3 o'clock,
// counter-clockwise positive.
#include <cstring>

#include "core/cordic.h"
#include "core/fract.h"
#include "render/arc_sector.h"
#include "render/arrowheads_draw.h"
#include "render/draw_port.h"
#include "render/gdi_shape_frame.h"
#include "render/gdi_shape_procs.h"
#include "render/port_procs.h"
#include "render/state_procs.h"
#include "render/view_mapping.h"
#include "shapes/geometry/shapes_to_curves.h"
#include "shapes/kinds/arc_dimensions.h"
#include "shapes/kinds/arc_geometry.h"
#include "shapes/kinds/arrowheads.h"
#include "shapes/kinds/dimension_labels.h"
#include "win/gdi.h"

Fixed SnapArcAngle(Fixed angle)
{
    return SnapNearRightAngle(angle);
}

// The window points where the sweep begins and ends; a negative extent sweeps
// the other way, so its ends change places (GDI always goes counter-clockwise).
static void ArcEndPoints(const ShapeFrame* frame, Fixed start, Fixed extent, POINT* s, POINT* e)
{
    LongPt centre;
    PointToLongPt(static_cast<int16_t>((frame->rect.left + frame->rect.right) / 2),
                  static_cast<int16_t>((frame->rect.top + frame->rect.bottom) / 2), &centre);
    Fixed rh = (frame->doc.right - frame->doc.left) / 2;
    Fixed rv = (frame->doc.bottom - frame->doc.top) / 2;
    auto at = [&](Fixed angle) {
        LongPt p = {centre.v - FracMul(rv, FracSin(angle)), centre.h + FracMul(rh, FracCos(angle))};
        return WindowPointOf(&p);
    };
    *s = at(start);
    *e = at(start + extent);
    if (extent < 0) {
        POINT t = *s;
        *s = *e;
        *e = t;
    }
}

static void PieFill(const ShapeFrame* frame, POINT s, POINT e)
{
    RECT g = GdiFigureRect(frame, kVerbFill);
    SelectNullPenBrushForVerb(kVerbFill, 1);
    Pie(PortDC(), g.left, g.top, g.right, g.bottom, s.x, s.y, e.x, e.y);
    SelectNullPenBrushForVerb(kVerbFill, 0);
}

// The arc as cubic segments: for strokes GDI cannot draw, and at large scales
// where GDI's integer arc drifts from the true curve.
static void StrokeArcAsCurves(const LongRect* oval, Fixed start, Fixed extent, bool polygonStroke)
{
    int16_t a0 = static_cast<int16_t>(90 - FixRound(FixMul(start, kDegreesPerRadian)));
    int16_t e0 = static_cast<int16_t>(-FixRound(FixMul(extent, kDegreesPerRadian)));
    // The segment builder takes the bounds of the arc itself: the oval is
    // shrunk to the quadrants the arc occupies.
    LongRect copy = *oval;
    ArcBounds(a0, e0, &copy, 1);
    Handle segments = ArcToBezierSegments(&copy, a0, e0);
    if (!segments)
        return;
    DrawPort* port = CurrentPort();
    uint8_t arrows = port->arrowsOn;
    port->arrowsOn = 0;
    auto* block = static_cast<PointBlock*>(HLock(segments));
    if (block) {
        if (polygonStroke)
            StrokePointPath(kVerbFrame, block, 1);
        else
            LivePortProcs()->bezierPath(kVerbFrame, block);
    }
    CurrentPort()->arrowsOn = arrows;
    DisposeHandle(segments);
}

void PortArc(int16_t verb, const LongRect* oval, Fixed start, Fixed extent)
{
    ShapeFrame frame;
    if (!BeginShapeFrame(verb, oval, 0, &frame))
        return;
    verb = frame.verb;
    POINT s, e;
    ArcEndPoints(&frame, start, extent, &s, &e);
    if (verb & kVerbClipBits)
        CombineShapeIntoClip(MakeSectorRegion(&frame.rect, s, e, extent), verb);
    PreparePenAndFill();
    if (verb & kVerbFill)
        PieFill(&frame, s, e);
    if (verb & kVerbFrame) {
        DrawPort* port = CurrentPort();
        // With arrows on the arc is a dimension: its stroke stops short of
        // the heads drawn after it.
        bool dimension = port->arrowsOn != 0;
        ArcDimensionRecord dim = {};
        const Fixed givenStart = start, givenExtent = extent;
        if (dimension) {
            ArrowRecord style = LoadPortField<ArrowRecord>(&port->arrows);
            dim.ends = port->arrowEnds;
            LongPt centre, radii;
            GetLongRectCenter(&centre, &frame.doc);
            ArcRadii(&frame.doc, &radii);
            dim.centre = centre;
            dim.radii = radii;
            dim.arrowLength = ArrowSizeForPen(&style, LargerPenDimension());
            dim.start = start;
            dim.extent = extent;
            dim.oval = frame.doc;
            MeasureArcDimensionLines(&dim, &start, &extent);
            ArcEndPoints(&frame, start, extent, &s, &e);
            port = CurrentPort();
        }
        Fixed scale = port->scaleH < port->scaleV ? port->scaleH : port->scaleV;
        bool polygonStroke = NeedsPolygonStroke(verb) != 0;
        if (polygonStroke || scale > 4 * kFixedOne) {
            StrokeArcAsCurves(&frame.doc, start, extent, polygonStroke);
        } else {
            const RECT& r = frame.rect;
            LivePortProcs()->gdiArc(r.left, r.top, r.right, r.bottom, s.x, s.y, e.x, e.y);
        }
        if (dimension) {
            Fixed headStart = givenStart, headExtent = givenExtent;
            DrawArcDimensionLines(&dim, &headStart, &headExtent);
            if (dim.ends & 4) {
                LongRect oval = frame.doc;
                DrawArcAngleLabel(&oval, givenStart, givenExtent, nullptr);
            }
        }
    }
    EndShapeFrame(&frame);
}

void PortArcNormalized(int16_t verb, const LongRect* bounds, Fixed start, Fixed extent)
{
    DrawPort* port = CurrentPort();
    if (!port || !bounds)
        return;
    int16_t ends = port->arrowEnds;
    if (extent < 0) {
        start += extent;
        extent = -extent;
        // The sweep now runs the other way: a head stays on its point by
        // changing ends.
        if (port->arrowsOn && ((ends & 3) == 1 || (ends & 3) == 2))
            port->arrowEnds = static_cast<int16_t>(ends ^ 3);
    }
    LongRect oval = *bounds;
    if (extent <= kFixedPi) {
        Fixed a = SnapArcAngle(start);
        Fixed b = SnapArcAngle(a + extent);
        if (b == 0)
            b = kFixedTwoPi;
        // The bounds cover only the halves the arc lies in; double them back
        // to the whole oval.
        if (a <= kFixedPi && b <= kFixedPi)
            oval.bottom = 2 * oval.bottom - oval.top;
        else if (a >= kFixedPi && b >= kFixedPi)
            oval.top = 2 * oval.top - oval.bottom;
        if (a >= kFixedThreeHalfPi)
            a -= kFixedTwoPi;
        if (b > kFixedThreeHalfPi)
            b -= kFixedTwoPi;
        if (a >= kFixedHalfPi && b >= kFixedHalfPi)
            oval.right = 2 * oval.right - oval.left;
        else if (a <= kFixedHalfPi && b <= kFixedHalfPi)
            oval.left = 2 * oval.left - oval.right;
        start = a;
    }
    LivePortProcs()->arc(verb, &oval, start, extent);
    port = CurrentPort();
    if (port->arrowsOn)
        port->arrowEnds = ends;
}

void PortWedge(int16_t verb, const LongRect* oval, Fixed start, Fixed extent)
{
    ShapeFrame frame;
    if (!BeginShapeFrame(verb, oval, 0, &frame))
        return;
    verb = frame.verb;
    POINT s, e;
    ArcEndPoints(&frame, start, extent, &s, &e);
    PreparePenAndFill();
    if (verb & 3) {
        RECT g = GdiFigureRect(&frame, verb);
        SelectNullPenBrushForVerb(verb, 1);
        Pie(PortDC(), g.left, g.top, g.right, g.bottom, s.x, s.y, e.x, e.y);
        SelectNullPenBrushForVerb(verb, 0);
    }
    EndShapeFrame(&frame);
}
