// Lines, polygons, smoothed polygons and Bezier paths in PostScript, with
// their arrowheads and the length label of a dimension line.
#include <cstring>

#include "core/memory.h"
#include "print/ps_port.h"
#include "print/ps_trim_bezier.h"
#include "print/ps_writer.h"
#include "render/arrowheads_draw.h"
#include "render/dash_stroking.h"
#include "render/gdi_shape_procs.h"
#include "render/path_walker.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "shapes/geometry/area_length.h"
#include "shapes/kinds/arrowheads.h"
#include "shapes/kinds/dimension_labels.h"
#include "win/global_memory.h"

namespace {

constexpr int16_t kArrowsWithLabel = 4;
constexpr int16_t kTextAlignCentred = 1;

LongPt Mapped(const LongPt& p)
{
    LongPt out;
    LongPtToFixedPoint(&out, &p);
    return out;
}

void WriteMoveToMapped(const LongPt& p)
{
    LongPt w = Mapped(p);
    PSWriteMoveTo(w.h, w.v);
}

void WriteSegmentMapped(const LongPt& p)
{
    LongPt w = Mapped(p);
    PSWriteLineSegment(w.h, w.v);
}

void WriteNumPoints(int32_t count)
{
    PSWriteCommentStart("NumPoints: ", 11);
    PSWriteLong(count);
    PSNewLine();
}

// The half pen sizes in window pixels the flatteners and walkers take.
LongPt HalfPen(const DrawPort* port)
{
    // The vertical half comes first because LongPt is laid out as v, then h. A pen 3 pixels high
    // and 4 wide gives {1, 2}: integer division drops the odd pixel.
    return LongPt{port->penHeightPixels / 2, port->penWidthPixels / 2};
}

ArcArrowSetting ArrowSetting(const DrawPort* port)
{
    return ArcArrowSetting{LoadPortField<ArrowRecord>(&port->arrows), port->arrowEnds};
}

// A block copied into a new handle; 0 without memory or for a block that
// cannot be one.
Handle CopyBlock(const PointBlock* block)
{
    // The count is tested before PointBlockSize turns it into bytes, so a negative or huge count
    // fails here and not in the allocation or the copy.
    int32_t count = BlockCount(block);
    if (count < 0 || count > 0x0FFFFFFF)
        return 0;
    Handle copy = NewHandle(PointBlockSize(count), GMEM_MOVEABLE);
    void* data = copy ? HLock(copy) : nullptr;
    if (!data) {
        DisposeHandle(copy);
        return 0;
    }
    // The handle goes back still locked and belongs to the caller, who ends it with DisposeHandle.
    std::memcpy(data, block, static_cast<size_t>(PointBlockSize(count)));
    return copy;
}

// The walkers stroke through the port's DC and slot 34; during a walk only
// the heads they collect are wanted, so both are switched off.
struct SilentStroke {
    DrawPort* port;
    HDC dc;
    PortLineProc line;
    // The members are initialised in declaration order: dc is read through port, so port has to
    // stay first. Both old values are saved before the body overwrites them.
    SilentStroke() : port(CurrentPort()), dc(port->dc), line(LivePortProcs()->line)
    {
        port->dc = 0;
        SetPortNoOp(LivePortProcs()->line);
    }
    // The restore runs at the end of the enclosing scope, so the callers close that scope before
    // FlushArrowSegments and the collected heads meet a working DC and line procedure.
    ~SilentStroke()
    {
        CurrentPort()->dc = dc;
        LivePortProcs()->line = line;
    }
};

// The shaft of a dimension line, clipped around its length label, and the
// label.
void WriteLabelledLine(const LongPt& from, const LongPt& to, const LongPt& a, const LongPt& b)
{
    // The length comes from the full line, while a and b are the ends left after the heads took
    // their share. The label thus states the whole dimension, not the shortened shaft.
    Fixed length = 0;
    SegmentLengthAndDirection(&from, &to, &length);
    LongPt middle;
    // Half the difference is added to one end: 10 and 30 give 10 + 20 / 2 = 20. Halving the sum
    // instead could overflow for two large coordinates of the same sign.
    middle.h = a.h + (b.h - a.h) / 2;
    middle.v = a.v + (b.v - a.v) / 2;
    PSWriteClipBegin();
    PSWriteLine("clippath");
    char text[256];
    MeasurementText(length, text);
    DrawPort* port = CurrentPort();
    ArrowRecord style = LoadPortField<ArrowRecord>(&port->arrows);
    PortProcTable* procs = LivePortProcs();
    // The label's text settings go into the port before PlaceDimensionLabel, so the box is worked
    // out with the style the label is drawn in.
    procs->setTextFont(style.labelFont);
    procs->setTextSize(style.labelSize);
    procs->setTextFace(style.labelFace);
    procs->setTextAlign(kTextAlignCentred);
    LongPt anchor = middle;
    LongRect box = {};
    PlaceDimensionLabel(text, &anchor, &box);
    LongRect window;
    LongRectToFixedRect(&box, &window);
    // The box joins the path that clippath made from the current clip. Under the even-odd rule a
    // point in the box is enclosed twice and falls outside the new clip, which leaves a gap in the
    // shaft.
    PSWriteRect(&window);
    PSWriteClipApply(0); // even-odd: the label's box is left out
    WriteMoveToMapped(a);
    WriteSegmentMapped(b);
    PSWritePaintOp(kVerbFrame, 0);
    PSWriteClipEnd();
    // The label waits for the end of the clip, as its own box is the part cut out of it.
    DrawDimensionLabel(length, &middle, nullptr);
}

} // namespace

