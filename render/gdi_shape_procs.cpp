// Rectangles, rounded rectangles, ovals, lines and the routines every shape
// procedure shares: verb fills, the null pen and brush around GDI calls, clip
// combination and the common frame that maps a shape's rectangle.
#include "render/gdi_shape_procs.h"

#include <cstring>

#include "core/app_globals.h"
#include "render/arrowheads_draw.h"
#include "render/draw_port.h"
#include "render/gdi_shape_frame.h"
#include "render/port_procs.h"
#include "render/state_procs.h"
#include "render/view_mapping.h"
#include "shapes/geometry/shapes_to_curves.h"
#include "shapes/kinds/dimension_labels.h"
#include "shapes/kinds/line_objects.h"
#include "win/gdi.h"

namespace {

// What SelectNullPenBrushForVerb replaced, between its begin and end calls.
HGDIOBJ gReplacedPen = 0;
HGDIOBJ gReplacedBrush = 0;

const uint8_t kClearBits[8] = {0, 0, 0, 0, 0, 0, 0, 0};

}  // namespace

// Pattern state changes take the port's own colours; the slots copy them over
// the port, so they are passed from copies.
void SetFillPatternState(const PortPattern* p)
{
    DrawPort* port = CurrentPort();
    if (!port || !p)
        return;
    ColorStruct fore = port->foreColor, back = port->backColor;
    PortProcTable* procs = LivePortProcs();
    if (p->index == -1) {
        uint8_t bits[8];
        memcpy(bits, p->bits, 8);
        procs->setFillPatternAndColors(bits, &fore, &back);
    } else {
        procs->setFillPatternIndexAndColors(p->index, &fore, &back);
    }
}

int16_t SetFillForVerb(int16_t verb)
{
    DrawPort* port = CurrentPort();
    if (!port)
        return verb;
    if (verb & kVerbErase) {
        ColorStruct fore = port->foreColor, back = port->backColor;
        uint8_t bits[8];
        memcpy(bits, kClearBits, 8);
        LivePortProcs()->setFillPatternAndColors(bits, &fore, &back);
        return static_cast<int16_t>(verb | kVerbFill);
    }
    if (verb & kVerbPaint) {
        PortPattern pen = port->penPattern;
        SetFillPatternState(&pen);
        return static_cast<int16_t>(verb | kVerbFill);
    }
    return verb;
}

void SetFillFromPattern(int16_t verb, void* saved)
{
    if (!saved || !(verb & (kVerbErase | kVerbPaint)))
        return;
    PortPattern p;
    memcpy(&p, saved, sizeof p);
    SetFillPatternState(&p);
}

void SelectNullPenBrushForVerb(int16_t verb, int16_t begin)
{
    DrawPort* port = CurrentPort();
    if (!port || !port->dc)
        return;
    HDC dc = port->dc;
    if (begin) {
        if (!(verb & kVerbFrame))
            gReplacedPen = SelectObject(dc, NullPortPen());
        if (!(verb & kVerbFill))
            gReplacedBrush = SelectObject(dc, NullPortBrush());
        return;
    }
    // A metafile DC does not hand back the object it replaced: the port's own
    // pen and brush go back in instead.
    bool metafile = port->deviceKind == kPortDeviceMetafile;
    if (gReplacedPen)
        SelectObject(dc, metafile ? port->penPattern.gdiObject : gReplacedPen);
    if (gReplacedBrush)
        SelectObject(dc, metafile ? port->fillPattern.gdiObject : gReplacedBrush);
    gReplacedPen = 0;
    gReplacedBrush = 0;
}

// A pen GDI cannot draw: a real bit pattern, or a pen that is not square.
bool IsPatternedOrUnevenPen(const DrawPort* port)
{
    if (port->penWidth != port->penHeight)
        return true;
    return port->penPattern.index != 0 && (port->penPattern.kind & 7) == 0;
}

