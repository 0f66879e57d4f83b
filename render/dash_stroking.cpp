// The dash iterator and the strokers that use it. Lengths are document points;
// a piece is handed to the port's line slot (thin pens) or filled as a band
// through its polygon slot (pens over 2.5 window pixels).
#include "render/dash_stroking.h"

#include <cstring>

#include "basalt/dcluster.h"
#include "core/app_globals.h"
#include "core/basalt_services.h"
#include "core/cordic.h"
#include "core/fract.h"
#include "render/arrowheads_draw.h"
#include "render/draw_port.h"
#include "render/gdi_shape_frame.h"
#include "render/gdi_shape_procs.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "shapes/geometry/bezier.h"
#include "shapes/geometry/shapes_to_curves.h"
#include "shapes/kinds/arrowheads.h"

namespace {

constexpr Fixed kDashStretch = 68157;           // 1.04
constexpr Fixed kThickDashPixels = 0x28000;     // 2.5 window pixels
constexpr Fixed kShortestPeriod = kFixedOne / 4;

DCluster* gArrowSegments;  // open between BeginArrowSegments and EndArrowSegments

// The record may lie unaligned inside a port: its fields are read by copy.
int16_t RecordCount(const DashRecord* r)
{
    uint16_t n;
    std::memcpy(&n, reinterpret_cast<const uint8_t*>(r) + offsetof(DashRecord, lengths) - 2, sizeof n);
    int16_t count = static_cast<int16_t>(n);
    if (count < 0)
        return 0;
    return count > kMaxDashLengths ? kMaxDashLengths : count;
}

Fixed RecordLength(const DashRecord* r, int16_t i)
{
    Fixed length;
    std::memcpy(&length, reinterpret_cast<const uint8_t*>(r) + offsetof(DashRecord, lengths) + 4 * i,
                sizeof length);
    return length > 0 ? length : 0;
}

// Counts the iterator walks by: 0 when the pattern is taken as solid.
int16_t EffectiveCount(const DashState* d)
{
    if (!d->record)
        return 0;
    int16_t n = RecordCount(d->record);
    int64_t period = 0;
    for (int16_t i = 0; i < n; ++i)
        period += RecordLength(d->record, i);
    // A pattern that hardly advances would take millions of steps per
    // segment; it is drawn solid.
    return period < kShortestPeriod ? 0 : n;
}

void SelectDashElement(DashState* d, uint16_t i)
{
    d->index = i;
    d->thickDrawn = 0;
    Fixed length = EffectiveCount(d) > 0 ? RecordLength(d->record, static_cast<int16_t>(i)) : 0;
    if (GetAppGlobalShort(kAppGlobalDashStretch) != 0)
        length = FixMul(length, kDashStretch);
    d->elementLength = length;
}

void NextDashElement(DashState* d)
{
    d->consumed = 0;
    int16_t n = EffectiveCount(d);
    uint16_t next = static_cast<uint16_t>(d->index + 1);
    SelectDashElement(d, n > 0 && next < n ? next : 0);
}

Fixed ConsumeDash(Fixed distance, DashState* d)
{
    if (EffectiveCount(d) == 0 || d->consumed + static_cast<int64_t>(distance) < d->elementLength) {
        d->consumed += distance;
        return distance;
    }
    Fixed part = d->elementLength - d->consumed;
    d->consumed = d->elementLength;
    return part;
}

LongPt PointAlong(LongPt p, Fixed distance, Fixed angle)
{
    return LongPt{p.v + FracMul(distance, FracSin(angle)), p.h + FracMul(distance, FracCos(angle))};
}

Fixed SegmentAngle(LongPt a, LongPt b)
{
    return FixATan2(b.h - a.h, b.v - a.v);
}

void FillQuad(const LongPt (&points)[4])
{
    struct {
        PointBlock header;
        LongPt points[4];
    } quad;
    quad.header = PointBlock{0, 4};
    for (int i = 0; i < 4; ++i)
        quad.points[i] = points[i];
    LivePortProcs()->polygon(kVerbPaint, &quad.header);
}

void DrawThickDashPiece(LongPt p, Fixed length, Fixed angle, DashState* d)
{
    Fixed height = CurrentPort()->penHeight, half = height / 2;
    LongPt band[4] = {
        {p.v - half, p.h},
        {p.v - half, p.h + length},
        {p.v - half + height, p.h + length},
        {p.v - half + height, p.h},
    };
    RotatePointsFixed(band, 4, &p, -angle, kFixedOne);
    FillQuad(band);
    // A piece continuing the same element after a corner: fill the wedge
    // between the two bands so the corner has no notch.
    if (d->thickDrawn) {
        const LongPt joint[4] = {d->farCorners[0], d->farCorners[1], band[3], band[0]};
        FillQuad(joint);
    }
    d->farCorners[0] = band[1];
    d->farCorners[1] = band[2];
    d->thickDrawn = 1;
}

void WalkTo(const LongPt* to, DashState* d, bool thinOnly)
{
    DrawPort* port = CurrentPort();
    if (!port || !to || !d)
        return;
    uint8_t dashOn = port->dashOn;
    port->dashOn = 0;
    Fixed remaining = PointDistance(d->current, *to);
    Fixed angle = SegmentAngle(d->current, *to);
    // A pattern of no elements hands each segment whole to slot 34, which
    // strokes patterned and uneven pens itself.
    bool thick = !thinOnly && EffectiveCount(d) > 0 && FixMul(d->penSize, port->viewScaleH) > kThickDashPixels;
    for (;;) {
        Fixed step = ConsumeDash(remaining, d);
        LongPt next = PointAlong(d->current, step, angle);
        if (remaining - step <= 0)
            next = *to;
        if ((d->index & 1) == 0) {
            if (thick) {
                DrawThickDashPiece(d->current, step, angle, d);
            } else if (step > 0) {
                LongPt from = d->current;
                LivePortProcs()->line(&from, &next);
            }
        }
        d->current = next;
        remaining -= step;
        if (remaining <= 0)
            break;
        NextDashElement(d);
    }
    CurrentPort()->dashOn = dashOn;
}

void StartStroke(DashState* d, const LongPt* start)
{
    DrawPort* port = CurrentPort();
    InitDashIterator(d, &port->dash, LargerPenDimension(), start);
    AdvanceDash(port->dashPhase, d);
}

// The path's points after the header, and a count the handle can hold.
bool PathPoints(const PointBlock* path, const LongPt** points, int32_t* count)
{
    if (!path || !CurrentPort())
        return false;
    int32_t n = static_cast<int32_t>(path->count);
    if (n < 1)
        return false;
    *points = BlockPoints(path) + 1;
    *count = n;
    return true;
}

}  // namespace