// Drops the coordinate that does not change: with the pen at h 10, v 20, a target of h 10, v 50 is
// written with v alone. The port's pen must therefore hold the end of the last operator written,
// in mapped coordinates, or the shorter forms would draw to the wrong place.
void PSWriteLineSegment(Fixed h, Fixed v)
{
    DrawPort* port = CurrentPort();
    if (!port)
        return;
    LongPt pen = LoadPortField<LongPt>(&port->penLocation);
    if (h == pen.h)
        PSWriteLineToV(v);
    else if (v == pen.v)
        PSWriteLineToH(h);
    else
        PSWriteLineTo(h, v);
}

// The path's points begin at the second entry of the block's array and number BlockCount. A path
// is written without painting it; the caller adds PSWritePaintOp.
void PSWritePolygonPath(const PointBlock* block)
{
    if (!block || BlockCount(block) < 1)
        return;
    const LongPt* points = BlockPoints(block) + 1;
    WriteMoveToMapped(points[0]);
    for (int32_t i = 1; i < BlockCount(block); ++i)
        WriteSegmentMapped(points[i]);
}

// The four points are start, two controls and end. The start is not written, since the curve
// continues from the current point, so the caller must already have moved or drawn there.
void PSWriteCubicPiece(const LongPt* segment)
{
    DrawPort* port = CurrentPort();
    if (!port || !segment)
        return;
    LongPt p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = Mapped(segment[i]);
    // With both controls lying on their ends the curve is straight, and a line operator does. The
    // test uses the unmapped points, so controls that merely round together in mapping still give
    // a curve.
    if (std::memcmp(&segment[1], &segment[0], sizeof(LongPt)) == 0
        && std::memcmp(&segment[2], &segment[3], sizeof(LongPt)) == 0) {
        PSWriteLineSegment(p[3].h, p[3].v);
        return;
    }
    for (int i = 1; i < 4; ++i) {
        PSWriteFixed(p[i].h);
        PSWriteFixed(p[i].v);
    }
    PSWriteLine("ct");
    // The pen follows in the coordinates the writers keep it in.
    StorePortField(&CurrentPort()->penLocation, p[3]);
}

void PSWriteBezierPath(const PointBlock* block)
{
    if (!block || BlockCount(block) < 1)
        return;
    const LongPt* points = BlockPoints(block) + 1;
    int32_t count = BlockCount(block);
    // One move serves the whole path: the later pieces are written without their start and rely on
    // beginning where the piece before them ended.
    WriteMoveToMapped(points[0]);
    // Whole pieces only: a count that is not a multiple of four leaves its
    // last points out rather than reading past the block.
    for (int32_t i = 0; i + 4 <= count; i += 4)
        PSWriteCubicPiece(points + i);
}

