#include "shapes/kinds/conversion_records.h"

#include <cstring>
#include <utility>

#include "core/alerts.h"
#include "core/app_globals.h"
#include "core/four_char_code.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "document/groups.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_disposal.h"
#include "document/object_helpers.h"
#include "document/object_table.h"
#include "paint/paint_object_kind.h"
#include "render/default_service_procs.h"
#include "shapes/geometry/object_point_lists.h"
#include "shapes/geometry/path_bounds.h"
#include "shapes/geometry/path_records.h"
#include "shapes/geometry/point_reduction.h"
#include "shapes/kinds/line_objects.h"
#include "shapes/kinds/object_styles.h"
#include "shell/app/interface_drawing.h"
#include "win/global_memory.h"
#include "win/resource.h"

namespace {

constexpr int32_t kAppGlobalScaleStep = 13;
constexpr int16_t kTextTypeRawPostScript = 35;
constexpr int32_t kTextTypeOffset = 22;
constexpr int32_t kToolMsgCombine = 185;
constexpr int16_t kCombineToolMissing = 7067;

int16_t gCombineWarned;  // the missing combine tool was reported in this run

Fixed PenOf(int8_t whole, uint8_t fraction)
{
    return static_cast<Fixed>(static_cast<uint32_t>(static_cast<int32_t>(whole)) << 16) | (fraction << 8);
}

Fixed WholeFixed(int32_t n)
{
    return static_cast<Fixed>(static_cast<uint32_t>(n) << 16);
}

uint16_t ResolutionOf(int16_t magnification)
{
    switch (magnification) {
    case -32: return 2540;
    case -16: return 1270;
    case -8: return 635;
    case -4: return 300;
    case -3: return 216;
    case -2: return 150;
    default: return 72;
    }
}

// A copy of the object's data in a new handle, taken through the scratch
// handle; 0 when either fails.
Handle CopyPointData(int16_t object)
{
    if (CopyObjectDataToScratch(object) != 0)
        return 0;
    Handle scratch = ObjectDataScratchHandle();
    int32_t size = scratch ? GetHandleSize(scratch) : 0;
    const void* from = scratch ? HLock(scratch) : nullptr;
    if (!from)
        return 0;
    Handle copy = NewHandle(size, GMEM_MOVEABLE);
    void* to = copy ? HLock(copy) : nullptr;
    if (!to) {
        DisposeHandle(copy);
        return 0;
    }
    std::memcpy(to, from, static_cast<size_t>(size));
    return copy;
}

// A temporary object of `kind` holding the block; 0 when it cannot be made.
int16_t TemporaryPathObject(const PointBlock* block, int16_t kind)
{
    int32_t count = BlockCount(block);
    if (count < 0 || count > (0x7FFFFFF0 / 8) - 1)
        return 0;
    int16_t id = NewObjectId();
    if (id <= kSelectionObject)
        return 0;
    if (InitObjectRecord(kind, id) != 0
        || SetObjectData(id, const_cast<PointBlock*>(block), PointBlockSize(count)) != 1) {
        DisposeObject(id);
        return 0;
    }
    RecalcPolyOrBezierBounds(id);
    return id;
}

void WarnCombineToolMissing()
{
    if (gCombineWarned)
        return;
    // Clipboard data rendered on request stays silent; the program renders
    // none of its own yet, so the warning is always due here.
    char text[255];
    if (LoadString(ProgramResourceInstance(), kCombineToolMissing, text, sizeof text) > 0)
        ShowMessageBox(text);
    gCombineWarned = 1;
}

}  // namespace

LongRect ConversionFrame(const ConversionRecord* record)
{
    LongRect r = {};
    if (record)
        std::memcpy(&r, reinterpret_cast<const uint8_t*>(record) + offsetof(ConversionRecord, frame), sizeof r);
    return r;
}

void SetConversionFrame(ConversionRecord* record, const LongRect& frame)
{
    if (record)
        std::memcpy(reinterpret_cast<uint8_t*>(record) + offsetof(ConversionRecord, frame), &frame, sizeof frame);
}

uint8_t ConversionKindCode(uint8_t kind)
{
    switch (kind) {
    case kKindPolygonVariant: return kCodePolygon;
    case kKindPicture: return kCodePicture;
    case kKindContainer: return kCodeGroup;
    default: return static_cast<uint8_t>(kind - 1);
    }
}

