// The path walker and the flatteners that feed it.
#include "render/path_walker.h"

#include <cstring>

#include "render/arrowheads_draw.h"
#include "render/gdi_shape_frame.h"
#include "render/gdi_shape_procs.h"
#include "render/port_procs.h"
#include "render/port_rotation.h"
#include "render/view_mapping.h"
#include "shapes/geometry/bezier.h"
#include "shapes/kinds/arrowheads.h"
#include "win/gdi.h"
#include "win/global_memory.h"

static PathWalker gSharedWalker;

PathWalker* SharedPathWalker()
{
    return &gSharedWalker;
}

Fixed AdjustFlatnessForDevice(const DrawPort* port, Fixed flatness)
{
    if (!port)
        return flatness;
    if (port->deviceKind == kPortDevicePrinter && port->portType != kPortTypePrinterGdi)
        return flatness >> 3;
    if (port->deviceKind != kPortDeviceWindow)
        return flatness / 2;
    return flatness;
}

void InitPathWalker(PathWalker* walker, int32_t count, const LongPt* pen, const ArcArrowSetting* arrows)
{
    if (!walker)
        return;
    *walker = PathWalker{};
    walker->total = count;
    walker->pointsPerPiece = 4;
    walker->drawFlag = 1;
    LongPt half = pen ? *pen : LongPt{0, 0};
    walker->penHeight = static_cast<Fixed>(static_cast<uint32_t>(DocLengthToWindowV(half.v)) << 17);
    walker->penWidth = static_cast<Fixed>(static_cast<uint32_t>(DocLengthToWindowH(half.h)) << 17);
    if (!arrows)
        return;
    walker->arrows = *arrows;
    walker->hasArrows = 1;
    Fixed larger = half.h > half.v ? half.h : half.v;
    Fixed size = ArrowSizeForPen(&arrows->arrows, larger) + (5 * kFixedOne) / 2;
    walker->arrowSize = static_cast<Fixed>(static_cast<uint32_t>(DocLengthToWindowH(size)) << 16);
    uint16_t pending = kWalkerStartPending | kWalkerEndPending;
    if (!(arrows->ends & kArrowAtStart))
        pending &= ~kWalkerStartPending;
    if (!(arrows->ends & kArrowAtEnd))
        pending &= ~kWalkerEndPending;
    walker->pendingEnds = pending;
}

// A single piece makes the whole path: both heads belong to it.
static bool IsSinglePiece(const PathWalker* w)
{
    return w->pointsPerPiece == 4 ? w->total <= 4 : w->total <= 1;
}

static void LineToWindowPoint(POINT from, POINT to)
{
    DrawPort* port = CurrentPort();
    HDC dc = port ? port->dc : 0;
    if (!dc)
        return;
    MoveTo(dc, from.x, from.y);
    LineTo(dc, to.x, to.y);
}

void PathWalkerStep(Fixed h, Fixed v, void* data)
{
    auto* record = static_cast<FlattenRecord*>(data);
    if (!record || !record->walker || !record->segment)
        return;
    auto* w = static_cast<PathWalker*>(record->walker);
    const LongPt p = {v, h};
    const LongPt s0 = record->segment[0];
    const LongPt se = record->segment[w->pointsPerPiece == 3 ? 2 : 3];
    const Fixed a = w->arrowSize;
    const Fixed d0 = PointDistance(w->previous, s0);
    const Fixed d1 = PointDistance(p, s0);
    const Fixed d2 = PointDistance(p, se);
    const uint16_t flags = static_cast<uint16_t>(w->arrows.ends);
    const bool first = w->position == 1 || IsSinglePiece(w);
    const bool last = w->position == w->total;

    Fixed trim = 0;
    if ((flags & kArrowEveryPiece) || IsSinglePiece(w)) {
        if ((flags & kArrowAtEnd) && d2 <= a) {
            trim = a;
            if ((w->workingEnds & 3) == 3) {
                // Too short for both heads apart: both go on the chord.
                DrawArrowedSegment(&s0, &se, flags, nullptr);
                w->workingEnds = 0;
                return;
            }
        } else if ((flags & kArrowAtStart) && d0 <= a) {
            trim = -a;
        }
    } else if (last && (flags & kArrowAtEnd) && d2 <= a) {
        trim = a;
    } else if (first && (flags & kArrowAtStart) && d0 <= a) {
        trim = -a;
    }

    POINT q = {static_cast<int16_t>((h + kFixedOne / 2) >> 16), static_cast<int16_t>((v + kFixedOne / 2) >> 16)};
    if (trim < 0 && (w->workingEnds & kWalkerStartPending)) {
        if (d1 > a) {
            DrawArrowedSegment(&s0, &p, static_cast<uint16_t>(flags & ~kArrowAtEnd), nullptr);
            w->workingEnds &= ~kWalkerStartPending;
        }
    } else if (trim > 0) {
        if ((w->workingEnds & kWalkerEndPending) && d1 + d2 > a) {
            LongPt from = w->previous;
            DrawArrowedSegment(&from, &se, static_cast<uint16_t>(flags & ~kArrowAtStart), nullptr);
            MovePointToward(&q, record->lastWindowPoint, a);
            w->workingEnds &= ~kWalkerEndPending;
        }
    } else if (w->drawFlag && !(w->workingEnds & kWalkerStartPending)) {
        LineToWindowPoint(record->lastWindowPoint, q);
    }
    w->previous = p;
    record->lastWindowPoint = q;
}