void InitDashIterator(DashState* d, const DashRecord* record, Fixed penSize, const LongPt* start)
{
    if (!d)
        return;
    *d = DashState{};
    d->record = record;
    d->penSize = penSize;
    if (start)
        d->current = *start;
    SelectDashElement(d, 0);
    d->consumed = 0;
}

void AdvanceDash(Fixed distance, DashState* d)
{
    if (!d || distance <= 0)
        return;
    for (;;) {
        distance -= ConsumeDash(distance, d);
        if (distance <= 0)
            break;
        NextDashElement(d);
    }
}

void StrokeDashedLineTo(const LongPt* to, DashState* d)
{
    WalkTo(to, d, true);
}

void DashSegment(const LongPt* to, DashState* d)
{
    WalkTo(to, d, false);
}

void DashMoveTo(const LongPt* to, DashState* d)
{
    DrawPort* port = CurrentPort();
    if (!port || !to || !d)
        return;
    Fixed remaining = PointDistance(d->current, *to);
    Fixed angle = SegmentAngle(d->current, *to);
    Fixed half = d->penSize / 2;
    for (;;) {
        Fixed step = ConsumeDash(remaining, d);
        LongPt next = remaining - step <= 0 ? *to : PointAlong(d->current, step, angle);
        LongPt pen = {next.v - half, next.h - half};
        LivePortProcs()->moveTo(&pen);
        d->current = next;
        remaining -= step;
        if (remaining <= 0)
            break;
        NextDashElement(d);
    }
}

void StrokePolylineDashes(const PointBlock* path)
{
    const LongPt* points;
    int32_t count;
    if (!PathPoints(path, &points, &count))
        return;
    DashState d;
    StartStroke(&d, &points[0]);
    for (int32_t k = 1; k < count; ++k) {
        LongPt to = points[k];
        DashSegment(&to, &d);
    }
}

int16_t ClipSegmentForArrows(LongPt* a, LongPt* b, uint16_t ends, int32_t index, int32_t count,
                             int16_t keep, int16_t drawShaft)
{
    DrawPort* port = CurrentPort();
    if (!port || !a || !b)
        return 0;
    uint16_t heads;
    if ((ends & 8) || count == 2)
        heads = ends;
    else if (index == count && (ends & kArrowAtEnd))
        heads = kArrowAtEnd;
    else if (index == 2 && (ends & kArrowAtStart))
        heads = kArrowAtStart;
    else
        return 0;
    LongPt pen = {port->penHeight, port->penWidth};
    LongPt p = *a, q = *b;
    DrawArrowLine(&p, &q, &pen, heads, nullptr, drawShaft);
    if (!keep) {
        *a = p;
        *b = q;
    }
    return 1;
}

