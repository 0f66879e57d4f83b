// TrackPolygonPoints and its steps.
#include "shapes/tools/polygon_tracking.h"

#include <cstring>

#include "core/alerts.h"
#include "core/app_globals.h"
#include "core/input_state.h"
#include "core/tool_messages.h"
#include "document/drawing_area.h"
#include "document/guides.h"
#include "document/guides_view.h"
#include "document/object_pen.h"
#include "document/object_table.h"
#include "document/snapping.h"
#include "paint/paint_drawing.h"
#include "paint/paint_mode.h"
#include "render/document_draw_pages.h"
#include "render/path_hit_test.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "render/zoom_refresh.h"
#include "shapes/geometry/path_bounds.h"
#include "shapes/geometry/path_records.h"
#include "shapes/kinds/segment_readout.h"
#include "shapes/pointedit/point_drag.h"
#include "shapes/pointedit/point_marks.h"
#include "shapes/tools/path_tool_helpers.h"
#include "shapes/tools/polygon_tool.h"
#include "shell/document/document_scrolling.h"
#include "shell/document/drag_readout.h"
#include "win/system.h"
#include "win/user.h"

namespace {

constexpr int32_t kVarPointerLeftShape = 9;
constexpr int32_t kVarReadoutFlag = 11;
constexpr int32_t kVarReadoutKind = 12;
constexpr int32_t kVarSnapScale = 13;
constexpr int32_t kVarCurrentTool = 6;
constexpr int32_t kVarMode = 29;
constexpr int32_t kVarPaintObject = 35;
constexpr int32_t kVarDragSnapMode = 101;
constexpr int32_t kVarToolEventOptions = 216;
constexpr int16_t kFreehandTool = 8;
constexpr int16_t kPaintMode = 30;
constexpr int16_t kPenModeInvert = 10;
constexpr int16_t kReadoutSegment = -1000;
constexpr uint16_t kToolsSeeEvents = 0x0002;

constexpr int32_t kBufferUnits = 50;   // 8-byte units: the header and 49 points
constexpr int32_t kLastPolygonIndex = 7000;
constexpr int32_t kLastSmoothIndex = 1500;
constexpr DWORD kDoubleClickMillis = 300;
constexpr DWORD kPolygonMoveMillis = 6;

bool Same(const LongPt& a, const LongPt& b)
{
    return a.h == b.h && a.v == b.v;
}

bool Freehand()
{
    return GetAppGlobalShort(kVarCurrentTool) == kFreehandTool;
}

bool PaintEditing()
{
    return GetAppGlobalShort(kVarMode) == kPaintMode;
}

// Point i (0-based) of the buffer; the header takes unit 0.
LongPt* BufferPoint(Handle buffer, int32_t i)
{
    auto* block = static_cast<PointBlock*>(HLock(buffer));
    return block ? &BlockPoints(block)[i + 1] : nullptr;
}

void SetBufferCount(Handle buffer, int32_t count)
{
    if (auto* block = static_cast<PointBlock*>(HLock(buffer)))
        block->count = static_cast<uint32_t>(count);
}

int32_t BufferCount(Handle buffer)
{
    const auto* block = static_cast<const PointBlock*>(HLock(buffer));
    return block ? BlockCount(block) : 0;
}

// The tile walk passes 32 bits of data: the polyline is kept here meanwhile.
const PointBlock* gTileBlock = nullptr;
const LongPt* gTileSegment = nullptr;

int16_t FrameOnTile(LongRect*, int16_t, int16_t, int32_t)
{
    if (gTileBlock)
        FramePointList(gTileBlock, nullptr, 1);
    return 0;
}

int16_t SegmentOnTile(LongRect*, int16_t, int16_t, int32_t)
{
    if (gTileSegment && LivePortProcs())
        LivePortProcs()->line(&gTileSegment[0], &gTileSegment[1]);
    return 0;
}

// The buffer's polyline with corner marks, inverted over every page tile.
void FrameBufferOnTiles(Handle buffer)
{
    const auto* block = static_cast<const PointBlock*>(HLock(buffer));
    if (!block || BlockCount(block) < 1)
        return;
    LongRect r;
    LongRectOfPoints(&r, &BlockPoints(block)[1], BlockCount(block), 1);
    gTileBlock = block;
    ForEachPageTile(&r, &FrameOnTile, 0);
    gTileBlock = nullptr;
}

bool TakeButtonUp()
{
    MSG msg;
    return PeekMessage(&msg, 0, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE | PM_NOYIELD) != FALSE;
}

// Everything one run of the loop keeps.
struct PolygonLoop {
    int16_t object = 0;
    bool freehand = false;
    int16_t freehandMode = 1;
    Handle buffer = 0;
    int32_t capacity = kBufferUnits;
    int32_t n = 0;                 // the buffer holds points 0 .. n
    LongPt first{};
    LongPt anchor{};
    LongPt current{};
    LongPt pen{};                  // the object's pen half width
    int32_t lastMove = 0;
    DWORD pointTime = 0;
    DWORD previousPointTime = 0;
    bool samePlace = false;
    bool closed = false;           // the last point landed on the first
    bool going = true;
    ToolEvent event{};
};

void Band(PolygonLoop& loop)
{
    DrawSegmentFeedback(&loop.anchor, &loop.current, &loop.pen);
}

void OfferEventToTools(PolygonLoop& loop)
{
    if (static_cast<uint16_t>(GetAppGlobalShort(kVarToolEventOptions)) & kToolsSeeEvents)
        NotifyToolsOfEvent(&loop.event, 2);
}

// Steps (b) to (d) of a polygon pass: tools see the event, the band follows
// the pointer, the readout shows the segment.
void FollowPointer(PolygonLoop& loop)
{
    OfferEventToTools(loop);
    loop.lastMove = TrackPathSegment(loop.lastMove, &loop.current, &loop.anchor, loop.object, loop.buffer);
    ShowSegmentReadout(&loop.anchor, &loop.current);
}

// Delete or Backspace: the last fixed point goes back to being the band's end.
void RemoveLastPoint(PolygonLoop& loop)
{
    Band(loop);
    loop.current = *BufferPoint(loop.buffer, loop.n);
    loop.anchor = *BufferPoint(loop.buffer, loop.n - 1);
    SetTrackAnchor(loop.anchor);
    loop.n -= 1;
    SetBufferCount(loop.buffer, loop.n + 1);
}

void TakeKey(PolygonLoop& loop)
{
    if (!PollPolygonKey(&loop.event))
        return;
    auto code = static_cast<uint8_t>(loop.event.message & 0xFF);
    if (loop.n < 1)
        return;
    if (code == kPolygonKeyDelete)
        RemoveLastPoint(loop);
    else if (code == kPolygonKeyEscape)
        loop.going = false;
}

void PolygonFirstPass(PolygonLoop& loop)
{
    DiscardPendingMessages(WM_LBUTTONDOWN, WM_LBUTTONDOWN);
    DiscardPendingMessages(WM_LBUTTONUP, WM_LBUTTONUP);
    while (!TakeButtonUp())
        FollowPointer(loop);
}

void PolygonLaterPass(PolygonLoop& loop)
{
    while (loop.going && !PollPolygonClick()) {
        TakeKey(loop);
        if (!loop.going)
            break;
        FollowPointer(loop);
    }
    while (loop.going && !TakeButtonUp())
        FollowPointer(loop);
}

void FreehandPass(PolygonLoop& loop)
{
    do {
        OfferEventToTools(loop);
        UpdateDragReadout(0);
        loop.lastMove = TrackPathSegment(loop.lastMove, &loop.current, &loop.anchor, loop.object, loop.buffer);
    } while (Same(loop.current, loop.anchor) && MouseButtonDown());
}

// Room for point n; when the buffer cannot grow, the point replaces the last
// one and the speaker beeps.
void MakeRoom(PolygonLoop& loop)
{
    if (loop.n < loop.capacity - 1)
        return;
    loop.capacity += kBufferUnits;
    SetHandleSize(&loop.buffer, loop.capacity * 8);
    if (MemError() == 0)
        return;
    loop.capacity -= kBufferUnits;
    loop.n -= 1;
    MessageBeep(0);
}

// Step 4: the band's end becomes a fixed point unless it did not move.
void FixPoint(PolygonLoop& loop)
{
    Band(loop);
    loop.closed = false;
    bool ctrl = IsCommandKeyDown() != 0;
    if (Same(loop.current, loop.anchor) && !ctrl) {
        loop.samePlace = true;
        return;
    }
    if (!loop.freehand && PointsNearlyEqual(loop.current, loop.first)) {
        loop.current = loop.first;
        loop.closed = true;
    }
    DrawSegmentFeedback(&loop.anchor, &loop.current, &loop.pen);
    loop.n += 1;
    MakeRoom(loop);
    if (LongPt* at = BufferPoint(loop.buffer, loop.n))
        *at = loop.current;
    loop.samePlace = PointsNearlyEqual(loop.current, loop.anchor) && !ctrl;
}

bool PolygonEnds(const PolygonLoop& loop)
{
    if (loop.closed && loop.n > 1)
        return true;
    if (loop.samePlace && loop.n > 1 && loop.pointTime - loop.previousPointTime < kDoubleClickMillis)
        return true;
    return loop.n >= kLastPolygonIndex;
}

bool FreehandEnds(const PolygonLoop& loop)
{
    if (!MouseButtonDown() && loop.n > 1)
        return true;
    if (loop.n >= kLastPolygonIndex)
        return true;
    if (PaintEditing() && GrowthFailed())
        return true;
    if (loop.freehandMode == kFreehandSmoothPolygons)
        return loop.n > kLastSmoothIndex;
    return loop.n > MaxPathPoints();
}

// The button came up where the pointer is now: a freehand path ends there,
// even when the release came before a pass saw the last move.
void TakeReleasePoint(PolygonLoop& loop)
{
    if (MouseButtonDown() || loop.n >= kLastPolygonIndex)
        return;
    loop.lastMove = TrackPathSegment(loop.lastMove, &loop.current, &loop.anchor, loop.object, loop.buffer);
    if (Same(loop.current, loop.anchor))
        return;
    SetBufferCount(loop.buffer, loop.n + 1);
    FixPoint(loop);
    loop.anchor = loop.current;
    SetTrackAnchor(loop.anchor);
}

void RunPasses(PolygonLoop& loop)
{
    bool firstPass = true;
    while (loop.going) {
        SetBufferCount(loop.buffer, loop.n + 1);
        if (loop.freehand)
            FreehandPass(loop);
        else if (firstPass)
            PolygonFirstPass(loop);
        else
            PolygonLaterPass(loop);
        firstPass = false;
        FixPoint(loop);
        loop.anchor = loop.current;
        SetTrackAnchor(loop.anchor);
        loop.previousPointTime = loop.pointTime;
        loop.pointTime = GetTickCount();
        if (loop.going)
            loop.going = !(loop.freehand ? FreehandEnds(loop) : PolygonEnds(loop));
        if (!loop.going && loop.freehand)
            TakeReleasePoint(loop);
    }
}

// The feedback goes in the same inverting mode it was drawn in.
void RemoveFeedback(PolygonLoop& loop, int16_t feedback, int32_t pointsAtLastPass)
{
    PortProcTable* procs = LivePortProcs();
    SetPenFromObject(loop.object, 1);
    if (!procs)
        return;
    procs->setPenMode(kPenModeInvert);
    if (feedback && !Same(loop.current, loop.first)) {
        DrawSegmentFeedback(&loop.first, &loop.first, nullptr);
        if (!loop.samePlace)
            DrawSegmentFeedback(&loop.current, &loop.current, nullptr);
    }
    if (pointsAtLastPass >= 2)
        FrameBufferOnTiles(loop.buffer);
}

void PreparePort(int16_t object, LongPt* pen)
{
    PortProcTable* procs = LivePortProcs();
    GetPenHalfWidth(object, pen);
    if (!procs)
        return;
    procs->resetState();
    SetAnchorHandleColour();
    procs->setPenMode(kPenModeInvert);
    procs->setPenSize(pen->h * 2, pen->v * 2);
}

} // namespace

