#include "shapes/geometry/object_point_lists.h"

#include <cstring>
#include <vector>

#include "core/app_globals.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "document/object_fields.h"
#include "document/object_table.h"
#include "render/draw_port.h"
#include "render/path_walker.h"
#include "shapes/geometry/area_length.h"
#include "shapes/geometry/path_records.h"
#include "shapes/geometry/point_block.h"
#include "shapes/geometry/shapes_to_curves.h"
#include "shapes/kinds/line_objects.h"
#include "win/global_memory.h"

namespace {

constexpr int32_t kAppGlobalPostScriptDisplay = 53;

// Capability long 1 of a tool's descriptor.
constexpr uint32_t kCapGivesPointLists = 0x100;
constexpr uint32_t kCapNoRecordedDrawing = 0x40000;

constexpr int32_t kToolMsgConvertToPoints = 64;
constexpr int16_t kListAsk = -1;
constexpr int16_t kListWanted = 1;
constexpr int16_t kListPolygon = 1;
constexpr int16_t kListSmoothed = 2;
constexpr int16_t kListBezier = 3;

#pragma pack(push, 1)
struct PointListRequest {
    uint16_t object;
    int16_t type;
    uint32_t list;
};
#pragma pack(pop)
static_assert(sizeof(PointListRequest) == 8, "tool point-list request is 8 bytes");

// Asks the object's tool for a point list. The answered list is handed out
// only when the tool succeeded and gave one; else it is freed. Answers the
// list's type, 0 when there is none.
int16_t AskToolForPoints(int16_t object, int16_t type, Handle* list)
{
    *list = 0;
    uint32_t capability;
    int16_t tool = ExternalObjectTool(object, &capability);
    if (tool < 0 || !(capability & kCapGivesPointLists))
        return 0;
    PointListRequest request = {static_cast<uint16_t>(object), type, 0};
    int32_t result = SendToolMessage(tool, &request, kToolMsgConvertToPoints, 0);
    Handle given = request.list;
    // A list that does not hold the points its header claims is unusable.
    if (result != 0 || given == 0 || !LockCheckedPointBlock(given)) {
        if (given)
            DisposeHandle(given);
        return 0;
    }
    *list = given;
    return request.type;
}

Handle NewBlockOf(const LongPt* points, int32_t count)
{
    Handle h = NewHandle(PointBlockSize(count), GMEM_MOVEABLE);
    auto* block = h ? static_cast<PointBlock*>(HLock(h)) : nullptr;
    if (!block) {
        DisposeHandle(h);
        return 0;
    }
    block->status = 0;
    block->count = static_cast<uint32_t>(count);
    if (count > 0)
        std::memcpy(BlockPoints(block) + 1, points, static_cast<size_t>(count) * sizeof(LongPt));
    return h;
}

LongRect BoundsOf(int16_t object)
{
    LongRect r = {};
    GetObjectLongRect(&r, object);
    return r;
}

// The Bezier handle flattened, the intermediate handle freed.
Handle Flattened(Handle bezier)
{
    if (!bezier)
        return 0;
    Handle polygon = FlattenBezierToPolygon(bezier);
    DisposeHandle(bezier);
    return polygon;
}

Handle ArcSegments(int16_t object)
{
    const ObjectRecord* r = GetObjectRecord(object);
    LongRect bounds = BoundsOf(object);
    return ArcToBezierSegments(&bounds, static_cast<int16_t>(r->param1 % 360),
                               static_cast<int16_t>(r->param2 % 360));
}

bool IsSmoothedPolygon(const ObjectRecord* r)
{
    return r->kind == kKindPolygonVariant || (r->kind == kKindPolygon && (r->flags & kObjectSmoothed));
}

// A polygon list rewritten as cubic segments in place; the list is freed and
// 0 answered when that fails.
Handle PolygonListToBezier(Handle list, bool smoothed)
{
    if (!list)
        return 0;
    int16_t ok = smoothed ? SmoothedPolygonToBezier(&list) : PolygonToBezierInPlace(&list);
    if (!ok) {
        DisposeHandle(list);
        return 0;
    }
    return list;
}

}  // namespace

int16_t ExternalObjectTool(int16_t object, uint32_t* capability)
{
    if (capability)
        *capability = 0;
    if (!capability || !IsObjectIdInUse(object) || GetObjectRecord(object)->kind != kKindExternal)
        return -1;
    uint32_t code = GetObjectToolCode(object);
    int16_t index = code != 0 ? FindToolIndex(code) : static_cast<int16_t>(-1);
    const ToolRecord* record = index >= 0 ? ToolRecordAt(index) : nullptr;
    if (!record)
        return -1;
    *capability = record->descriptor.capability[1];
    return index;
}

int16_t CanConvertToPolygon(int16_t object)
{
    if (!IsObjectIdInUse(object))
        return 0;
    const ObjectRecord* r = GetObjectRecord(object);
    switch (r->kind) {
    case kKindLine:
    case kKindRectangle:
        return 1;
    case kKindPolygon:
        return (r->flags & kObjectSmoothed) ? 0 : 1;
    case kKindExternal: {
        Handle list;
        int16_t type = AskToolForPoints(object, kListAsk, &list);
        if (list)
            DisposeHandle(list);
        return type == kListPolygon ? 1 : 0;
    }
    default:
        return 0;
    }
}

int16_t CanConvertToBezier(int16_t object)
{
    if (!IsObjectIdInUse(object))
        return 0;
    switch (GetObjectRecord(object)->kind) {
    case kKindLine:
    case kKindRectangle:
    case kKindRoundRect:
    case kKindOval:
    case kKindArc:
    case kKindPolygon:
    case kKindBezier:
        return 1;
    case kKindExternal: {
        uint32_t capability;
        return ExternalObjectTool(object, &capability) >= 0 && (capability & kCapGivesPointLists) ? 1 : 0;
    }
    default:
        return 0;
    }
}