void PSLine(const LongPt* a, const LongPt* b)
{
    DrawPort* port = CurrentPort();
    if (!port || !a || !b || port->penWidth == 0 || port->penHeight == 0)
        return;
    LongPt p = *a, q = *b;
    const bool arrows = port->arrowsOn != 0;
    if (arrows) {
        LongPt pen = {port->penHeight, port->penWidth};
        // DrawArrowLine gets the local copies, which may come back shortened for the heads; *a and
        // *b keep the full line for the length label.
        DrawArrowLine(&p, &q, &pen, static_cast<uint16_t>(port->arrowEnds), nullptr, 0);
    }
    if (PSPrepareVerb(kVerbFrame) == 0)
        return;
    LivePortProcs()->moveTo(&p);
    port = CurrentPort();
    if (arrows && (port->arrowEnds & kArrowsWithLabel)) {
        WriteLabelledLine(*a, *b, p, q);
        return;
    }
    WriteMoveToMapped(p);
    WriteSegmentMapped(q);
    PSWritePaintOp(kVerbFrame, 0);
}

void PSArrowSegment(const LongPt* points, int32_t index, int32_t count)
{
    DrawPort* port = CurrentPort();
    if (!port || !points)
        return;
    // The local copies can be shortened by the clipping without touching the caller's block, whose
    // points the neighbouring segments share.
    LongPt a = points[0], b = points[1];
    // A first or last segment gets its head, and its shortened shaft is
    // drawn with it.
    if (ClipSegmentForArrows(&a, &b, static_cast<uint16_t>(port->arrowEnds), index, count, 0, 1))
        return;
    if (PSPrepareVerb(kVerbFrame) == 0)
        return;
    WriteMoveToMapped(a);
    WriteSegmentMapped(b);
    PSWritePaintOp(kVerbFrame, 0);
}

void PSPolygon(int16_t verb, const PointBlock* block)
{
    DrawPort* port = CurrentPort();
    if (!port || !block || BlockCount(block) < 2)
        return;
    int32_t count = BlockCount(block);
    const LongPt* points = BlockPoints(block) + 1;
    int16_t v = PSPrepareVerb(verb);
    // Verb 0 passes on purpose: it asks for the path with no paint, whereas another verb that
    // comes back as 0 has nothing to draw.
    if (v == 0 && verb != 0)
        return;
    WriteNumPoints(count);
    LivePortProcs()->moveTo(&points[0]);
    const int16_t closed = IsPathClosed(block);
    port = CurrentPort();
    if (port->arrowsOn && (v & kVerbFrame)) {
        // The fill is painted as one path before the segments, so the stroked lines lie on top of
        // it.
        int16_t fill = static_cast<int16_t>(v & ~kVerbFrame);
        if (fill) {
            PSWritePolygonPath(block);
            PSWritePaintOp(fill, closed);
        }
        BeginArrowSegments();
        // k is the one-based number of the segment's end point. For 4 points it runs 2, 3, 4,
        // starting at points 0, 1 and 2, which lets the segment procedure recognise the first and
        // the last.
        for (int32_t k = 2; k <= count; ++k)
            LivePortProcs()->arrowSegment(points + k - 2, k, count);
        EndArrowSegments();
        return;
    }
    PSWritePolygonPath(block);
    PSWritePaintOp(v, closed);
}

void PSSmoothPolygon(int16_t verb, const PointBlock* block)
{
    DrawPort* port = CurrentPort();
    if (!port || !block || BlockCount(block) < 2)
        return;
    WriteNumPoints(BlockCount(block));
    int16_t v = PSPrepareVerb(verb);
    if (v == 0 && verb != 0)
        return;
    Handle curves = CopyBlock(block);
    if (!curves)
        return;
    if (SmoothedPolygonToBezier(&curves)) {
        if (auto* cubic = LockCheckedPointBlock(curves)) {
            port = CurrentPort();
            uint8_t arrows = port->arrowsOn;
            // With arrows off, the Bezier procedure writes the plain curve with neither trimming
            // nor heads. The heads are found below by walking the original polygon.
            port->arrowsOn = 0;
            LivePortProcs()->bezierPath(v, cubic);
            CurrentPort()->arrowsOn = arrows;
        }
    }
    DisposeHandle(curves);
    port = CurrentPort();
    if (port->arrowsOn && (v & kVerbFrame)) {
        ArcArrowSetting setting = ArrowSetting(port);
        LongPt half = HalfPen(port);
        // The list is opened before the walk that fills it and flushed after it.
        NewArrowSegmentList();
        {
            SilentStroke silent;
            WalkSmoothedPolygonPath(block, &half, 0, &setting);
        }
        FlushArrowSegments();
    }
}

