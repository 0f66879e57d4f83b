// Polygons, smoothed polygons and Bezier paths: document points turned into
// window point lists for GDI, and the program's own stroker for outlines GDI
// cannot draw (patterned or uneven pens), which paints each segment as a band.
#include <cstring>
#include <initializer_list>

#include "core/cordic.h"
#include "render/dash_stroking.h"
#include "render/draw_port.h"
#include "render/gdi_shape_frame.h"
#include "render/gdi_shape_procs.h"
#include "render/path_walker.h"
#include "render/port_procs.h"
#include "render/state_procs.h"
#include "render/port_rotation.h"
#include "render/view_mapping.h"
#include "shapes/geometry/area_length.h"
#include "shapes/geometry/bezier.h"
#include "shapes/geometry/shapes_to_curves.h"
#include "win/gdi.h"
#include "win/global_memory.h"

// Window point lists.

int32_t ConvertPathToWindowPoints(Handle* out, const LongPt* points, int32_t count, Fixed dh, Fixed dv)
{
    if (!out)
        return 0;
    *out = 0;
    DrawPort* port = CurrentPort();
    if (!port || !points || count <= 0 || count > 0x7FFFFFFF / 4)
        return 0;
    Handle handle = NewHandle(count * static_cast<int32_t>(sizeof(POINT)), GMEM_MOVEABLE);
    auto* window = handle ? static_cast<POINT*>(HLock(handle)) : nullptr;
    if (!window) {
        DisposeHandle(handle);
        return 0;
    }
    for (int32_t i = 0; i < count; ++i) {
        LongPt p = {points[i].v - dv, points[i].h - dh};
        if (port->rotationOn)
            RotatePoint(&p);
        window[i] = WindowPointOf(&p);
    }
    *out = handle;
    return count;
}

int32_t FlattenBezierPathToWindow(Handle* out, const LongPt* points, int32_t count)
{
    if (!out)
        return 0;
    *out = 0;
    if (!points || count <= 0)
        return 0;
    BeginPointBuffer(kPointBufferShort);
    DrawPort* port = CurrentPort();
    LongPt half = {port ? port->penHeightPixels / 2 : 0, port ? port->penWidthPixels / 2 : 0};
    // Only whole segments: a count that is not a multiple of four leaves its
    // last points out rather than reading past the block.
    for (int32_t i = 0; i + 4 <= count; i += 4) {
        LongPt segment[4];
        memcpy(segment, points + i, sizeof segment);
        FlattenToPointBuffer(segment, &half, 0, nullptr);
    }
    return EndPointBuffer(out);
}

// The cross that stands for a path with fewer than two points.
static void DrawPointCross(const LongPt* p)
{
    HDC dc = PortDC();
    if (!dc || !p)
        return;
    LongPt q = *p;
    if (CurrentPort()->rotationOn)
        RotatePoint(&q);
    POINT w = WindowPointOf(&q);
    MoveTo(dc, w.x - 5, w.y - 5);
    LineTo(dc, w.x + 6, w.y + 6);
    MoveTo(dc, w.x + 5, w.y - 5);
    LineTo(dc, w.x - 6, w.y + 6);
}

static void DrawWindowPoints(int16_t verb, Handle points, int32_t n)
{
    auto* p = points ? static_cast<POINT*>(HLock(points)) : nullptr;
    if (p && n > 0)
        LivePortProcs()->polygonPoints(verb, p, static_cast<int16_t>(n > 0x7FFF ? 0x7FFF : n));
}

void PortPolygonPoints(int16_t verb, const POINT* points, int16_t count)
{
    DrawPort* port = CurrentPort();
    if (!port || !points || count <= 0)
        return;
    if (verb & kVerbClipBits)
        CombineShapeIntoClip(CreatePolygonRgn(points, count, ALTERNATE), verb);
    if (!(verb & 3))
        return;
    HDC dc = port->dc;
    if (port->fillRule == 0)
        SetPolyFillMode(dc, ALTERNATE);
    else if (port->fillRule == 1)
        SetPolyFillMode(dc, WINDING);
    bool closed = points[0].x == points[count - 1].x && points[0].y == points[count - 1].y;
    if ((verb & 3) == 3 && closed) {
        Polygon(dc, points, count);
        return;
    }
    if (verb & kVerbFill) {
        HGDIOBJ pen = SelectObject(dc, NullPortPen());
        Polygon(dc, points, count);
        SelectObject(dc, port->deviceKind == kPortDeviceMetafile ? port->penPattern.gdiObject : pen);
    }
    if (verb & kVerbFrame)
        Polyline(dc, points, count);
}