void CopyPointsToWindow(const LongPt* source, LongPt* destination, int16_t count)
{
    if (!source || !destination || count <= 0)
        return;
    const DrawPort* port = CurrentPort();
    for (int16_t i = 0; i < count; ++i) {
        LongPt p = source[i];
        if (port && port->rotationOn)
            RotatePoint(&p);
        DWORD packed = LongPtToPoint(&p);
        // The window coordinates are signed 16-bit values.
        destination[i].v = static_cast<Fixed>(static_cast<int16_t>(HIWORD(packed))) * kFixedOne;
        destination[i].h = static_cast<Fixed>(static_cast<int16_t>(LOWORD(packed))) * kFixedOne;
    }
}

void LineToRoundedPoint(Fixed h, Fixed v, void* data)
{
    auto* last = static_cast<POINT*>(data);
    if (!last)
        return;
    POINT q = {RoundFixedHalfUp(h), RoundFixedHalfUp(v)};
    if (q.x == last->x && q.y == last->y)
        return;
    *last = q;
    DrawPort* port = CurrentPort();
    if (port && port->dc)
        LineTo(port->dc, q.x, q.y);
}

// Marks the piece starting at point i of count as the walker's current one.
static void BeginWalkerPiece(PathWalker* walker, int32_t index, int32_t count)
{
    walker->workingEnds = walker->pendingEnds;
    walker->position = index + 4 > count ? count : index;
}

static void EndWalkerPiece(PathWalker* walker)
{
    if (!(walker->arrows.ends & kArrowEveryPiece))
        walker->pendingEnds &= ~kWalkerStartPending;
}

void FlattenBezierPoints(const PointBlock* block, const LongPt* pen, int16_t xorDrawing,
                         const ArcArrowSetting* arrows)
{
    if (!block)
        return;
    const int32_t count = BlockCount(block);
    const LongPt* points = BlockPoints(block);
    PathWalker walker;
    if (arrows)
        InitPathWalker(&walker, count, pen, arrows);
    // Whole segments only: a short tail is never read past the block.
    for (int32_t i = 1; i + 3 <= count; i += 4) {
        LongPt segment[4];
        memcpy(segment, points + i, sizeof segment);
        if (!arrows) {
            FlattenToPointBuffer(segment, const_cast<LongPt*>(pen), xorDrawing, nullptr);
            continue;
        }
        BeginWalkerPiece(&walker, i, count);
        FlattenToPointBuffer(segment, const_cast<LongPt*>(pen), xorDrawing, &walker);
        EndWalkerPiece(&walker);
    }
}

