#include "paint/paint_object_kind.h"

#include <cstring>

#include "document/object_data.h"
#include "document/object_table.h"

namespace {

constexpr uint32_t kDepthOffset = 26;

} // namespace

int16_t GetPaintDepth(int16_t object)
{
    if (!CurrentObjectTableBase() || !IsObjectIdInUse(object))
        return 0;
    const ObjectRecord* record = GetObjectRecord(object);
    if (record->kind != kKindPaint || uint32_t{record->dataSize} < kDepthOffset + 2)
        return 0;
    const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(object));
    if (!data)
        return 0;
    int16_t depth;
    std::memcpy(&depth, data + kDepthOffset, sizeof depth);
    return depth;
}

int16_t IsPaintObject(int16_t object)
{
    return GetPaintDepth(object) != 0 ? 1 : 0;
}

int16_t IsMonoPaintObject(int16_t object)
{
    return GetPaintDepth(object) == 1 ? 1 : 0;
}

int16_t IsColorPaintObject(int16_t object)
{
    return GetPaintDepth(object) > 1 ? 1 : 0;
}