int16_t TrackPolygonPoints(int16_t x, int16_t y, int16_t object, int16_t feedback)
{
    if (!IsObjectIdInUse(object))
        return 0;
    PolygonLoop loop;
    loop.object = object;
    loop.freehand = Freehand();
    loop.freehandMode = FreehandResultMode();
    SetAppGlobalShort(kVarDragSnapMode, 3);
    SetAppGlobalShort(kVarPointerLeftShape, 0);
    PointToLongPt(x, y, &loop.first);
    if (PaintEditing()) {
        // Only a growth of the image that fails during this stroke ends it.
        ClearGrowthFailed();
        int16_t paint = GetAppGlobalShort(kVarPaintObject);
        if (IsObjectIdInUse(paint))
            SetAppGlobalShort(kVarSnapScale, GetObjectRecord(paint)->param3);
    }
    PreparePort(object, &loop.pen);

    loop.buffer = NewHandleMoveable(kBufferUnits * 8);
    if (!loop.buffer)
        return 0;
    if (!loop.freehand)
        SnapToGuidesAndGrid(&loop.first);
    SetTrackAnchor(&loop.first, POINT{x, y});
    loop.anchor = loop.current = loop.first;
    *BufferPoint(loop.buffer, 0) = loop.first;
    SetBufferCount(loop.buffer, 1);
    loop.lastMove = static_cast<int32_t>(GetTickCount());
    loop.pointTime = GetTickCount();
    WaitDragStart(POINT{x, y});

    int32_t pointsAtLastPass = 1;
    if (feedback) {
        RunPasses(loop);
        pointsAtLastPass = BufferCount(loop.buffer);
    } else {
        loop.going = false;
    }

    if (feedback && loop.freehand && MouseButtonDown())
        AlertByNumber(4, -130, -118002);
    RemoveFeedback(loop, feedback, pointsAtLastPass);
    SetBufferCount(loop.buffer, loop.n + 1);
    SetHandleSize(&loop.buffer, PointBlockSize(loop.n + 1));
    if (StorePathPoints(object, &loop.buffer) < 0) {
        DisposeHandle(loop.buffer);
        return 0;
    }
    RecalcPathBounds(object);
    GetObjectRecord(object)->kind = kKindPolygon;
    DisposeHandle(loop.buffer);
    if (GetAppGlobalShort(kVarPointerLeftShape) != 0)
        RefreshSelectionHandles();
    FinishDragReadout();
    return 1;
}

