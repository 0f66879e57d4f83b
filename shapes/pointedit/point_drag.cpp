// TrackPointDrag and the pieces' drawing; BeginPointDrag.
#include "shapes/pointedit/point_drag.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/app_globals.h"
#include "core/input_state.h"
#include "core/tool_messages.h"
#include "document/drawing_area.h"
#include "document/groups.h"
#include "document/guides.h"
#include "document/guides_draw.h"
#include "document/guides_view.h"
#include "document/object_data.h"
#include "document/object_disposal.h"
#include "document/object_table.h"
#include "document/selection_handles.h"
#include "document/snapping.h"
#include "document/undo_record.h"
#include "render/document_draw_pages.h"
#include "render/draw_port.h"
#include "shell/document/drag_readout.h"
#include "render/port_procs.h"
#include "render/gdi_shape_procs.h"
#include "render/view_mapping.h"
#include "shapes/geometry/path_bounds.h"
#include "shapes/pointedit/curve_drags.h"
#include "shapes/pointedit/point_edit_list.h"
#include "shapes/pointedit/point_marks.h"
#include "shapes/pointedit/polygon_drag.h"
#include "shapes/pointedit/polygon_points.h"
#include "shapes/pointedit/selected_points_move.h"
#include "shell/document/document_scrolling.h"
#include "win/system.h"

namespace {

constexpr int32_t kVarDragNesting = 285;
constexpr int32_t kVarDragMoveOverride = 288;
constexpr int32_t kVarExtendPoints = 254;
constexpr int32_t kVarSelectionOptions = 230;
constexpr int32_t kVarToolEventFlags = 216;
constexpr int32_t kVarCurrentTool = 6;
constexpr uint8_t kShowStartOutline = 0x10;
constexpr uint8_t kHideControlLinesWhileDragging = 0x10;
constexpr int16_t kPenModeInvert = 10;
constexpr int16_t kSelectionTool = 1;
constexpr int16_t kUndoPointEdit = 12;
constexpr int16_t kToolEventNull = 0;
constexpr int kPoolBytes = 1600;
constexpr int kStartSlop = 3;
constexpr int kDragStartPixels = 5;
constexpr DWORD kDragStartMillis = 500;

LongPt gDragPoint{};
bool gUndoBegun = false;
constexpr int32_t kToolMsgCurvePointPress = 163;
alignas(8) uint8_t gPool[kPoolBytes];
bool gPoolInUse = false;

// The tile walk's data is 32 bits wide: the piece is kept here meanwhile.
const DragPiece* gTilePiece = nullptr;

LongPt Mid(const LongPt& a, const LongPt& b)
{
    return LongPt{a.v / 2 + b.v / 2, a.h / 2 + b.h / 2};
}

void DrawPieceNow(const DragPiece& piece)
{
    PortProcTable* procs = LivePortProcs();
    switch (piece.kind) {
    case kPieceEdge: {
        if (piece.flags & 0x01)
            return;
        LongPt a = ReadPiecePoint(piece, 0), b = ReadPiecePoint(piece, 1);
        procs->line(&a, &b);
        return;
    }
    case kPieceSinglePoint: {
        if (piece.flags & 0x01)
            return;
        LongPt a = ReadPiecePoint(piece, 0);
        procs->line(&a, &a);
        return;
    }
    case kPieceSmoothVertex: {
        LongPt p0 = ReadPiecePoint(piece, 0), p1 = ReadPiecePoint(piece, 1);
        LongPt p2 = (piece.flags & kPieceUseExtra) ? piece.extraPoint : ReadPiecePoint(piece, 2);
        LongPt curve[4];
        curve[1] = (piece.flags & kPieceFirstCurve) ? p0 : Mid(p0, p1);
        curve[2] = p1;
        curve[3] = (piece.flags & kPieceLastCurve) ? p2 : Mid(p1, p2);
        PointBlock header{0, 3};
        std::memcpy(&curve[0], &header, sizeof header);
        procs->smoothPolygon(kVerbFrame, reinterpret_cast<const PointBlock*>(curve));
        return;
    }
    case kPieceSegment: {
        LongPt segment[4];
        for (int16_t k = 0; k < 4; ++k)
            segment[k] = ReadPiecePoint(piece, k);
        procs->bezierSegment(segment, 1, 1);
        if (!(GetAppGlobalByte(kVarSelectionOptions) & kHideControlLinesWhileDragging)) {
            DrawControlLine(&segment[0], &segment[1]);
            DrawControlLine(&segment[3], &segment[2]);
            procs->setPenMode(kPenModeInvert);
        }
        return;
    }
    case kPieceControlLine: {
        LongPt a = ReadPiecePoint(piece, 0), b = ReadPiecePoint(piece, 1);
        DrawControlLine(&a, &b);
        procs->setPenMode(kPenModeInvert);
        return;
    }
    default:
        return;
    }
}

int16_t DrawPieceOnTile(LongRect*, int16_t, int16_t, int32_t)
{
    if (gTilePiece != nullptr)
        DrawPieceNow(*gTilePiece);
    return 0;
}

void DrawOne(DragPiece* piece, intptr_t, intptr_t)
{
    DrawPiece(*piece);
}

POINT WindowOf(const LongPt& p)
{
    uint32_t packed = LongPtToPoint(&p);
    return POINT{static_cast<int16_t>(packed & 0xFFFF), static_cast<int16_t>(packed >> 16)};
}

bool SamePoint(POINT a, POINT b)
{
    return a.x == b.x && a.y == b.y;
}

// A smoothed polygon's wrap-around neighbour is its second point.
void RefreshExtraPoint(DragPiece* piece, intptr_t, intptr_t)
{
    if (!(piece->flags & kPieceUseExtra) || piece->object == 0)
        return;
    std::vector<LongPt> points = ReadPathPoints(piece->object);
    if (points.size() > 2)
        piece->extraPoint = points[2];
}

struct MoveCall {
    PieceMoveProc move;
    void* data;
    uint16_t constraint;
};

void MoveOne(DragPiece* piece, intptr_t call, intptr_t)
{
    const auto* c = reinterpret_cast<const MoveCall*>(call);
    if (piece->flags != 0)
        c->move(piece, &gDragPoint, c->data, piece->flags, c->constraint);
}

void ReadPointer(POINT* window)
{
    TrackSnappedPoint(&gDragPoint, 0);
    *window = WindowOf(gDragPoint);
}

} // namespace

