#include "shapes/geometry/path_bounds.h"

#include <cstring>

#include "core/memory.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "render/arrowheads_draw.h"
#include "render/draw_port.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "shapes/geometry/bezier.h"
#include "shapes/geometry/path_records.h"
#include "shapes/geometry/point_block.h"
#include "shapes/kinds/object_arrows.h"
#include "win/global_memory.h"

namespace {

void UniteInto(LongRect* into, const LongRect& r)
{
    if (r.left < into->left)
        into->left = r.left;
    if (r.top < into->top)
        into->top = r.top;
    if (r.right > into->right)
        into->right = r.right;
    if (r.bottom > into->bottom)
        into->bottom = r.bottom;
}

void Head(const LongPt* points, int32_t from, int32_t tip, const LongPt* pen, LongRect* work)
{
    ArrowheadBetween(&points[from], &points[tip], pen, work);
}

// Measures the heads of the points (1-based P[1..n]).
void MeasureHeads(const LongPt* p, int32_t n, int16_t perPiece, uint16_t ends, const LongPt* pen,
                  LongRect* work)
{
    bool start = (ends & 2) != 0, end = (ends & 1) != 0;
    if (ends & 8) {
        for (int32_t i = 1; i < n; i += perPiece) {
            if (perPiece == 1) {
                if (start)
                    Head(p, i + 1, i, pen, work);
                if (end)
                    Head(p, i, i + 1, pen, work);
            } else if (i + 3 <= n) {
                if (start) {
                    Head(p, i + 1, i, pen, work);
                    Head(p, i + 3, i, pen, work);
                }
                if (end) {
                    Head(p, i, i + 3, pen, work);
                    Head(p, i + 2, i + 3, pen, work);
                }
            }
        }
        return;
    }
    int32_t step = perPiece == 1 ? 1 : 3;
    if (n <= step)
        return;
    if (start)
        Head(p, 1 + step, 1, pen, work);
    if (end)
        Head(p, n - step, n, pen, work);
}

void StoreBounds(int16_t object, LongRect r)
{
    if (r.left == r.right)
        r.right += 1;
    if (r.top == r.bottom)
        r.bottom += 1;
    SetObjectLongRect(&r, object);
}

}  // namespace

void AddArrowheadBounds(int16_t object, int16_t perPiece, LongRect* rect)
{
    if (!rect || !CurrentPort() || !HasArrowheads(object))
        return;
    uint8_t arrows[32];
    if (!GetObjectArrows(object, arrows))
        return;
    Handle copy = CopyObjectPointBlock(object);
    if (!copy)
        return;
    auto* block = static_cast<PointBlock*>(HLock(copy));
    int32_t n = static_cast<int32_t>(block->count);
    // One whole piece is enough: a curve of a single segment (4 points) has
    // heads as a two-point polygon has.
    int32_t needed = perPiece == 1 ? 1 : 3;
    if (n > needed && SaveNullPortProcs()) {
        // The object's pen and heads, on a pushed port state.
        PortPushState();
        LongPt half = {0, 0};
        GetPenHalfWidth(object, &half);
        LongPt pen = {2 * half.v, 2 * half.h};
        LivePortProcs()->setPenSize(pen.h, pen.v);
        ArcArrowSetting setting;
        std::memcpy(&setting, arrows, sizeof setting);
        LivePortProcs()->setArcArrows(&setting);
        LongRect work = *rect;
        // P[1] is the first point: index 0 is the block's header.
        MeasureHeads(BlockPoints(block), n, perPiece, static_cast<uint16_t>(setting.ends), &pen, &work);
        PortPopState();
        RestorePortProcs();
        UniteInto(rect, work);
    }
    DisposeHandle(copy);
}

void RecalcPathBounds(int16_t object)
{
    if (!IsObjectIdInUse(object))
        return;
    Handle copy = CopyObjectPointBlock(object);
    if (!copy)
        return;
    LongRect r = {};
    GetPointListBounds(static_cast<PointBlock*>(HLock(copy)), &r);
    DisposeHandle(copy);
    AddArrowheadBounds(object, 1, &r);
    StoreBounds(object, r);
}

void RecalcBezierBounds(int16_t object)
{
    if (!IsObjectIdInUse(object))
        return;
    Handle copy = CopyObjectPointBlock(object);
    if (!copy)
        return;
    LongRect r = {};
    GetBezierPathBounds(static_cast<PointBlock*>(HLock(copy)), &r);
    DisposeHandle(copy);
    AddArrowheadBounds(object, 4, &r);
    StoreBounds(object, r);
}

void RecalcPolyOrBezierBounds(int16_t object)
{
    if (!IsObjectIdInUse(object))
        return;
    if (GetObjectRecord(object)->kind == kKindBezier)
        RecalcBezierBounds(object);
    else
        RecalcPathBounds(object);
}

void GetPenPixelExtent(int16_t object, int16_t minimum, int16_t out[2])
{
    if (!out)
        return;
    out[0] = out[1] = minimum;
    if (!IsObjectIdInUse(object))
        return;
    const ObjectRecord* r = GetObjectRecord(object);
    if (r->penPattern == 0)
        return;
    int16_t x = 1, y = 1;
    if (r->kind != kKindContainer) {
        LongPt half = {0, 0};
        GetPenHalfWidth(object, &half);
        x = DocLengthToWindowH(2 * half.h);
        y = DocLengthToWindowV(2 * half.v);
        if (x < 1 && half.h != 0)
            x = 1;
        if (y < 1 && half.v != 0)
            y = 1;
    }
    out[0] = x > minimum ? x : minimum;
    out[1] = y > minimum ? y : minimum;
}

int16_t SetPortPenToObjectPixels(int16_t object, int16_t minimum)
{
    int16_t extent[2];
    GetPenPixelExtent(object, minimum, extent);
    PortProcTable* procs = LivePortProcs();
    if (procs)
        procs->setPenSize(WindowLengthToDocH(extent[0]), WindowLengthToDocV(extent[1]));
    return 0;
}