int16_t NeedsPolygonStroke(int16_t verb)
{
    DrawPort* port = CurrentPort();
    if (!port || !(verb & kVerbFrame))
        return 0;
    return port->dashOn || IsPatternedOrUnevenPen(port) ? 1 : 0;
}

void CombineShapeIntoClip(HRGN region, int16_t verb)
{
    if (!region) {
        SetAppGlobalShort(kAppGlobalClipError, 1);
        return;
    }
    SetAppGlobalShort(kAppGlobalClipError, 0);
    DrawPort* port = CurrentPort();
    HRGN clip = port ? port->clipRegion : 0;
    int result = ERROR;
    if (verb & kVerbClipSet)
        result = CombineRgn(clip, region, 0, RGN_COPY);
    else if (verb & kVerbClipUnion)
        result = CombineRgn(clip, clip, region, RGN_OR);
    else if (verb & kVerbClipDiff)
        result = CombineRgn(clip, clip, region, RGN_DIFF);
    else if (verb & kVerbClipSect)
        result = CombineRgn(clip, clip, region, RGN_AND);
    if (result == ERROR)
        SetAppGlobalShort(kAppGlobalClipError, 1);
    DeleteObject(region);
}

// The common frame.

bool BeginShapeFrame(int16_t verb, const LongRect* r, int16_t extraInflate, ShapeFrame* frame)
{
    DrawPort* port = CurrentPort();
    if (!port || !r || !frame)
        return false;
    frame->doc = *r;
    LongRectToRect(&frame->doc, &frame->rect);
    if (port->penWidthPixels == kFixedOne && port->penHeightPixels == kFixedOne) {
        frame->rect.right++;
        frame->rect.bottom++;
    } else {
        int16_t dx = static_cast<int16_t>((port->penWidthPixels >> 17) + extraInflate);
        int16_t dy = static_cast<int16_t>((port->penHeightPixels >> 17) + extraInflate);
        frame->rect.left = static_cast<int16_t>(frame->rect.left - dx);
        frame->rect.top = static_cast<int16_t>(frame->rect.top - dy);
        frame->rect.right = static_cast<int16_t>(frame->rect.right + dx);
        frame->rect.bottom = static_cast<int16_t>(frame->rect.bottom + dy);
    }
    if (frame->rect.right <= frame->rect.left || frame->rect.bottom <= frame->rect.top)
        verb = 0;
    frame->savedFill = port->fillPattern;
    frame->verb = SetFillForVerb(verb);
    return true;
}

void EndShapeFrame(ShapeFrame* frame)
{
    SetFillFromPattern(frame->verb, &frame->savedFill);
}

RECT GdiFigureRect(const ShapeFrame* frame, int16_t verb)
{
    RECT r = frame->rect;
    // Without a pen GDI leaves out the right and bottom edge.
    if ((verb & 3) == kVerbFill) {
        r.right++;
        r.bottom++;
    }
    return r;
}

HDC PortDC()
{
    DrawPort* port = CurrentPort();
    return port ? port->dc : 0;
}

// PortRect.

static void FramePatternedRect(ShapeFrame* frame)
{
    DrawPort* port = CurrentPort();
    HDC dc = port->dc;
    SetFillFromPattern(frame->verb, &frame->savedFill);
    PortPattern saved = port->fillPattern;
    SetFillForVerb(kVerbPaint);
    PreparePenAndFill();
    HGDIOBJ pen = SelectObject(dc, NullPortPen());
    int16_t w = static_cast<int16_t>(port->penWidthPixels >> 16);
    int16_t h = static_cast<int16_t>(port->penHeightPixels >> 16);
    const RECT& r = frame->rect;
    const RECT bands[4] = {
        {r.left, r.top, static_cast<int16_t>(r.left + w), r.bottom},
        {r.left, r.top, r.right, static_cast<int16_t>(r.top + h)},
        {static_cast<int16_t>(r.right - w), r.top, r.right, r.bottom},
        {r.left, static_cast<int16_t>(r.bottom - h), r.right, r.bottom},
    };
    for (const RECT& b : bands)
        Rectangle(dc, b.left, b.top, b.right + 1, b.bottom + 1);
    SelectObject(dc, pen);
    SetFillFromPattern(kVerbPaint, &saved);
}