void PSBezierSegment(const LongPt* points, int32_t, int32_t)
{
    if (!CurrentPort() || !points)
        return;
    if (PSPrepareVerb(kVerbFrame) == 0)
        return;
    WriteMoveToMapped(points[0]);
    // A piece drawn alone needs its own move and paint, unlike the pieces of PSWriteBezierPath.
    PSWriteCubicPiece(points);
    PSWritePaintOp(kVerbFrame, 0);
}

// Collects the heads of a Bezier path and draws no curve. The caller opens the list with
// NewArrowSegmentList first and calls FlushArrowSegments afterwards, when the silenced port has
// been restored.
void PSWalkArrowedCurve(const PointBlock* block)
{
    DrawPort* port = CurrentPort();
    if (!port || !block)
        return;
    int32_t count = BlockCount(block);
    const LongPt* points = BlockPoints(block) + 1;
    ArcArrowSetting setting = ArrowSetting(port);
    LongPt half = HalfPen(port);
    PathWalker* walker = SharedPathWalker();
    InitPathWalker(walker, count, &half, &setting);
    SilentStroke silent;
    for (int32_t i = 1; i + 3 <= count; i += 4) {
        LongPt segment[4];
        std::memcpy(segment, points + i - 1, sizeof segment);
        walker->workingEnds = walker->pendingEnds;
        // The last piece reports the point count as its position. For 8 points the pieces start at
        // 1 and 5, and the positions are 1 and then 8, as 5 + 4 exceeds 8.
        walker->position = i + 4 > count ? count : i;
        FlattenToPointBuffer(segment, &half, 0, walker);
        // After the first piece the start head is no longer pending, unless the port asks for
        // heads on every piece.
        if (!(CurrentPort()->arrowEnds & kArrowEveryPiece))
            walker->pendingEnds &= ~kWalkerStartPending;
    }
}

void PSBezierPath(int16_t verb, const PointBlock* block)
{
    DrawPort* port = CurrentPort();
    if (!port || !block || BlockCount(block) < 4)
        return;
    const int32_t count = BlockCount(block);
    const bool arrows = port->arrowsOn != 0;
    PortProcTable* procs = LivePortProcs();
    const int16_t cap = port->lineCap;
    // The cap is changed before PSPrepareVerb so that the prepared state has it, and each later
    // return on the arrow route puts the old cap back.
    if (arrows)
        procs->setLineCap(0); // the heads cover the ends
    int16_t v = PSPrepareVerb(verb);
    if (v == 0 && verb != 0) {
        if (arrows)
            procs->setLineCap(cap);
        return;
    }
    if (!arrows) {
        // Neighbouring pieces share a joint, so it is counted once: 8 stored points are 2 pieces
        // and 2 * 3 + 1 = 7 points.
        WriteNumPoints(count / 4 * 3 + 1);
        procs->moveTo(&BlockPoints(block)[1]);
        PSWriteBezierPath(block);
        PSWritePaintOp(v, IsPathClosed(block));
        return;
    }
    Handle copy = CopyBlock(block);
    if (!copy) {
        procs->setLineCap(cap);
        return;
    }
    auto* trimmed = static_cast<PointBlock*>(HLock(copy));
    LongPt* points = BlockPoints(trimmed) + 1;
    port = CurrentPort();
    if (port->penWidth > 0) {
        // The larger pen side sets the size of the head, and the curve is cut back by half of that
        // so its stroke ends beneath the head.
        Fixed pen = port->penWidth > port->penHeight ? port->penWidth : port->penHeight;
        Fixed half = ArrowSizeForPen(pen) / 2;
        if (port->arrowEnds & kArrowAtStart)
            TrimBezierEnd(points, half, 0);
        // The last piece starts at (count / 4 - 1) * 4: for 12 points that is 8.
        if (port->arrowEnds & kArrowAtEnd)
            TrimBezierEnd(points + (count / 4 - 1) * 4, half, 1);
    }
    WriteNumPoints(count / 4 * 3 + 1);
    procs->moveTo(&points[0]);
    PSWriteBezierPath(trimmed);
    PSWritePaintOp(v, IsPathClosed(trimmed));
    DisposeHandle(copy);
    NewArrowSegmentList();
    // The heads are placed from the untrimmed block, so their tips reach the true ends of the
    // curve.
    PSWalkArrowedCurve(block);
    FlushArrowSegments();
    procs->setLineCap(cap);
}