void PortPolygon(int16_t verb, const PointBlock* block)
{
    DrawPort* port = CurrentPort();
    if (!port || !block)
        return;
    PortPattern saved = port->fillPattern;
    verb = SetFillForVerb(verb);
    PreparePenAndFill();
    if (NeedsPolygonStroke(verb)) {
        StrokePointPath(verb, block, 0);
    } else {
        int32_t count = BlockCount(block);
        const LongPt* points = BlockPoints(block) + 1;
        Handle window = 0;
        int32_t n = ConvertPathToWindowPoints(&window, points, count, 0, 0);
        if (n < 2) {
            if (count >= 1)
                DrawPointCross(points);
        } else if (port->arrowsOn && (verb & kVerbFrame)) {
            // The outline goes segment by segment so its ends carry the heads.
            BeginArrowSegments();
            DrawWindowPoints(static_cast<int16_t>(verb & ~kVerbFrame), window, n);
            for (int32_t k = 1; k < count; ++k)
                LivePortProcs()->arrowSegment(points + k - 1, k + 1, count);
            EndArrowSegments();
        } else {
            DrawWindowPoints(verb, window, n);
        }
        DisposeHandle(window);
    }
    SetFillFromPattern(verb, &saved);
}

void PortArrowSegment(const LongPt* pair, int32_t index, int32_t count)
{
    DrawPort* port = CurrentPort();
    if (!port || !pair)
        return;
    LongPt a = pair[0], b = pair[1];
    if (port->arrowsOn
        && ClipSegmentForArrows(&a, &b, static_cast<uint16_t>(port->arrowEnds), index, count,
                                port->dashOn == 0 ? 1 : 0, 1))
        return;
    port = CurrentPort();
    uint8_t arrows = port->arrowsOn;
    port->arrowsOn = 0;
    LivePortProcs()->line(&a, &b);
    CurrentPort()->arrowsOn = arrows;
}

// Smoothed polygons: the quadratic pieces through the midpoints of the edges,
// flattened in window pixels.

// The half pen sizes in window pixels the flatteners are handed.
static LongPt PenHalfSizePair(const DrawPort* port)
{
    return LongPt{port->penHeightPixels / 2, port->penWidthPixels / 2};
}

static int32_t SmoothedPolygonToWindow(const PointBlock* block, Handle* out)
{
    BeginPointBuffer(kPointBufferShort);
    LongPt half = PenHalfSizePair(CurrentPort());
    WalkSmoothedPolygonPath(block, &half, 0, nullptr);
    return EndPointBuffer(out);
}

void PortSmoothPolygon(int16_t verb, const PointBlock* block)
{
    DrawPort* port = CurrentPort();
    if (!port || !block)
        return;
    PreparePenAndFill();
    PortPattern saved = port->fillPattern;
    verb = SetFillForVerb(verb);
    if (NeedsPolygonStroke(verb)) {
        int32_t count = BlockCount(block);
        Handle copy = count >= 0 && count < 0x0FFFFFFF ? NewHandle((count + 1) * 8, GMEM_MOVEABLE) : 0;
        if (copy) {
            memcpy(HLock(copy), block, PointBlockSize(count));
            if (SmoothedPolygonToBezier(&copy)) {
                auto* curves = static_cast<PointBlock*>(HLock(copy));
                if (curves)
                    StrokePointPath(verb, curves, 1);
            }
            DisposeHandle(copy);
        }
    } else {
        const bool arrows = port->arrowsOn != 0;
        Handle window = 0;
        int32_t n = SmoothedPolygonToWindow(block, &window);
        DrawWindowPoints(static_cast<int16_t>(arrows ? verb & ~kVerbFrame : verb), window, n);
        DisposeHandle(window);
        port = CurrentPort();
        if (arrows && (verb & kVerbFrame)) {
            // The walker strokes the outline itself, with its heads.
            ArcArrowSetting setting = {port->arrows, port->arrowEnds};
            LongPt half = PenHalfSizePair(port);
            WalkSmoothedPolygonPath(block, &half, 0, &setting);
        }
    }
    SetFillFromPattern(verb, &saved);
}

void PortBezierPath(int16_t verb, const PointBlock* block)
{
    DrawPort* port = CurrentPort();
    if (!port || !block)
        return;
    PortPattern saved = port->fillPattern;
    verb = SetFillForVerb(verb);
    PreparePenAndFill();
    int32_t count = BlockCount(block);
    const LongPt* points = BlockPoints(block) + 1;
    if (NeedsPolygonStroke(verb)) {
        StrokePointPath(verb, block, 1);
    } else {
        Handle window = 0;
        int32_t n = count > 2 ? FlattenBezierPathToWindow(&window, points, count) : 0;
        if (window) {
            port = CurrentPort();
            const bool walk = (verb & kVerbFrame) && port->arrowsOn;
            if (walk) {
                ArcArrowSetting setting = {port->arrows, port->arrowEnds};
                LongPt half = PenHalfSizePair(port);
                InitPathWalker(SharedPathWalker(), count, &half, &setting);
            }
            DrawWindowPoints(static_cast<int16_t>(walk ? verb & ~kVerbFrame : verb), window, n);
            // The outline goes segment by segment through slot 43, which walks it.
            for (int32_t i = 1; walk && i + 3 <= count; i += 4)
                LivePortProcs()->bezierSegment(points + i - 1, i, count);
        } else if (count >= 1) {
            DrawPointCross(points);
        }
        DisposeHandle(window);
    }
    SetFillFromPattern(verb, &saved);
}