uint16_t GetConstraintFlags()
{
    uint16_t flags = 0;
    if (ControlKeyDown() || MiddleButtonDown())
        flags |= kConstrainCtrl;
    if (ShiftKeyDown() || SecondaryButtonDown())
        flags |= kConstrainShift;
    if (AltKeyDown())
        flags |= kConstrainAlt;
    return flags;
}

LongPt& PointDragPoint()
{
    return gDragPoint;
}

void DrawPiece(const DragPiece& piece)
{
    PortProcTable* procs = LivePortProcs();
    if (procs == nullptr)
        return;
    int16_t n = PointsPerPiece(piece.kind, piece.flags);
    if (n == 0 || piece.points == nullptr)
        return;
    LongPt pts[4];
    for (int16_t k = 0; k < n; ++k)
        pts[k] = ReadPiecePoint(piece, k);
    LongRect r;
    LongRectOfPoints(&r, pts, n, 1);
    if (piece.kind == kPieceSmoothVertex && (piece.flags & kPieceUseExtra))
        ExtendLongRect(&piece.extraPoint, &r);
    InsetLongRect(&r, -piece.penExtent.h, -piece.penExtent.v);
    procs->setPenMode(kPenModeInvert);
    gTilePiece = &piece;
    ForEachPageTile(&r, &DrawPieceOnTile, 0);
    gTilePiece = nullptr;
}

void DrawPieces(PointDragSet* set, int16_t kind)
{
    if (set != nullptr)
        set->ForEachPiece(kind, &DrawOne, 0, 0);
}

