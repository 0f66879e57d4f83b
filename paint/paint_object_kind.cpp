// Which objects are paint objects, and of what depth.
#include "paint/paint_object_kind.h"

#include <cstring>

#include "document/object_data.h"
#include "document/object_table.h"

namespace {

constexpr uint32_t kDepthOffset = 26;

// The depth word of a paint object's data; 0 for anything else, and for data
// too short to hold it.
int16_t PaintDepth(int16_t id)
{
    if (!CurrentObjectTableBase() || !IsObjectIdInUse(id))
        return 0;
    const ObjectRecord* record = GetObjectRecord(id);
    if (!record || record->kind != kKindPaint)
        return 0;
    uint32_t size;
    std::memcpy(&size, &record->dataSize, sizeof size);
    if (size < kDepthOffset + sizeof(int16_t))
        return 0;
    const uint8_t* data = static_cast<const uint8_t*>(GetObjectDataPtr(id));
    if (!data)
        return 0;
    int16_t depth;
    std::memcpy(&depth, data + kDepthOffset, sizeof depth);
    return depth;
}

} // namespace

int16_t IsMonoPaintObject(int16_t id)
{
    return PaintDepth(id) == 1 ? 1 : 0;
}

int16_t IsColorPaintObject(int16_t id)
{
    return PaintDepth(id) > 1 ? 1 : 0;
}

int16_t IsPaintObject(int16_t id)
{
    return PaintDepth(id) != 0 ? 1 : 0;
}