static void FrameDashedRect(const LongRect* r)
{
    DrawPort* port = CurrentPort();
    struct {
        PointBlock header;
        LongPt points[6];
    } path;
    Fixed midV = r->top + ((r->bottom - r->top) >> 1);
    path.header = PointBlock{0, 6};
    path.points[0] = LongPt{midV, r->left};
    path.points[1] = LongPt{r->top, r->left};
    path.points[2] = LongPt{r->top, r->right};
    path.points[3] = LongPt{r->bottom, r->right};
    path.points[4] = LongPt{r->bottom, r->left};
    path.points[5] = path.points[0];
    uint8_t arrows = port->arrowsOn;
    port->arrowsOn = 0;
    LivePortProcs()->polygon(kVerbFrame, &path.header);
    port->arrowsOn = arrows;
}

void PortRect(int16_t verb, const LongRect* r)
{
    ShapeFrame frame;
    if (!BeginShapeFrame(verb, r, 0, &frame))
        return;
    verb = frame.verb;
    if (verb & kVerbClipBits)
        CombineShapeIntoClip(CreateRectRgnIndirect(&frame.rect), verb);
    PreparePenAndFill();
    HDC dc = PortDC();
    if (verb & 3) {
        if (!NeedsPolygonStroke(verb)) {
            RECT g = GdiFigureRect(&frame, verb);
            SelectNullPenBrushForVerb(verb, 1);
            Rectangle(dc, g.left, g.top, g.right, g.bottom);
            SelectNullPenBrushForVerb(verb, 0);
        } else {
            int16_t fill = static_cast<int16_t>(verb & ~kVerbFrame);
            if (fill & 3) {
                RECT g = GdiFigureRect(&frame, fill);
                SelectNullPenBrushForVerb(fill, 1);
                Rectangle(dc, g.left, g.top, g.right, g.bottom);
                SelectNullPenBrushForVerb(fill, 0);
            }
            if (CurrentPort()->dashOn)
                FrameDashedRect(&frame.doc);
            else
                FramePatternedRect(&frame);
        }
    }
    EndShapeFrame(&frame);
}

// PortRoundRect and PortOval: GDI draws them unless the outline needs the
// program's stroker, which then strokes their Bezier outline.

static void DrawCurvedFigure(ShapeFrame* frame, Handle segments, int16_t shape, int16_t nw, int16_t nh)
{
    HDC dc = PortDC();
    auto gdiFigure = [&](int16_t verb) {
        RECT g = GdiFigureRect(frame, verb);
        SelectNullPenBrushForVerb(verb, 1);
        if (shape == 0)
            RoundRect(dc, g.left, g.top, g.right, g.bottom, nw, nh);
        else
            Ellipse(dc, g.left, g.top, g.right, g.bottom);
        SelectNullPenBrushForVerb(verb, 0);
    };
    int16_t verb = frame->verb;
    if (!(verb & 3))
        return;
    if (!segments) {
        gdiFigure(verb);
        return;
    }
    int16_t fill = static_cast<int16_t>(verb & ~kVerbFrame);
    if (fill & 3)
        gdiFigure(fill);
    auto* block = static_cast<PointBlock*>(HLock(segments));
    if (block)
        StrokePointPath(kVerbFrame, block, 1);
}