void PortBezierSegment(const LongPt* points, int32_t index, int32_t count)
{
    DrawPort* port = CurrentPort();
    if (!port || !points)
        return;
    PreparePenAndFill();
    port = CurrentPort();
    LongPt half = PenHalfSizePair(port);
    LongPt segment[4];
    memcpy(segment, points, sizeof segment);
    const int16_t xorDrawing = port->penMode == 10 ? 1 : 0;
    if (!port->arrowsOn) {
        FlattenToPointBuffer(segment, &half, xorDrawing, nullptr);
        return;
    }
    PathWalker* walker = SharedPathWalker();
    walker->workingEnds = walker->pendingEnds;
    walker->position = index + 4 > count ? count : index;
    FlattenToPointBuffer(segment, &half, xorDrawing, walker);
    if (!(CurrentPort()->arrowEnds & kArrowEveryPiece))
        walker->pendingEnds &= ~kWalkerStartPending;
}

// The program's stroker.

// Round caps of the program-stroked band: filled ovals at the ends, one pixel
// inside the pen's half size.
static void DrawRoundCaps(const LongPt* a, const LongPt* b)
{
    DrawPort* port = CurrentPort();
    Fixed width = port->penWidth, height = port->penHeight;
    Fixed rh = width / 2 - WindowLengthToDocH(1);
    Fixed rv = height / 2 - WindowLengthToDocV(1);
    PortProcTable* procs = LivePortProcs();
    procs->setPenSize(0, 0);
    for (const LongPt* p : {a, b}) {
        LongRect oval = {p->v - rv, p->h - rh, p->v + rv, p->h + rh};
        procs->oval(kVerbFill, &oval);
    }
    procs->setPenSize(width, height);
}

void StrokePointPath(int16_t verb, const PointBlock* block, int16_t mode)
{
    DrawPort* port = CurrentPort();
    if (!port || !block)
        return;
    int32_t count = BlockCount(block);
    const LongPt* points = BlockPoints(block) + 1;
    if (verb & ~kVerbFrame) {
        Handle window = 0;
        int32_t n = mode == 0 ? ConvertPathToWindowPoints(&window, points, count, 0, 0)
                              : FlattenBezierPathToWindow(&window, points, count);
        DrawWindowPoints(static_cast<int16_t>(verb & ~kVerbFrame), window, n);
        DisposeHandle(window);
        port = CurrentPort();
    }
    if (!(verb & kVerbFrame) || count < 1)
        return;
    PortProcTable* procs = LivePortProcs();
    PortPattern savedFill = port->fillPattern;
    DashRecord savedDash = port->dash;
    uint8_t savedDashOn = port->dashOn;
    auto savedLine = procs->line;
    bool thick = IsPatternedOrUnevenPen(port) && !port->dashOn;
    if (thick) {
        procs->line = StrokeThickLineSegment;
        port->dash.count = 0;
        port->dashOn = 1;
        PortPattern pen = port->penPattern;
        SetFillPatternState(&pen);
    }
    if (mode == 0) {
        if (port->arrowsOn)
            StrokePolylineArrowsDashes(block);
        else
            StrokePolylineDashes(block);
    } else {
        bool arrows = port->arrowsOn != 0;
        if (arrows)
            BeginArrowSegments();
        StrokeBezierArrowsDashes(block);
        if (arrows)
            EndArrowSegments();
    }
    port = CurrentPort();
    if (thick && !port->arrowsOn && port->lineCap == 1 && port->penWidthPixels > kFixedOne) {
        LongPt first = points[0], last = points[count - 1];
        DrawRoundCaps(&first, &last);
    }
    if (thick)
        SetFillPatternState(&savedFill);
    port = CurrentPort();
    port->dash = savedDash;
    port->dashOn = savedDashOn;
    procs->line = savedLine;
}

void StrokeThickLineSegment(const LongPt* a, const LongPt* b)
{
    DrawPort* port = CurrentPort();
    if (!port || !a || !b)
        return;
    Fixed hh = port->penHeight / 2;
    Fixed len = PointDistance(*a, *b);
    struct {
        PointBlock header;
        LongPt points[4];
    } band;
    band.header = PointBlock{0, 4};
    band.points[0] = LongPt{a->v - hh, a->h};
    band.points[1] = LongPt{a->v - hh, a->h + len};
    band.points[2] = LongPt{a->v - hh + port->penHeight, a->h + len};
    band.points[3] = LongPt{a->v - hh + port->penHeight, a->h};
    // The band lies along +h; turn it onto the segment (v grows downward).
    Fixed angle = FixATan2(b->h - a->h, b->v - a->v);
    RotatePointsFixed(band.points, 4, a, -angle, kFixedOne);
    LivePortProcs()->polygon(kVerbFill, &band.header);
    port = CurrentPort();
    if (port->lineCap == 1 && port->penWidthPixels > kFixedOne)
        DrawRoundCaps(a, b);
}
