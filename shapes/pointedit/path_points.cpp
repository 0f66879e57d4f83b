// PathPoints.
#include "shapes/pointedit/path_points.h"

#include <cstring>
#include <new>

#include "document/object_data.h"
#include "document/object_table.h"
#include "shapes/pointedit/point_edit_list.h"

PathPoints::PathPoints(int16_t object)
    : object_(object)
{
    if (!IsPointEditPath(object))
        return;
    const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(object));
    uint32_t size = GetObjectRecord(object)->dataSize;
    if (data == nullptr || size < sizeof(PointBlock))
        return;
    PointBlock header;
    std::memcpy(&header, data, sizeof header);
    if (header.count > (size - sizeof(PointBlock)) / sizeof(LongPt))
        return;
    storage_.resize(header.count + 1);
    std::memcpy(storage_.data(), data, sizeof(PointBlock) + header.count * sizeof(LongPt));
}

PointBlock* PathPoints::block()
{
    return storage_.empty() ? nullptr : reinterpret_cast<PointBlock*>(storage_.data());
}

int32_t PathPoints::count()
{
    return storage_.empty() ? 0 : BlockCount(block());
}

LongPt& PathPoints::operator[](int32_t i)
{
    return storage_[static_cast<size_t>(i)];
}

bool PathPoints::Grow(int32_t extra)
{
    if (storage_.empty() || extra < 0)
        return false;
    size_t want = static_cast<size_t>(count()) + 1 + static_cast<size_t>(extra);
    if (want <= storage_.size())
        return true;
    try {
        storage_.resize(want);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool PathPoints::Store()
{
    if (storage_.empty())
        return false;
    return SetObjectData(object_, storage_.data(), PointBlockSize(count())) == 1;
}
