#include "shapes/geometry/path_records.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/app_globals.h"
#include "core/memory.h"
#include "document/object_attributes.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_disposal.h"
#include "document/object_helpers.h"
#include "document/object_table.h"
#include "shapes/geometry/area_length.h"
#include "shapes/geometry/point_block.h"
#include "shapes/geometry/point_reduction.h"
#include "shapes/kinds/arrow_styles.h"
#include "shapes/kinds/line_bounds.h"
#include "shapes/kinds/line_objects.h"
#include "shapes/pointedit/point_geometry.h"
#include "win/global_memory.h"

namespace {

constexpr int32_t kAppGlobalScaleStep = 13;
constexpr int32_t kAppGlobalWireFrame = 51;
constexpr int32_t kAppGlobalPostScriptView = 53;

ObjectRecord* Record(int16_t object)
{
    return IsObjectIdInUse(object) ? GetObjectRecord(object) : nullptr;
}

// The record's 8.8 pen dimension widened to 16.16 and halved.
Fixed HalfPen(int8_t whole, uint8_t fraction)
{
    return (static_cast<int32_t>(whole) * 256 + fraction) * 128;
}

// The point count of the object's block, bounded by the data it has; -1
// without a block.
int32_t ObjectPointCount(int16_t object)
{
    const uint8_t* data = static_cast<const uint8_t*>(GetObjectDataPtr(object));
    uint32_t size = GetObjectRecord(object)->dataSize;
    if (data == nullptr || size < sizeof(PointBlock))
        return -1;
    uint32_t count;
    std::memcpy(&count, data + offsetof(PointBlock, count), sizeof count);
    uint32_t room = (size - sizeof(PointBlock)) / sizeof(LongPt);
    return static_cast<int32_t>(count < room ? count : room);
}

void ApplySmooth(int16_t object, int16_t mode)
{
    ObjectRecord* r = GetObjectRecord(object);
    if (r->kind != kKindPolygon)
        return;
    bool smooth = mode == kSmooth || (mode == kToggleSmooth && (r->flags & kObjectSmoothed) == 0);
    int32_t count = ObjectPointCount(object);
    if (count <= 2)
        smooth = false;
    r = GetObjectRecord(object);
    if (smooth)
        r->flags |= kObjectSmoothed;
    else
        r->flags &= static_cast<uint16_t>(~kObjectSmoothed);
}

// The object's points copied into the scratch handle, or 0.
Handle ScratchPoints(int16_t object)
{
    if (CopyObjectDataToScratch(object) != 0)
        return 0;
    Handle scratch = ObjectDataScratchHandle();
    if (LockCheckedPointBlock(scratch) == nullptr)
        return 0;
    return scratch;
}

// A smoothed polygon's scratch points as cubic segments; the scratch handle is
// kept current when the conversion replaced it.
bool ScratchToBezier(Handle* scratch)
{
    int16_t done = SmoothedPolygonToBezier(scratch);
    SetObjectDataScratchHandle(*scratch);
    return done != 0;
}

bool IsSmoothedPath(const ObjectRecord* r)
{
    return r->kind == kKindPolygonVariant || (r->flags & kObjectSmoothed) != 0;
}

void ObjectSize(int16_t object, Fixed* w, Fixed* h)
{
    LongRect r;
    GetObjectLongRect(&r, object);
    *w = std::abs(r.right - r.left);
    *h = std::abs(r.bottom - r.top);
}

} // namespace

int16_t GetPenHalfWidth(int16_t object, LongPt* out)
{
    if (out == nullptr)
        return 0;
    out->h = out->v = 0;
    const ObjectRecord* r = Record(object);
    if (r == nullptr)
        return 0;
    if (GetAppGlobalShort(kAppGlobalWireFrame) != 0) {
        out->h = out->v = 1;
        return 1;
    }
    if (r->penPattern != 0) {
        out->h = HalfPen(r->penWidth, r->penWidthFrac);
        out->v = HalfPen(r->penHeight, r->penHeightFrac);
    }
    if (GetAppGlobalShort(kAppGlobalPostScriptView) != 0)
        out->h = out->v = out->h > out->v ? out->h : out->v;
    if (out->h == 0 && out->v == 0 && IsObjectInPointEdit(object) != 0)
        out->h = out->v = 1;
    return out->h != 0 || out->v != 0 ? 1 : 0;
}

