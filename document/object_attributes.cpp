// Kind and attribute tests on single objects.
#include "document/object_attributes.h"

#include <cstring>

#include "core/app_globals.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "document/object_table.h"
#include "paint/paint_object_kind.h"
#include "render/draw_port.h"

namespace {

constexpr int32_t kVarEditMode = 29;
constexpr int32_t kVarPaintObject = 35;
constexpr int16_t kPaintEditing = 30;
constexpr int16_t kFirstSpecialPattern = 154;
constexpr int32_t kVarLayerDepths = 2;
constexpr int16_t kPrinterDevice = 1;
// Capability long 1 of a tool whose external objects take dashes.
constexpr uint32_t kCap1AcceptsDash = 0x4000;
constexpr int32_t kVar24BitPaint = 219;
constexpr int16_t kDeepestWithout24Bit = 8;

// Pen as a signed 8.8 value.
int32_t PenValue(int8_t whole, uint8_t fraction)
{
    return whole * 256 + fraction;
}

} // namespace

int16_t IsSpecialPattern(int16_t pattern)
{
    return pattern >= kFirstSpecialPattern ? 1 : 0;
}

int16_t IsObjectInPointEdit(int16_t object)
{
    if (object < 2 || !IsObjectIdInUse(object))
        return 0;
    // Printed objects never show their point-edit form.
    if (const DrawPort* port = CurrentPort(); port && port->deviceKind == kPrinterDevice)
        return 0;
    return (GetObjectRecord(object)->flags & kObjectPointEdit) != 0 ? 1 : 0;
}

int16_t AcceptsDash(int16_t object)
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
    case kKindPolygonVariant:
        return 1;
    case kKindExternal: {
        // Only when the object's tool is loaded and takes dashes.
        const ToolRecord* tool = ToolRecordAt(ToolIndexOfObject(object));
        return tool && (tool->descriptor.capability[1] & kCap1AcceptsDash) ? 1 : 0;
    }
    default:
        return 0;
    }
}

int16_t IsObjectDashed(int16_t object)
{
    if (!AcceptsDash(object))
        return 0;
    const ObjectRecord* r = GetObjectRecord(object);
    if (r->flags & kObjectHasDash)
        return 1;
    return r->kind == kKindLine && (r->param2 & 0x40) != 0 ? 1 : 0;
}

int16_t IsPathObject(int16_t object)
{
    if (!IsObjectIdInUse(object))
        return 0;
    uint8_t kind = GetObjectRecord(object)->kind;
    bool path = kind == kKindLine || kind == kKindArc || kind == kKindPolygon || kind == kKindBezier;
    return path ? object : 0;
}

void ScalePenToPaintZoom(int16_t object)
{
    if (!IsObjectIdInUse(object) || GetAppGlobalShort(kVarEditMode) != kPaintEditing)
        return;
    int16_t paint = GetAppGlobalShort(kVarPaintObject);
    if (!IsObjectIdInUse(paint) || GetObjectRecord(paint)->param3 >= 0)
        return;
    int32_t k = -GetObjectRecord(paint)->param3;
    ObjectRecord* r = GetObjectRecord(object);
    int32_t width = PenValue(r->penWidth, r->penWidthFrac) / k;
    int32_t height = PenValue(r->penHeight, r->penHeightFrac) / k;
    r->penWidthFrac = static_cast<uint8_t>(width % 256);
    r->penWidth = static_cast<int8_t>(width / 256);
    r->penHeightFrac = static_cast<uint8_t>(height % 256);
    r->penHeight = static_cast<int8_t>(height / 256);
}

int16_t CanEditPaintObject(int16_t object)
{
    if (!IsColorPaintObject(object))
        return 1;
    if (GetAppGlobalShort(kVarLayerDepths) == 0 || GetObjectRecord(object)->dataSize == 0)
        return 0;
    if (GetAppGlobalShort(kVar24BitPaint) != 0)
        return 1;
    return GetObjectRecord(object)->param1 <= kDeepestWithout24Bit ? 1 : 0;
}

int16_t PowerOfTwoFloor(int16_t v)
{
    if (v == 3 || v == -3)
        return v;
    int32_t magnitude = v < 0 ? -v : v;
    int32_t power = 1;
    while (power * 2 <= magnitude)
        power *= 2;
    return static_cast<int16_t>(v < 0 ? -power : power);
}

int16_t SwapBytes(void* a, void* b, int32_t n)
{
    if (!a || !b || n <= 0)
        return 0;
    auto* x = static_cast<uint8_t*>(a);
    auto* y = static_cast<uint8_t*>(b);
    for (int32_t i = 0; i < n; ++i) {
        uint8_t t = x[i];
        x[i] = y[i];
        y[i] = t;
    }
    return 0;
}
