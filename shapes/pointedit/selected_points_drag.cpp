// The pieces of the selected points and their drag.
#include "shapes/pointedit/selected_points_drag.h"

#include <cstring>
#include <vector>

#include "core/app_globals.h"
#include "core/input_state.h"
#include "document/object_attributes.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "render/draw_hooks.h"
#include "render/path_hit_test.h"
#include "shapes/geometry/point_block.h"
#include "shapes/pointedit/point_drag.h"
#include "shapes/pointedit/point_edit_list.h"
#include "shapes/pointedit/point_marks.h"
#include "shapes/pointedit/selected_points_move.h"

namespace {

constexpr int32_t kVarExtendPoints = 254;
constexpr int32_t kVarCurrentTool = 6;
constexpr int16_t kPolygonTool = 9;
constexpr uint16_t kMovesSecond = 0x02;
constexpr uint16_t kMovesFirst = 0x04;

struct PathData {
    int16_t object = 0;
    uint8_t* base = nullptr;  // the block; point i at base + 8 i
    int32_t count = 0;
    bool closed = false;

    uint8_t* At(int32_t i) const { return base + 8 * i; }
    LongPt Point(int32_t i) const
    {
        LongPt p;
        std::memcpy(&p, At(i), sizeof p);
        return p;
    }
};

bool Same(const LongPt& a, const LongPt& b)
{
    return a.h == b.h && a.v == b.v;
}

// The object's block in place, when its data hold every point it claims.
bool OpenPath(int16_t object, PathData* out)
{
    if (!IsPointEditPath(object))
        return false;
    auto* base = static_cast<uint8_t*>(GetObjectDataPtr(object));
    uint32_t size = GetObjectRecord(object)->dataSize;
    if (base == nullptr || size < sizeof(PointBlock))
        return false;
    PointBlock header;
    std::memcpy(&header, base, sizeof header);
    if (header.count > (size - sizeof(PointBlock)) / sizeof(LongPt))
        return false;
    out->object = object;
    out->base = base;
    out->count = static_cast<int32_t>(header.count);
    out->closed = out->count >= 2 && Same(out->Point(1), out->Point(out->count));
    return true;
}

struct CurvePieces {
    PointDragSet* set;
    const PathData* path;
};

void AddControlPieces(const LongPt*, const LongPt*, int16_t control, int16_t, intptr_t data)
{
    auto* c = reinterpret_cast<CurvePieces*>(data);
    const PathData& path = *c->path;
    if (control < 1 || control > path.count)
        return;
    if (path.count <= 3) {
        // A curve being drawn: the control and the point before it move alone.
        AddOrMergePiece(c->set, path.At(control), 0x05, path.object, kPieceSinglePoint);
        if (control > 1)
            AddOrMergePiece(c->set, path.At(control - 1), 0x05, path.object, kPieceSinglePoint);
        return;
    }
    if ((control & 3) == 2) {
        if (control - 1 + 3 <= path.count)
            AddOrMergePiece(c->set, path.At(control - 1), kMovesFirst, path.object, kPieceSegment);
    } else if (control - 2 >= 1) {
        AddOrMergePiece(c->set, path.At(control - 2), kMovesSecond, path.object, kPieceSegment);
    }
}

// The piece of a smoothed polygon's vertex v: where it starts and its flags.
void AddSmoothedVertexPiece(PointDragSet* set, const PathData& path, int32_t v, bool moving)
{
    int32_t n = path.count;
    int32_t start = v - 1;
    uint16_t flags = moving ? 0x01 : 0;
    if (!path.closed && v == 1) {
        start = 1;
        flags = kPieceFirstCurve | (moving ? 0x02 : 0);
    } else if (!path.closed && v == n) {
        start = n - 2;
        flags = kPieceLastCurve | (moving ? 0x02 : 0);
    } else {
        if (!path.closed && v == 2)
            flags |= kPieceFirstCurve;
        if (!path.closed && v == n - 1)
            flags |= kPieceLastCurve;
        if (path.closed && v == n)
            flags |= kPieceUseExtra;
    }
    if (start < 1 || start + 1 > n)
        return;
    if (!(flags & kPieceUseExtra) && start + 2 > n)
        return;
    int32_t at = AddOrMergePiece(set, path.At(start), flags, path.object, kPieceSmoothVertex);
    DragPiece piece;
    if ((flags & kPieceUseExtra) && at != 0 && set->PieceAt(at, &piece)) {
        piece.extraPoint = path.Point(2);
        set->SetPieceAt(at, piece);
    }
}

int32_t PreviousVertex(const PathData& path, int32_t v)
{
    return path.closed && v == 2 ? path.count : v - 1;
}

int32_t NextVertex(const PathData& path, int32_t v)
{
    return path.closed && v == path.count ? 2 : v + 1;
}

void AddSmoothedPieces(PointDragSet* set, const PathData& path, const std::vector<int16_t>& selected,
                       bool keepCoincident)
{
    for (int32_t v : selected) {
        if (v < 1 || v > path.count)
            continue;
        AddSmoothedVertexPiece(set, path, v, true);
        if (!path.closed && (v == 1 || v == path.count))
            continue;
        int32_t next = NextVertex(path, v);
        if (!keepCoincident && next <= path.count && Same(path.Point(next), path.Point(v))) {
            AddSmoothedVertexPiece(set, path, next, true);
            next = NextVertex(path, next);
        }
        AddSmoothedVertexPiece(set, path, PreviousVertex(path, v), false);
        if (next >= 1 && next <= path.count)
            AddSmoothedVertexPiece(set, path, next, false);
    }
}

void AddPolygonPieces(PointDragSet* set, const PathData& path, const std::vector<int16_t>& selected,
                      bool keepCoincident)
{
    int32_t n = path.count;
    for (int32_t i : selected) {
        if (i < 1 || i > n)
            continue;
        if (i < n) {
            uint16_t flags = kMovesFirst;
            if (!keepCoincident && Same(path.Point(i + 1), path.Point(i)))
                flags |= kMovesSecond;
            AddOrMergePiece(set, path.At(i), flags, path.object, kPieceEdge);
            if (i != 1)
                AddOrMergePiece(set, path.At(i - 1), 0, path.object, kPieceEdge);
            continue;
        }
        AddOrMergePiece(set, path.At(n - 1), kMovesSecond, path.object, kPieceEdge);
        if (path.closed && n >= 3) {
            uint16_t flags = kMovesFirst;
            if (!keepCoincident && Same(path.Point(2), path.Point(1)))
                flags |= kMovesSecond;
            AddOrMergePiece(set, path.At(1), flags, path.object, kPieceEdge);
        }
    }
}

std::vector<int16_t> SelectedIndexes(int16_t object)
{
    std::vector<int16_t> out;
    ForEachSelectedPoint(
        object, [](int16_t, int16_t index, LongPt, intptr_t data) { reinterpret_cast<std::vector<int16_t>*>(data)->push_back(index); },
        reinterpret_cast<intptr_t>(&out));
    return out;
}

LongPt Moved(const LongPt& p, const LongPt& d)
{
    return LongPt{p.v + d.v, p.h + d.h};
}

void MoveAt(const DragPiece* piece, int16_t k, const LongPt& d)
{
    WritePiecePoint(*piece, k, Moved(ReadPiecePoint(*piece, k), d));
}

// A polygon point dragged by the polygon tool closes onto the first point.
void MoveEdgePoint(const DragPiece* piece, int16_t k, const LongPt& d, uint16_t flags)
{
    LongPt q = Moved(ReadPiecePoint(*piece, k), d);
    if (GetAppGlobalShort(kVarCurrentTool) == kPolygonTool && !(flags & 0x08) && piece->object != 0) {
        std::vector<LongPt> points = ReadPathPoints(piece->object);
        if (points.size() > 1 && PointsNearlyEqual(q, points[1]))
            q = points[1];
    }
    WritePiecePoint(*piece, k, q);
}

void CopyToPrevious(const LongPt* current, void* previous, uint16_t)
{
    *static_cast<LongPt*>(previous) = *current;
}

} // namespace