void PortRoundRect(int16_t verb, const LongRect* r, Fixed ovalWidth, Fixed ovalHeight)
{
    ShapeFrame frame;
    if (!BeginShapeFrame(verb, r, 0, &frame))
        return;
    verb = frame.verb;
    if (GetAppGlobalShort(kAppGlobalPostScriptDisplay) != 0) {
        Fixed larger = ovalWidth > ovalHeight ? ovalWidth : ovalHeight;
        ovalWidth = ovalHeight = larger;
    }
    Fixed width = frame.doc.right - frame.doc.left, height = frame.doc.bottom - frame.doc.top;
    if (ovalWidth > width)
        ovalWidth = width;
    if (ovalHeight > height)
        ovalHeight = height;
    int16_t nw = DocLengthToWindowH(ovalWidth), nh = DocLengthToWindowV(ovalHeight);
    if (verb & kVerbClipBits) {
        const RECT& w = frame.rect;
        CombineShapeIntoClip(CreateRoundRectRgn(w.left, w.top, w.right, w.bottom, nw, nh), verb);
    }
    PreparePenAndFill();
    Handle segments = 0;
    if (NeedsPolygonStroke(verb))
        segments = ShapeToBezierSegments(&frame.doc, ovalWidth, ovalHeight, 4);
    DrawCurvedFigure(&frame, segments, 0, nw, nh);
    if (segments)
        DisposeHandle(segments);
    EndShapeFrame(&frame);
}

void PortOval(int16_t verb, const LongRect* r)
{
    ShapeFrame frame;
    if (!BeginShapeFrame(verb, r, 1, &frame))
        return;
    verb = frame.verb;
    if (verb & kVerbClipBits)
        CombineShapeIntoClip(CreateEllipticRgnIndirect(&frame.rect), verb);
    PreparePenAndFill();
    Handle segments = 0;
    if (NeedsPolygonStroke(verb))
        segments = ShapeToBezierSegments(&frame.doc, 0, 0, 5);
    DrawCurvedFigure(&frame, segments, 1, 0, 0);
    if (segments)
        DisposeHandle(segments);
    EndShapeFrame(&frame);
}

// Ends-word bit asking a line for its length label.
constexpr int16_t kArrowsWithLabel = 4;

// Lines.

POINT WindowPointOf(const LongPt* p)
{
    DWORD packed = LongPtToPoint(p);
    return POINT{static_cast<int16_t>(LOWORD(packed)), static_cast<int16_t>(HIWORD(packed))};
}

void PortLine(const LongPt* a, const LongPt* b)
{
    DrawPort* port = CurrentPort();
    if (!port || !a || !b)
        return;
    struct {
        PointBlock header;
        LongPt points[2];
    } line;
    line.header = PointBlock{0, 2};
    line.points[0] = *a;
    line.points[1] = *b;
    uint8_t arrows = port->arrowsOn;
    if (arrows) {
        // The heads are drawn first and the shaft stops short under them.
        LongPt pen = {port->penHeight, port->penWidth};
        DrawArrowLine(&line.points[0], &line.points[1], &pen, static_cast<uint16_t>(port->arrowEnds),
                      nullptr, 0);
        CurrentPort()->arrowsOn = 0;
    }
    PreparePenAndFill();
    if (NeedsPolygonStroke(kVerbFrame)) {
        StrokePointPath(kVerbFrame, &line.header, 0);
    } else {
        POINT p = WindowPointOf(&line.points[0]), q = WindowPointOf(&line.points[1]);
        LivePortProcs()->gdiLine(&p, &q);
    }
    if (arrows && (CurrentPort()->arrowEnds & kArrowsWithLabel)) {
        // The length label sits on the middle of the whole line, where the
        // line's bounds reserve its box.
        Fixed length = 0;
        SegmentLengthAndDirection(a, b, &length);
        LongPt middle;
        LineLabelAnchor(a, b, &middle);
        DrawDimensionLabel(length, &middle, nullptr);
    }
    CurrentPort()->arrowsOn = arrows;
}

void PortGdiLine(const POINT* a, const POINT* b)
{
    HDC dc = PortDC();
    if (!dc || !a || !b)
        return;
    MoveTo(dc, a->x, a->y);
    LineTo(dc, b->x, b->y);
}

void PortGdiArc(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t x1, int16_t y1,
                int16_t x2, int16_t y2)
{
    HDC dc = PortDC();
    if (dc)
        Arc(dc, left, top, right, bottom, x1, y1, x2, y2);
}