POINT WaitDragStart(POINT start)
{
    DWORD began = GetTickCount();
    POINT at = start;
    bool snapToGuides = IsSnapActive() != 0;
    while (MouseButtonDown()) {
        GetViewMouse(&at);
        if (snapToGuides)
            SnapViewPointToGuidesAndGrid(&at);
        if (std::abs(at.x - start.x) > kDragStartPixels || std::abs(at.y - start.y) > kDragStartPixels)
            break;
        if (GetTickCount() - began > kDragStartMillis)
            break;
    }
    return at;
}

int16_t AutoScrollForPointDrag(POINT point)
{
    RECT area;
    GetDrawingAreaRect(&area);
    PortProcTable* procs = LivePortProcs();
    bool inside = point.x >= area.left && point.x < area.right && point.y >= area.top && point.y < area.bottom;
    if (inside || procs == nullptr)
        return 0;
    RecalcBoundsOfEditedObjects();
    SuspendHandleFeedback();
    LongPt before, after;
    procs->getOrigin(&before);
    AutoScrollView(point, 0);
    procs->getOrigin(&after);
    ResumeHandleFeedback();
    procs->setPenMode(kPenModeInvert);
    return before.h != after.h || before.v != after.v ? 1 : 0;
}

int16_t TrackPointDrag(PointDragSet* set, int16_t showOriginal, AfterMoveProc afterMove, PieceMoveProc move,
                       void* data)
{
    if (set == nullptr || move == nullptr)
        return 0;
    SetAppGlobalByte(kVarDragNesting, static_cast<uint8_t>(GetAppGlobalByte(kVarDragNesting) + 1));
    if (intptr_t custom = GetAppGlobalLong(kVarDragMoveOverride); custom != 0)
        move = reinterpret_cast<PieceMoveProc>(custom);
    SetAppGlobalByte(kVarExtendPoints, 0);
    if (PortProcTable* procs = LivePortProcs()) {
        Fixed penH = 0, penV = 0;
        if (const DrawPort* port = CurrentPort()) {
            penH = port->penWidth;
            penV = port->penHeight;
        }
        procs->resetState();
        procs->setPenSize(penH, penV);
        procs->setPenMode(kPenModeInvert);
        SetAnchorHandleColour();
    }
    set->ForEachPiece(kPieceSmoothVertex, &RefreshExtraPoint, 0, 0);

    // Nested drags (a tool's callback starting one) take their copies from
    // their own blocks.
    uint8_t* pool = gPoolInUse ? nullptr : gPool;
    uint8_t* poolEnd = gPoolInUse ? nullptr : gPool + kPoolBytes;
    bool ownPool = !gPoolInUse;
    gPoolInUse = true;
    PointDragSet* start = set->SnapshotPieces(1, &pool, poolEnd);
    PointDragSet* drawn = start != nullptr ? set->SnapshotPieces(1, &pool, poolEnd) : nullptr;
    bool moved = false;
    if (start != nullptr && drawn != nullptr) {
        LongPt startPoint = gDragPoint;
        POINT startWindow = WindowOf(startPoint);
        uint16_t firstFlags = GetConstraintFlags();
        if ((firstFlags & ~kConstrainShift) == 0)
            WaitDragStart(startWindow);
        POINT window;
        ReadPointer(&window);
        DrawPieces(set, kPieceSinglePoint);

        bool hideOriginal = showOriginal && (GetAppGlobalByte(kVarSelectionOptions) & kShowStartOutline);
        bool first = true, atStart = false, previousAtStart = hideOriginal;
        bool onceMore = !MouseButtonDown() && firstFlags != 0;
        POINT lastWindow = window;
        uint16_t lastFlags = firstFlags;
        while (MouseButtonDown() || onceMore) {
            onceMore = false;
            if (GetAppGlobalShort(kVarToolEventFlags) & 1)
                NotifyToolsOfEvent(nullptr, kToolEventNull);
            UpdateDragReadout(0);
            uint16_t flags = GetConstraintFlags();
            ReadPointer(&window);
            if (!first && SamePoint(window, lastWindow) && flags == lastFlags)
                continue;
            drawn->CopyPointsFrom(set);
            if (AutoScrollForPointDrag(window)) {
                set->ForEachPiece(kPieceControlLine, [](DragPiece* p, intptr_t, intptr_t) {
                    if (p->flags != 0)
                        DrawPiece(*p);
                }, 0, 0);
                if (hideOriginal)
                    DrawPieces(start, 0);
                ReadPointer(&window);
            }
            if (std::max(std::abs(window.x - startWindow.x), std::abs(window.y - startWindow.y)) <= kStartSlop) {
                set->CopyPointsFrom(start);
                if (afterMove != nullptr)
                    afterMove(&startPoint, data, flags);
                atStart = true;
            } else {
                MoveCall call{move, data, flags};
                set->ForEachPiece(0, &MoveOne, reinterpret_cast<intptr_t>(&call), 0);
                if (afterMove != nullptr)
                    afterMove(&gDragPoint, data, flags);
                atStart = false;
            }
            set->ForEachPiece(kPieceSmoothVertex, &RefreshExtraPoint, 0, 0);
            if (!(hideOriginal && previousAtStart))
                DrawPieces(drawn, 0);
            if (!(hideOriginal && atStart))
                DrawPieces(set, 0);
            previousAtStart = atStart;
            first = false;
            lastWindow = window;
            lastFlags = flags;
        }
        DrawPieces(set, kPieceSinglePoint);
        if (hideOriginal && !atStart)
            DrawPieces(start, 0);
        moved = !atStart;
    }
    if (drawn != nullptr)
        drawn->DisposeWithCopies();
    if (start != nullptr)
        start->DisposeWithCopies();
    if (ownPool)
        gPoolInUse = false;
    SetAppGlobalByte(kVarDragNesting, static_cast<uint8_t>(GetAppGlobalByte(kVarDragNesting) - 1));
    return moved ? 1 : 0;
}