int16_t IsConvertibleToolObject(int16_t object)
{
    // The chain comes from document data: a loop ends the walk.
    std::vector<bool> seen(static_cast<size_t>(kObjectTableLimit) + 1);
    while (object > kSelectionObject && IsObjectIdInUse(object) && !seen[static_cast<size_t>(object)]) {
        seen[static_cast<size_t>(object)] = true;
        const ObjectRecord* r = GetObjectRecord(object);
        int16_t next = r->nextAttached;
        if (r->kind == kKindExternal) {
            uint32_t capability;
            if (ExternalObjectTool(object, &capability) < 0 || (capability & kCapNoRecordedDrawing))
                return 0;
            if (next == 0)
                return 1;
        } else if (next == 0) {
            return 0;
        }
        object = next;
    }
    return 0;
}

Handle FlattenBezierToPolygon(Handle bezier)
{
    PointBlock* block = LockCheckedPointBlock(bezier);
    if (!block)
        return 0;
    // The block may move while the buffer grows: the segments are copied out.
    int32_t count = BlockCount(block);
    std::vector<LongPt> points(static_cast<size_t>(count) + 1);
    std::memcpy(points.data(), block, static_cast<size_t>(PointBlockSize(count)));
    BeginPointBuffer(kPointBufferLong);
    if (DrawPort* port = CurrentPort()) {
        LongPt halfPen = {port->penHeightPixels / 2, port->penWidthPixels / 2};
        for (int32_t i = 1; i + 3 <= count; i += 4) {
            LongPt segment[4];
            std::memcpy(segment, &points[static_cast<size_t>(i)], sizeof segment);
            FlattenToPointBuffer(segment, &halfPen, 0, nullptr);
        }
    }
    Handle out = 0;
    EndPointBuffer(&out);
    return out;
}

void GetRoundRectRadii(int16_t object, Fixed* horizontal, Fixed* vertical)
{
    if (!horizontal || !vertical || !IsObjectIdInUse(object))
        return;
    const ObjectRecord* r = GetObjectRecord(object);
    int32_t w = r->param1, h = r->param2;
    if (GetAppGlobalShort(kAppGlobalPostScriptDisplay) != 0) {
        int32_t larger = w > h ? w : h;
        int32_t width = r->bounds[2] - r->bounds[0];
        int32_t height = r->bounds[3] - r->bounds[1];
        if (larger > width)
            larger = width;
        if (larger > height)
            larger = height;
        w = h = larger;
    }
    *horizontal = static_cast<Fixed>(static_cast<uint32_t>(w) << 16);
    *vertical = static_cast<Fixed>(static_cast<uint32_t>(h) << 16);
}

Handle GetPolygonPointList(int16_t object)
{
    if (!IsObjectIdInUse(object))
        return 0;
    const ObjectRecord* r = GetObjectRecord(object);
    LongRect bounds = BoundsOf(object);
    switch (r->kind) {
    case kKindLine: {
        LineData line;
        if (!ReadObjectLine(object, &line))
            return 0;
        LongPt ends[2];
        LineDataPoints(&line, &ends[0], &ends[1]);
        return NewBlockOf(ends, 2);
    }
    case kKindRectangle:
        return RectToPointBlock(&bounds);
    case kKindRoundRect: {
        Fixed ow = 0, oh = 0;
        GetRoundRectRadii(object, &ow, &oh);
        return Flattened(ShapeToBezierSegments(&bounds, ow, oh, kShapeRoundRect));
    }
    case kKindOval:
        return Flattened(ShapeToBezierSegments(&bounds, 0, 0, kShapeOval));
    case kKindArc:
        return Flattened(ArcSegments(object));
    case kKindPolygon:
    case kKindPolygonVariant:
        return CopyObjectPointBlock(object);
    case kKindBezier:
        return Flattened(CopyObjectPointBlock(object));
    case kKindExternal: {
        Handle list;
        int16_t type = AskToolForPoints(object, kListWanted, &list);
        if (type == kListPolygon)
            return list;
        if (list)
            DisposeHandle(list);
        return 0;
    }
    default:
        return 0;
    }
}

Handle GetBezierPointList(int16_t object)
{
    if (!IsObjectIdInUse(object))
        return 0;
    const ObjectRecord* r = GetObjectRecord(object);
    LongRect bounds = BoundsOf(object);
    switch (r->kind) {
    case kKindLine:
    case kKindPolygon:
    case kKindPolygonVariant: {
        bool smoothed = IsSmoothedPolygon(r);
        return PolygonListToBezier(GetPolygonPointList(object), smoothed);
    }
    case kKindRectangle:
        return ShapeToBezierSegments(&bounds, 0, 0, kShapeRectangle);
    case kKindRoundRect: {
        Fixed ow = 0, oh = 0;
        GetRoundRectRadii(object, &ow, &oh);
        return ShapeToBezierSegments(&bounds, ow, oh, kShapeRoundRect);
    }
    case kKindOval:
        return ShapeToBezierSegments(&bounds, 0, 0, kShapeOval);
    case kKindArc:
        return ArcSegments(object);
    case kKindBezier:
        return CopyObjectPointBlock(object);
    case kKindExternal: {
        Handle list;
        int16_t type = AskToolForPoints(object, kListWanted, &list);
        if (type == kListBezier)
            return list;
        if (type == kListPolygon || type == kListSmoothed)
            return PolygonListToBezier(list, type == kListSmoothed);
        if (list)
            DisposeHandle(list);
        return 0;
    }
    default:
        return 0;
    }
}