int32_t AddOrMergePiece(PointDragSet* set, uint8_t* points, uint16_t flags, int16_t object, int16_t kind)
{
    if (set == nullptr || points == nullptr)
        return 0;
    int32_t at = set->FindPieceByPoints(points);
    if (at != 0) {
        DragPiece piece;
        if (set->PieceAt(at, &piece)) {
            piece.flags |= flags;
            set->SetPieceAt(at, piece);
        }
        return at;
    }
    if (kind == 0 && object == 0)
        return 0;
    if (set->AddPiece(kind, flags, object, points) == 0)
        return 0;
    return set->GetNumItems();
}

void BuildSelectedPointPieces(PointDragSet* set, int16_t keepCoincident)
{
    if (set == nullptr)
        return;
    for (int16_t object : PointEditObjects()) {
        PathData path;
        if (!OpenPath(object, &path))
            continue;
        std::vector<int16_t> selected = SelectedIndexes(object);
        if (GetObjectRecord(object)->kind == kKindBezier) {
            CurvePieces pieces{set, &path};
            ForEachEditedPoint(object, &AddControlPieces, reinterpret_cast<intptr_t>(&pieces));
            continue;
        }
        if (path.count == 1) {
            AddOrMergePiece(set, path.At(1), kMovesFirst, object, kPieceSinglePoint);
            continue;
        }
        if (GetObjectRecord(object)->flags & 1)
            AddSmoothedPieces(set, path, selected, keepCoincident != 0);
        else
            AddPolygonPieces(set, path, selected, keepCoincident != 0);
    }
}