void BeginPointDrag(int16_t object, int16_t index)
{
    if (!IsPointEditPath(object))
        return;
    bool selectionTool = GetAppGlobalShort(kVarCurrentTool) == kSelectionTool;
    bool hideHandles = selectionTool && index < 0;
    if (hideHandles)
        RedrawSelectionHandles();
    if (!TakeUndoBegunFlag())
        BeginUndo(kUndoPointEdit);
    int16_t pen[2];
    GetPenPixelExtent(object, 1, pen);
    SetPortPenToObjectPixels(object, 1);
    ObjectRecord* record = GetObjectRecord(object);
    if (record->rotation != 0 && record->linked != 0)
        record->attachFlag = 4;
    record->param2 = 0;
    if (selectionTool)
        TrackSnappedPoint(&gDragPoint, 1);

    bool moved = false;
    if (record->kind == kKindBezier) {
        SendObjectToolMessage(object, kToolMsgCurvePointPress, nullptr);
        TrackBezierPointDrag(index, object);
        RecalcBezierBounds(object);
        moved = true;
    } else {
        moved = TrackPolygonPointDrag(object, index, 0, 0, (record->flags & 1) ? 1 : 0, pen) == 0;
        if (moved)
            RecalcPathBounds(object);
    }
    record = GetObjectRecord(object);
    if (moved && record->linked != 0 && IsObjectIdInUse(record->linked)) {
        // The shape an effect kept for undoing it no longer matches.
        int16_t kept = record->linked;
        record->linked = 0;
        DisposeObject(kept);
    }
    DrawGuides();
    RecalcGroupBounds(kSelectionObject);
    if (hideHandles)
        RedrawSelectionHandles();
}

void SetUndoBegunFlag()
{
    gUndoBegun = true;
}

bool TakeUndoBegunFlag()
{
    bool was = gUndoBegun;
    gUndoBegun = false;
    return was;
}
