// Polygon point operations and their inverting feedback.
#include "shapes/pointedit/polygon_points.h"

#include <cstring>

#include "core/app_globals.h"
#include "render/document_draw_pages.h"
#include "render/path_hit_test.h"
#include "render/port_procs.h"
#include "render/gdi_shape_procs.h"
#include "render/view_mapping.h"
#include "shapes/pointedit/point_edit_list.h"
#include "shell/palettes/tool_selection.h"
#include "win/user_paint.h"

namespace {

constexpr int16_t kPenModeInvert = 10;
constexpr int32_t kVarCurrentTool = 6;
constexpr int16_t kSelectionTool = 1;
constexpr int16_t kPolygonTool = 9;

struct TileDrawing {
    const PointBlock* block;
    int16_t smoothed;
    int32_t edgeStart;  // 0: the whole path
};
// The tile walk's data is 32 bits wide: the drawing is kept here meanwhile.
const TileDrawing* gDrawing = nullptr;

bool IsClosed(const PointBlock* block)
{
    return IsPathClosed(block) != 0;
}

void SetInvertingPen(const int16_t pen[2])
{
    PortProcTable* procs = LivePortProcs();
    procs->setPenMode(kPenModeInvert);
    if (pen != nullptr)
        procs->setPenSize(WindowLengthToDocH(pen[0]), WindowLengthToDocV(pen[1]));
}

int16_t DrawOnTile(LongRect*, int16_t, int16_t, int32_t)
{
    const TileDrawing* d = gDrawing;
    if (d == nullptr)
        return 0;
    PortProcTable* procs = LivePortProcs();
    if (d->edgeStart > 0) {
        const LongPt* p = BlockPoints(d->block);
        procs->line(&p[d->edgeStart], &p[d->edgeStart + 1]);
    } else if (d->smoothed) {
        procs->smoothPolygon(kVerbFrame, d->block);
    } else {
        procs->polygon(kVerbFrame, d->block);
    }
    return 0;
}

void DrawInTiles(const TileDrawing& drawing, const LongPt* first, int32_t count)
{
    if (LivePortProcs() == nullptr || count < 1)
        return;
    LongRect r;
    LongRectOfPoints(&r, first, static_cast<int16_t>(count > 32767 ? 32767 : count), 1);
    gDrawing = &drawing;
    ForEachPageTile(&r, &DrawOnTile, 0);
    gDrawing = nullptr;
}

bool PolygonToolCurrent()
{
    return GetAppGlobalShort(kVarCurrentTool) == kPolygonTool;
}

} // namespace

void XorPolygonPath(const PointBlock* points, const int16_t pen[2], int16_t smoothed)
{
    if (points == nullptr || LivePortProcs() == nullptr || BlockCount(points) < 1)
        return;
    SetInvertingPen(pen);
    DrawInTiles(TileDrawing{points, smoothed, 0}, &BlockPoints(points)[1], BlockCount(points));
}

void XorPolygonPathOfHandle(Handle points, const int16_t pen[2])
{
    const PointBlock* block = LockCheckedPointBlock(points);
    if (block != nullptr)
        XorPolygonPath(block, pen, 0);
}

void XorPolygonEdge(const PointBlock* points, int32_t edgeStart, const int16_t pen[2])
{
    if (points == nullptr || LivePortProcs() == nullptr || edgeStart < 1 || edgeStart >= BlockCount(points))
        return;
    SetInvertingPen(pen);
    DrawInTiles(TileDrawing{points, 0, edgeStart}, &BlockPoints(points)[edgeStart], 2);
}

int32_t InsertPointOnEdge(PointBlock* points, POINT pointer, const int16_t pen[2])
{
    if (points == nullptr)
        return -1;
    uint32_t packed = static_cast<uint16_t>(pointer.x) | (static_cast<uint32_t>(static_cast<uint16_t>(pointer.y)) << 16);
    int32_t edge = 1;
    Fixed t = HitTestPolygonEdge(points, packed, &edge);
    if (t < 0)
        return -1;
    XorPolygonEdge(points, edge, pen);
    if (InsertPolygonPointAt(points, edge, t) != 0) {
        XorPolygonEdge(points, edge, pen);
        return -1;
    }
    XorPolygonEdge(points, edge, pen);
    XorPolygonEdge(points, edge + 1, pen);
    return edge;  // the new point is point edge + 1
}