int32_t TrackPathSegment(int32_t lastMove, LongPt* current, const LongPt* anchor, int16_t object, Handle points)
{
    if (!current || !anchor)
        return lastMove;
    LongPt p{};
    TrackSnappedPoint(&p, 0);
    if (PaintEditing() && GetAppGlobalShort(kVarPointerLeftShape) == 0 && IsObjectIdInUse(object)) {
        LongRect bounds;
        GetObjectLongRect(&bounds, object);
        if (!LongPtInLongRect(&p, &bounds))
            SetAppGlobalShort(kVarPointerLeftShape, 1);
    }
    auto now = static_cast<int32_t>(GetTickCount());
    if (Same(p, *current) || (now - lastMove <= static_cast<int32_t>(kPolygonMoveMillis) && !Freehand()))
        return lastMove;
    LongPt pen{};
    GetPenHalfWidth(object, &pen);
    DrawSegmentFeedback(anchor, current, &pen);
    POINT pointer{};
    GetViewMouse(&pointer);
    RECT area{};
    GetDrawingAreaRect(&area);
    if (!PtInRect(&area, pointer)) {
        AutoScrollAtCursor();
        PortProcTable* procs = LivePortProcs();
        if (!PaintEditing() && points && BufferCount(points) >= 2 && procs) {
            HRGN clip = procs->saveClip();
            procs->setPenMode(kPenModeInvert);
            FrameBufferOnTiles(points);
            procs->setClipRgn(clip);
        }
    }
    *current = p;
    DrawSegmentFeedback(anchor, current, &pen);
    return now;
}