void MovePointByModeCallback(DragPiece* piece, const LongPt* current, void* previous, uint16_t flags, uint16_t)
{
    if (piece == nullptr || current == nullptr || previous == nullptr)
        return;
    const LongPt& from = *static_cast<const LongPt*>(previous);
    LongPt d{current->v - from.v, current->h - from.h};
    switch (piece->kind) {
    case kPieceEdge:
        if (flags & kMovesSecond)
            MoveEdgePoint(piece, 1, d, flags);
        if (flags & kMovesFirst)
            MoveEdgePoint(piece, 0, d, flags);
        return;
    case kPieceSinglePoint:
        MoveAt(piece, 0, d);
        return;
    case kPieceSmoothVertex:
        if (flags & kPieceFirstCurve) {
            if (flags & 0x02)
                MoveAt(piece, 0, d);
            if (flags & 0x01)
                MoveAt(piece, 1, d);
        } else if (flags & kPieceLastCurve) {
            if (flags & 0x01)
                MoveAt(piece, 1, d);
            if (flags & 0x02)
                MoveAt(piece, 2, d);
        } else if (flags & 0x01) {
            MoveAt(piece, 1, d);
        }
        if ((flags & kPieceUseExtra) && (flags & 0x01) && piece->object != 0) {
            // The closing point's twin, the object's first point.
            auto* base = static_cast<uint8_t*>(GetObjectDataPtr(piece->object));
            if (base != nullptr) {
                LongPt first;
                std::memcpy(&first, base + 8, sizeof first);
                first = Moved(first, d);
                std::memcpy(base + 8, &first, sizeof first);
            }
        }
        return;
    case kPieceSegment:
    case kPieceControlLine:
        if (flags & kMovesSecond) {
            MoveAt(piece, 2, d);
            MoveAt(piece, 3, d);
        }
        if (flags & kMovesFirst) {
            MoveAt(piece, 0, d);
            MoveAt(piece, 1, d);
        }
        return;
    default:
        return;
    }
}

void TrackSelectedPoints(const LongPt* start, int16_t keepCoincident, int16_t hideHandles)
{
    PointDragSet* set = NewPointDragSet(1);
    if (set == nullptr || start == nullptr) {
        if (set != nullptr)
            set->Dispose();
        return;
    }
    bool keep = keepCoincident != 0 || TabKeyDown();
    if (hideHandles)
        RedrawAllPointHandles();
    SuspendHandleFeedback();
    LongPt previous = *start;
    PointDragPoint() = *start;
    BuildSelectedPointPieces(set, keep ? 1 : 0);
    TrackPointDrag(set, 1, &CopyToPrevious, &MovePointByModeCallback, &previous);
    set->Dispose();
    RecalcBoundsOfEditedObjects();
    ResumeHandleFeedback();
}

void DrawSelectedPointPieces()
{
    PointDragSet* set = NewPointDragSet(1);
    if (set == nullptr)
        return;
    LiveDrawHooks()->beginSession();
    BuildSelectedPointPieces(set, 0);
    DrawPieces(set, 0);
    LiveDrawHooks()->endSession();
    set->Dispose();
}

int16_t ClickSelectPoint(int16_t object, int16_t index)
{
    bool extend = GetAppGlobalByte(kVarExtendPoints) != 0;
    bool selected = IsPointSelected(object, index) != 0;
    if (extend) {
        if (selected) {
            DeselectPoint(object, index);
            return 1;
        }
        SelectPoint(object, index);
        return 0;
    }
    if (!selected)
        SelectOnlyPoint(object, index);
    return 0;
}

void SelectPointsInRect(const LongRect* marquee)
{
    if (marquee == nullptr)
        return;
    bool extend = GetAppGlobalByte(kVarExtendPoints) != 0;
    if (!extend)
        DeselectAllPoints();
    RedrawAllPointHandles();
    struct Walk {
        int16_t object;
        const LongRect* marquee;
        bool extend;
        std::vector<LongPt> points;
    };
    for (int16_t i = 0; i < CountSelected(); ++i) {
        int16_t object = GetSelectedObject(i);
        if (!IsObjectInPointEdit(object) || !IsPointEditPath(object))
            continue;
        Walk walk{object, marquee, extend, ReadPathPoints(object)};
        ForEachObjectPathPoint(
            object,
            [](int16_t index, POINT, intptr_t data) {
                auto* w = reinterpret_cast<Walk*>(data);
                if (index < 1 || static_cast<size_t>(index) >= w->points.size())
                    return;
                LongPt p = w->points[static_cast<size_t>(index)];
                if (!LongPtInLongRect(&p, w->marquee))
                    return;
                if (w->extend && IsPointSelected(w->object, index))
                    DeselectPoint(w->object, index);
                else
                    SelectPoint(w->object, index);
            },
            reinterpret_cast<intptr_t>(&walk));
    }
    RedrawAllPointHandles();
}