void StrokePolylineArrowsDashes(const PointBlock* path)
{
    const LongPt* points;
    int32_t count;
    if (!PathPoints(path, &points, &count))
        return;
    DrawPort* port = CurrentPort();
    uint8_t arrowsOn = port->arrowsOn, dashOn = port->dashOn;
    uint16_t ends = static_cast<uint16_t>(port->arrowEnds);
    port->arrowsOn = 0;
    port->dashOn = 0;
    DashState d;
    StartStroke(&d, &points[0]);
    BeginArrowSegments();
    for (int32_t k = 2; k <= count; ++k) {
        LongPt start = points[k - 2], end = points[k - 1];
        ClipSegmentForArrows(&start, &end, ends, k, count, 0, 0);
        // The walk runs on under the heads, so the phase is kept.
        DashMoveTo(&start, &d);
        DashSegment(&end, &d);
        LongPt corner = points[k - 1];
        DashMoveTo(&corner, &d);
    }
    EndArrowSegments();
    port = CurrentPort();
    port->arrowsOn = arrowsOn;
    port->dashOn = dashOn;
}

// Bezier paths.

namespace {

struct PieceWalk {
    DashState* dash;
};

void DashToFlatPoint(Fixed h, Fixed v, void* data)
{
    auto* walk = static_cast<PieceWalk*>(data);
    LongPt p = {v, h};
    DashSegment(&p, walk->dash);
}

// One window pixel on the screen, an eighth for PostScript output, half on
// other printers; in document units, with a floor that keeps deep zooms from
// cutting a curve into ever more pieces.
Fixed PieceFlatness(const DrawPort* port)
{
    Fixed f = port->baseFactorH;
    if (port->deviceKind == kPortDevicePrinter && port->portType != kPortTypePrinterGdi)
        f /= 8;
    else if (port->deviceKind != kPortDeviceWindow)
        f /= 2;
    f = port->viewScaleH > 0 ? FixDiv(f, port->viewScaleH) : f;
    return f < kFixedOne / 64 ? kFixedOne / 64 : f;
}

// The piece is flattened in document units rather than in rounded window
// pixels: the same tolerance, without the half-pixel drift of rounding.
void StrokeBezierPiece(const LongPt* points, DashState* d)
{
    PieceWalk walk = {d};
    SubdivideBezier(points, PieceFlatness(CurrentPort()), DashToFlatPoint, &walk);
}

}  // namespace

void StrokeBezierArrowsDashes(const PointBlock* path)
{
    const LongPt* points;
    int32_t count;
    if (!PathPoints(path, &points, &count))
        return;
    DrawPort* port = CurrentPort();
    uint8_t arrowsOn = port->arrowsOn, dashOn = port->dashOn;
    port->arrowsOn = 0;
    port->dashOn = 0;
    DashState d;
    StartStroke(&d, &points[0]);
    // Whole pieces only: a count that is not 4k leaves its last points out.
    for (int32_t i = 0; i + 4 <= count; i += 4)
        StrokeBezierPiece(points + i, &d);
    port = CurrentPort();
    port->arrowsOn = arrowsOn;
    port->dashOn = dashOn;
}

// The arrow segment list.

void NewArrowSegmentList()
{
    if (gArrowSegments)
        ClusterDispose(gArrowSegments);
    gArrowSegments = NewCluster(static_cast<int16_t>(sizeof(ArrowSegmentEntry)), 1);
}

int16_t BeginArrowSegments()
{
    DrawPort* port = CurrentPort();
    if (!port || !(port->arrows.style & kArrowHollow))
        return 0;
    NewArrowSegmentList();
    return 1;
}

int16_t ArrowSegmentsOpen()
{
    return gArrowSegments ? 1 : 0;
}

int16_t AppendArrowSegment(const LongPt* from, const LongPt* tip, const LongRect* bounds)
{
    if (!gArrowSegments || !from || !tip)
        return 0;
    ArrowSegmentEntry entry = {};
    entry.from = *from;
    entry.tip = *tip;
    if (bounds)
        entry.bounds = *bounds;
    int32_t before = gArrowSegments->GetNumItems();
    gArrowSegments->Add(reinterpret_cast<signed char*>(&entry));
    if (gArrowSegments->GetNumItems() > before)
        return 1;
    ClusterDispose(gArrowSegments);
    gArrowSegments = nullptr;
    return 0;
}

void FlushArrowSegments()
{
    DCluster* list = gArrowSegments;
    gArrowSegments = nullptr;
    if (list) {
        int32_t n = list->GetNumItems();
        for (int32_t i = 1; i <= n; ++i) {
            ArrowSegmentEntry entry;
            if (list->GetObject(i, reinterpret_cast<signed char*>(&entry)) != 0)
                continue;
            LivePortProcs()->drawArrowhead(&entry.from, &entry.tip, &entry.bounds);
        }
        ClusterDispose(list);
    }
    SetAppGlobalShort(kAppGlobalArrowFlush, 0);
}

void EndArrowSegments()
{
    FlushArrowSegments();
}