void ShowSegmentReadout(const LongPt* from, const LongPt* to)
{
    if (!from || !to)
        return;
    SetAppGlobalShort(kVarReadoutKind, kReadoutSegment);
    SetAppGlobalShort(kVarReadoutFlag, 1);
    FormatSegmentReadout(static_cast<int16_t>(FixRound(to->h - from->h)),
                         static_cast<int16_t>(FixRound(to->v - from->v)), PointDistance(*from, *to));
    LongRect span;
    LongRectOfTwoPoints(from, to, &span);
    UpdateDragReadout(reinterpret_cast<intptr_t>(&span));
    SetAppGlobalShort(kVarReadoutFlag, 0);
}

void DiscardPendingMessages(UINT first, UINT last)
{
    MSG msg;
    while (PeekMessage(&msg, 0, first, last, PM_REMOVE | PM_NOYIELD)) {
    }
}

int16_t PollPolygonClick()
{
    DiscardPendingMessages(WM_LBUTTONUP, WM_LBUTTONUP);
    if (PrimaryButtonDown())
        return 1;
    MSG msg;
    if (!PeekMessage(&msg, 0, WM_LBUTTONDBLCLK, WM_LBUTTONDBLCLK, PM_REMOVE | PM_NOYIELD))
        PeekMessage(&msg, 0, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE | PM_NOYIELD);
    return 0;
}