int16_t HasFewPoints(int16_t object)
{
    if (Record(object) == nullptr)
        return 1;
    return ObjectPointCount(object) <= 3 ? 1 : 0;
}

Handle CopyObjectPointBlock(int16_t object)
{
    if (!IsObjectIdInUse(object))
        return 0;
    uint32_t size = GetObjectRecord(object)->dataSize;
    const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(object));
    if (!data || size < sizeof(PointBlock) || size > 0x7FFFFFF0u)
        return 0;
    Handle copy = NewHandle(static_cast<int32_t>(size), GMEM_MOVEABLE);
    auto* block = copy ? static_cast<PointBlock*>(HLock(copy)) : nullptr;
    if (!block) {
        DisposeHandle(copy);
        return 0;
    }
    std::memcpy(block, GetObjectDataPtr(object), size);
    uint32_t room = (size - sizeof(PointBlock)) / sizeof(LongPt);
    if (static_cast<int32_t>(block->count) < 0 || block->count > room)
        block->count = room;
    return copy;
}

bool ReadObjectLine(int16_t line, LineData* out)
{
    const ObjectRecord* r = Record(line);
    if (r == nullptr || r->kind != kKindLine)
        return false;
    const uint8_t* data = static_cast<const uint8_t*>(GetObjectDataPtr(line));
    return data != nullptr && ReadLineData(data, static_cast<int32_t>(r->dataSize), out) != 0;
}

void GetLineEnds(int16_t line, LongRect* out)
{
    LineData data;
    if (out == nullptr || !ReadObjectLine(line, &data))
        return;
    GetObjectRecord(line)->param1 = LineDataEnds(&data, out);
}

void OffsetLineData(int16_t line, Fixed dh, Fixed dv)
{
    LineData data;
    if (!ReadObjectLine(line, &data))
        return;
    OffsetLineEnds(&data, dh, dv);
    WriteLineData(&data, static_cast<uint8_t*>(GetObjectDataPtr(line)));
}

void SetPolygonSmooth(int16_t object, int16_t mode)
{
    // The linked chain comes from document data: each object is changed once,
    // so a cycle neither loops nor toggles an object twice.
    std::vector<bool> seen(static_cast<size_t>(kObjectTableLimit) + 1);
    while (object > kSelectionObject && Record(object) != nullptr && !seen[static_cast<size_t>(object)]) {
        seen[static_cast<size_t>(object)] = true;
        ApplySmooth(object, mode);
        object = GetObjectRecord(object)->linked;
    }
}

int16_t ReduceAndSmoothPolygon(int16_t object)
{
    const ObjectRecord* r = Record(object);
    if (r == nullptr || r->kind != kKindPolygon || ObjectPointCount(object) <= 5)
        return 0;
    int32_t size = static_cast<int32_t>(r->dataSize);
    Handle copy = NewHandle(size, 0);
    void* to = copy ? HLock(copy) : nullptr;
    if (to == nullptr) {
        if (copy)
            DisposeHandle(copy);
        return kReduceNoCopy;
    }
    std::memcpy(to, GetObjectDataPtr(object), static_cast<size_t>(size));
    // Only the count the data can hold is handed on.
    int32_t count = ObjectPointCount(object);
    std::memcpy(static_cast<uint8_t*>(to) + offsetof(PointBlock, count), &count, sizeof count);
    ReducePoints(&copy, kReducePlain, GetAppGlobalShort(kAppGlobalScaleStep));
    if (MemError() != 0) {
        DisposeHandle(copy);
        return kReduceNoMemory;
    }
    int16_t stored = SetObjectDataFromHandle(object, copy, GetHandleSize(copy));
    DisposeHandle(copy);
    if (stored != 1)
        return kReduceNotStored;
    SetPolygonSmooth(object, kSmooth);
    return 0;
}