int16_t InsertPolygonPointAfter(PointBlock* points, int32_t i, int16_t, const int16_t[2])
{
    if (points == nullptr)
        return 0;
    int32_t count = BlockCount(points);
    if (count < 1)
        return 0;
    if (i >= count)
        i = count - 1;
    if (i < 0)
        i = 0;
    LongPt* p = BlockPoints(points);
    // Points i + 2 .. count move up by one; point i + 1 is repeated.
    std::memmove(&p[i + 2], &p[i + 1], 8 * static_cast<size_t>(count - i));
    points->count = static_cast<uint32_t>(count + 1);
    return 0;
}

int32_t MinimumPolygonPoints(int16_t closed, int16_t smoothed)
{
    if (closed)
        return smoothed ? 5 : 4;
    return smoothed ? 4 : 2;
}

int16_t DeletePolygonPointAt(int32_t i, PointBlock* points, int16_t smoothed)
{
    if (points == nullptr)
        return -1;
    int32_t count = BlockCount(points);
    bool closed = IsClosed(points);
    if (i < 0 || i >= count || count < MinimumPolygonPoints(closed, smoothed))
        return -1;
    LongPt* p = BlockPoints(points);
    std::memmove(&p[i + 1], &p[i + 2], 8 * static_cast<size_t>(count - i - 1));
    points->count = static_cast<uint32_t>(count - 1);
    if (closed && i == count - 1)
        p[1] = p[count - 1];
    return 0;
}

int16_t DeletePolygonPoint(PointBlock* points, int16_t object, int32_t i, int16_t smoothed,
                           const int16_t pen[2])
{
    if (points == nullptr)
        return -1;
    int32_t count = BlockCount(points);
    bool closed = IsClosed(points);
    if (i < 0 || i >= count || count < MinimumPolygonPoints(closed, smoothed)) {
        MessageBeep(0);
        return -1;
    }
    XorPolygonPath(points, pen, smoothed);
    DeletePolygonPointAt(i, points, smoothed);
    XorPolygonPath(points, pen, smoothed);
    // The point that takes the deleted one's place, or the one before it when
    // the last point went.
    int32_t kept = i + 1 <= BlockCount(points) ? i + 1 : BlockCount(points);
    DeselectAllPoints();
    if (kept >= 1)
        SelectPoint(object, static_cast<int16_t>(kept));
    return 0;
}

int16_t ClosePolygonPath(PointBlock* points, int32_t i, int32_t count)
{
    if (points == nullptr || count < 3 || count != BlockCount(points) || (i != 0 && i != count - 1)) {
        MessageBeep(0);
        return -1;
    }
    LongPt* p = BlockPoints(points);
    p[count + 1] = p[1];
    points->count = static_cast<uint32_t>(count + 1);
    if (PolygonToolCurrent())
        SetCurrentTool(kSelectionTool);
    return 0;
}

void RotatePolygonStart(PointBlock* points, int32_t n, int16_t pullBack)
{
    if (points == nullptr)
        return;
    int32_t count = BlockCount(points);
    if (count < 2)
        return;
    LongPt* p = BlockPoints(points);
    n %= count;
    if (n < 0)
        n += count;
    // Each turn drops the old start (the closing point repeats it) and closes
    // the path again on the new start.
    for (int32_t k = 0; k < n; ++k) {
        std::memmove(&p[1], &p[2], 8 * static_cast<size_t>(count - 1));
        p[count] = p[1];
    }
    if (pullBack && count >= 3)
        PullEndPointBack(&p[count - 3]);
}

void RotatePathStartInHandle(Handle points, int16_t n, int16_t pullBack)
{
    PointBlock* block = LockCheckedPointBlock(points);
    if (block != nullptr)
        RotatePolygonStart(block, n, pullBack);
}

void OpenOrClosePolygonAt(PointBlock* points, int32_t i, int16_t closed, int16_t smoothed,
                          const int16_t pen[2])
{
    if (points == nullptr)
        return;
    DeselectAllPoints();
    XorPolygonPath(points, pen, smoothed);
    if (closed)
        RotatePolygonStart(points, i, 1);
    else
        ClosePolygonPath(points, i, BlockCount(points));
    XorPolygonPath(points, pen, smoothed);
}