int16_t PollPolygonKey(ToolEvent* event)
{
    MSG msg;
    if (!PeekMessage(&msg, 0, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE | PM_NOYIELD))
        return 0;
    uint8_t code = 0;
    if (msg.wParam == VK_DELETE || msg.wParam == VK_BACK)
        code = kPolygonKeyDelete;
    else if (msg.wParam == VK_ESCAPE)
        code = kPolygonKeyEscape;
    if (event)
        event->message = code;
    DiscardPendingMessages(WM_KEYDOWN, WM_KEYLAST);
    return 1;
}

void FramePointList(const PointBlock* block, const LongPt* pen, int16_t mark)
{
    PortProcTable* procs = LivePortProcs();
    if (!block || !procs || BlockCount(block) < 1)
        return;
    if (pen)
        procs->setPenSize(pen->h * 2, pen->v * 2);
    const LongPt* p = BlockPoints(block);
    procs->moveTo(&p[1]);
    for (int32_t i = 2; i <= BlockCount(block); ++i) {
        procs->lineTo(&p[i]);
        if (mark)
            procs->lineTo(&p[i]);
    }
}

void DrawSegmentFeedback(const LongPt* a, const LongPt* b, const LongPt* pen)
{
    if (!a || !b || !LivePortProcs())
        return;
    LongPt segment[2] = {*a, *b};
    LongRect r;
    LongRectOfTwoPoints(a, b, &r);
    if (pen)
        InsetLongRect(&r, -pen->h, -pen->v);
    gTileSegment = segment;
    ForEachPageTile(&r, &SegmentOnTile, 0);
    gTileSegment = nullptr;
}