int16_t FillConversionRecord(ConversionRecord* out, int16_t object)
{
    if (!out || !IsObjectIdInUse(object))
        return -1;
    ConversionRecord c;
    std::memset(&c, 0, sizeof c);
    c.resample = 1;
    c.object = static_cast<uint16_t>(object);
    c.mono = IsMonoPaintObject(object) ? 1 : 0;
    c.paintDepth = static_cast<uint16_t>(GetPaintObjectMode(object));

    uint8_t kind = GetObjectRecord(object)->kind;
    if (kind == kKindContainer)
        RecalcGroupBounds(object);
    if (kind == kKindPolygon || kind == kKindBezier) {
        Handle copy = CopyPointData(object);
        if (!copy)
            return -1;
        c.points = copy;
        if (GetObjectRecord(object)->flags & kObjectSmoothed)
            c.smoothing = -1;
    }

    const ObjectRecord* r = GetObjectRecord(object);
    c.kindCode = ConversionKindCode(kind);
    c.fillIndex = r->fillPattern;
    c.penIndex = r->penPattern;
    std::memcpy(c.foreRGB, r->foreColor, sizeof c.foreRGB);
    std::memcpy(c.backRGB, r->backColor, sizeof c.backRGB);
    c.penWidth = PenOf(r->penWidth, r->penWidthFrac);
    c.penHeight = PenOf(r->penHeight, r->penHeightFrac);
    c.drawMode = static_cast<uint8_t>((r->drawMode & 7) + 1);
    c.radiusH = c.radiusV = WholeFixed(16);
    c.startAngle = 0;
    c.secondAngle = WholeFixed(90);
    if (kind == kKindRoundRect) {
        c.radiusH = WholeFixed(r->param1);
        c.radiusV = WholeFixed(r->param2);
    } else if (kind == kKindArc) {
        c.startAngle = WholeFixed(r->param1);
        c.secondAngle = WholeFixed(r->param2);
    }
    c.resolution = IsPaintObject(object) ? ResolutionOf(r->param3) : 72;
    int16_t textWord = r->param2;

    LongRect frame = {};
    LineData line;
    if (kind == kKindLine && ReadObjectLine(object, &line)) {
        LongPt a, b;
        LineDataPoints(&line, &a, &b);
        frame = LongRect{a.v, a.h, b.v, b.h};
    } else {
        GetObjectLongRect(&frame, object);
    }
    frame.bottom = static_cast<Fixed>(static_cast<uint32_t>(frame.bottom) - static_cast<uint32_t>(frame.top));
    frame.right = static_cast<Fixed>(static_cast<uint32_t>(frame.right) - static_cast<uint32_t>(frame.left));
    SetConversionFrame(&c, frame);

    ColorStruct fore, back;
    GetObjectForeColor(object, &fore);
    GetObjectBackColor(object, &back);
    std::memcpy(&c.foreColor, &fore, sizeof fore);
    std::memcpy(&c.backColor, &back, sizeof back);

    if (kind == kKindText) {
        const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(object));
        uint32_t size = GetObjectRecord(object)->dataSize;
        if (data && size >= kTextTypeOffset + 2) {
            int16_t type = static_cast<int16_t>(data[kTextTypeOffset] | (data[kTextTypeOffset + 1] << 8));
            c.rawPostScript = type == kTextTypeRawPostScript ? 1 : 0;
        }
        c.textFlag = textWord == 1 ? 1 : 0;
    }
    std::memcpy(out, &c, sizeof c);
    return 0;
}

int16_t RecordToPolygonPoints(const ConversionRecord* record, ConversionRecord* result)
{
    if (!record || !result)
        return 0;
    Handle list = GetPolygonPointList(static_cast<int16_t>(record->object));
    if (!list)
        return 0;
    if (result->kindCode == kCodeSmoothedPolygon) {
        uint8_t code = record->kindCode;
        if (code != kCodeRectangle) {
            int16_t type = code == kCodeArc ? kReduceArcTail : code == kCodeRoundRect ? kReduceAlwaysClosed : kReducePlain;
            ReducePoints(&list, type, GetAppGlobalShort(kAppGlobalScaleStep));
        }
        if (auto* block = static_cast<PointBlock*>(HLock(list)))
            block->count = static_cast<uint32_t>(GetHandleSize(list) / 8 - 1);
        result->smoothing = 1;
    }
    result->points = list;
    return 1;
}

int16_t RecordToBezierPoints(const ConversionRecord* record, ConversionRecord* result)
{
    if (!record || !result)
        return 0;
    Handle list = GetBezierPointList(static_cast<int16_t>(record->object));
    result->points = list;
    return list ? 1 : 0;
}

void SwapObjectRecords(int16_t a, int16_t b)
{
    if (a == b || !IsObjectIdInUse(a) || !IsObjectIdInUse(b))
        return;
    ObjectRecord* ra = GetObjectRecord(a);
    ObjectRecord* rb = GetObjectRecord(b);
    ObjectRecord ca, cb;
    std::memcpy(&ca, ra, sizeof ca);
    std::memcpy(&cb, rb, sizeof cb);
    std::swap(ca.parent, cb.parent);
    std::swap(ca.zIndex, cb.zIndex);
    std::memcpy(ra, &cb, sizeof cb);
    std::memcpy(rb, &ca, sizeof ca);
}

void ReleaseAuxiliaryObject(int16_t object, int16_t force)
{
    if (!IsObjectIdInUse(object))
        return;
    const ObjectRecord* r = GetObjectRecord(object);
    if (!force) {
        bool keeps = r->kind == kKindBezier || (r->kind == kKindPolygon && (r->flags & kObjectSmoothed))
                     || IsMonoPaintObject(object);
        if (keeps)
            return;
    }
    int16_t linked = r->companion;
    GetObjectRecord(object)->companion = 0;
    if (linked > kSelectionObject && linked != object)
        DisposeObject(linked);
}

int32_t CombinePointLists(const PointBlock* first, const PointBlock* second, int16_t kind)
{
    if (!first || !second || (kind != kKindPolygon && kind != kKindBezier))
        return 0;
    int16_t a = TemporaryPathObject(first, kind);
    int16_t b = a ? TemporaryPathObject(second, kind) : 0;
    int32_t answer = 0;
    if (a && b) {
        int16_t tool = FindToolIndex(FourCharCodeOf("COMB"));
        if (tool >= 0)
            answer = SendToolMessage(tool, nullptr, kToolMsgCombine,
                                     static_cast<intptr_t>(static_cast<int32_t>(a) * 65536 + b));
        else
            WarnCombineToolMissing();
    }
    if (a)
        DisposeObject(a);
    if (b)
        DisposeObject(b);
    return answer;
}