int16_t ConvertPolygonToLine(int16_t object)
{
    const ObjectRecord* r = Record(object);
    if (r == nullptr || (r->kind != kKindPolygon && r->kind != kKindPolygonVariant))
        return 0;
    int32_t count = ObjectPointCount(object);
    if (count < 1)
        return 0;
    const uint8_t* points = static_cast<const uint8_t*>(GetObjectDataPtr(object)) + sizeof(PointBlock);
    LongPt first, last;
    std::memcpy(&first, points, sizeof first);
    std::memcpy(&last, points + (count - 1) * sizeof(LongPt), sizeof last);
    LineData line = {};
    SetLineDataPoints(&line, &first, &last);
    line.arrows = CurrentArrowStyle();
    uint8_t bytes[kLineDashOffset];
    WriteLineData(&line, bytes);
    // The data is replaced before the record changes kind, so a failure
    // leaves a whole polygon rather than a line without line data.
    int16_t stored = ResizeObjectData(object, kLineDashOffset);
    uint8_t* data = stored == 1 ? static_cast<uint8_t*>(GetObjectDataPtr(object)) : nullptr;
    if (data == nullptr)
        return stored == 1 ? memFullErr : stored;
    std::memcpy(data, bytes, sizeof bytes);
    ObjectRecord* record = GetObjectRecord(object);
    record->flags &= static_cast<uint16_t>(~kObjectSmoothed);
    int16_t companion = record->companion;
    record->companion = 0;
    record->kind = kKindLine;
    record->param1 = 0;
    record->param2 = 0;
    if (companion > kSelectionObject && companion != object && IsObjectIdInUse(companion))
        DisposeObject(companion);
    RecalcLineBounds(object);
    return 0;
}

long double ComputeObjectArea(int16_t object)
{
    const ObjectRecord* r = Record(object);
    if (r == nullptr)
        return 0;
    Fixed w, h;
    ObjectSize(object, &w, &h);
    long double area = 0;
    switch (r->kind) {
    case kKindRectangle:
        area = RectangleArea(w, h);
        break;
    case kKindRoundRect:
        area = RoundRectArea(w, h, r->param1, r->param2);
        break;
    case kKindOval:
        area = OvalArea(w, h);
        break;
    case kKindArc: {
        LongRect bounds;
        GetObjectLongRect(&bounds, object);
        area = ArcArea(&bounds, r->param1, r->param2);
        break;
    }
    case kKindPolygon:
    case kKindPolygonVariant:
    case kKindBezier: {
        bool smoothed = IsSmoothedPath(r);
        bool curve = r->kind == kKindBezier;
        Handle scratch = ScratchPoints(object);
        if (scratch == 0)
            return 0;
        if (curve)
            area = BezierPathArea(scratch);
        else if (smoothed)
            area = ScratchToBezier(&scratch) ? BezierPathArea(scratch) : 0;
        else
            area = PolygonArea(scratch);
        break;
    }
    default:
        return 0;
    }
    return std::fabs(area);
}

Fixed ComputeObjectLength(int16_t object)
{
    const ObjectRecord* r = Record(object);
    if (r == nullptr)
        return 0;
    Fixed w, h;
    ObjectSize(object, &w, &h);
    switch (r->kind) {
    case kKindLine: {
        LongRect bounds;
        GetObjectLongRect(&bounds, object);
        return PointDistance({bounds.top, bounds.left}, {bounds.bottom, bounds.right});
    }
    case kKindRectangle:
        return RectanglePerimeter(w, h);
    case kKindRoundRect:
        return RoundRectPerimeter(w, h, r->param1, r->param2);
    case kKindOval:
        return OvalPerimeter(w, h);
    case kKindArc: {
        LongRect bounds;
        GetObjectLongRect(&bounds, object);
        return ArcLength(&bounds, r->param1, r->param2);
    }
    case kKindPolygon:
    case kKindPolygonVariant:
    case kKindBezier: {
        bool smoothed = IsSmoothedPath(r);
        bool curve = r->kind == kKindBezier;
        Handle scratch = ScratchPoints(object);
        if (scratch == 0)
            return 0;
        if (curve)
            return BezierPathLength(scratch, 0.01L);
        if (smoothed)
            return ScratchToBezier(&scratch) ? BezierPathLength(scratch, 0.01L) : 0;
        return PolylineLength(scratch);
    }
    default:
        return 0;
    }
}