uint8_t FlattenToPointBuffer(LongPt* segment, void* halfPen, int16_t xorDrawing, PathWalker* walker)
{
    (void)halfPen;  // the flatness does not depend on the pen
    DrawPort* port = CurrentPort();
    if (!port || !segment)
        return 0;
    PortProcTable* procs = LivePortProcs();
    FlattenRecord record = {};
    record.xorDrawing = xorDrawing;
    record.walker = walker;
    const PointBuffer& buffer = CurrentPointBuffer();
    const bool longBuffer = buffer.handle && buffer.mode == kPointBufferLong;
    Fixed flatness = port->baseFactorH;
    if (longBuffer) {
        memcpy(record.working, segment, sizeof record.working);
        flatness = FixDiv(flatness, port->viewScaleH);
        if (flatness < kFixedOne / 4)
            flatness = kFixedOne / 4;
    } else {
        CopyPointsToWindow(segment, record.working, 4);
    }
    record.segment = record.working;
    record.start = segment[0];
    DWORD start = LongPtToPoint(&segment[0]);
    record.lastWindowPoint = POINT{static_cast<int16_t>(LOWORD(start)), static_cast<int16_t>(HIWORD(start))};
    LongPt moveTo = segment[0];
    procs->moveTo(&moveTo);
    port = CurrentPort();

    uint8_t dashOn = port->dashOn, arrowsOn = port->arrowsOn;
    if (walker) {
        port->dashOn = 0;
        port->arrowsOn = 0;
    }
    if (xorDrawing)
        procs->setPenMode(10);
    flatness = AdjustFlatnessForDevice(CurrentPort(), flatness);
    record.flatness = flatness;

    if (buffer.handle) {
        SubdivideBezier(record.working, flatness, AppendBufferPoint, &record);
    } else if (walker && walker->hasArrows) {
        SubdivideBezier(record.working, flatness, PathWalkerStep, &record);
    } else {
        BeginPointBuffer(kPointBufferShort);
        SubdivideBezier(record.working, flatness, AppendBufferPoint, &record);
        Handle points = 0;
        int32_t n = EndPointBuffer(&points);
        auto* p = points ? static_cast<POINT*>(HLock(points)) : nullptr;
        if (p && n > 0)
            LivePortProcs()->polygonPoints(kVerbFrame, p, static_cast<int16_t>(n > 0x7FFF ? 0x7FFF : n));
        DisposeHandle(points);
    }
    if (walker) {
        port = CurrentPort();
        port->dashOn = dashOn;
        port->arrowsOn = arrowsOn;
    }
    return 1;
}

void StrokeQuadraticPiece(const LongPt* piece, const LongPt* pen, int16_t xorDrawing, PathWalker* walker)
{
    (void)pen;
    DrawPort* port = CurrentPort();
    if (!port || !piece)
        return;
    FlattenRecord record = {};
    record.xorDrawing = xorDrawing;
    record.walker = walker;
    CopyPointsToWindow(piece, record.working, 3);
    record.segment = record.working;
    record.start = piece[0];
    record.lastWindowPoint = POINT{RoundFixedHalfUp(record.working[0].h), RoundFixedHalfUp(record.working[0].v)};
    LongPt moveTo = piece[0];
    LivePortProcs()->moveTo(&moveTo);
    if (xorDrawing)
        LivePortProcs()->setPenMode(10);
    port = CurrentPort();
    Fixed flatness = AdjustFlatnessForDevice(port, port->baseFactorH);
    record.flatness = flatness;

    if (CurrentPointBuffer().handle) {
        SubdivideQuadratic(record.working, flatness, AppendBufferPoint, &record);
        return;
    }
    if (walker && walker->hasArrows) {
        walker->workingEnds = walker->pendingEnds;
        SubdivideQuadratic(record.working, flatness, PathWalkerStep, &record);
        if (walker->position < walker->total)
            ++walker->position;
        EndWalkerPiece(walker);
        return;
    }
    POINT last = record.lastWindowPoint;
    SubdivideQuadratic(record.working, flatness, LineToRoundedPoint, &last);
}

namespace {
struct SmoothedWalk {
    const LongPt* pen;
    int16_t xorDrawing;
    PathWalker* walker;
};
}  // namespace

static void StrokeSmoothedPiece(const LongPt* start, const LongPt* control, const LongPt* end, void* data)
{
    auto* walk = static_cast<SmoothedWalk*>(data);
    LongPt piece[3] = {*start, *control, *end};
    StrokeQuadraticPiece(piece, walk->pen, walk->xorDrawing, walk->walker);
}

void WalkSmoothedPolygonPath(const PointBlock* block, const LongPt* pen, int16_t xorDrawing,
                             const ArcArrowSetting* arrows)
{
    if (!block)
        return;
    PathWalker walker;
    SmoothedWalk walk = {pen, xorDrawing, nullptr};
    if (arrows) {
        const int32_t count = BlockCount(block);
        InitPathWalker(&walker, count, pen, arrows);
        walker.position = 1;
        walker.total = IsPathClosed(block) ? count - 1 : count - 2;
        walker.pointsPerPiece = 3;
        walk.walker = &walker;
    }
    ForEachSmoothedPolygonCurve(block, StrokeSmoothedPiece, &walk);
}
