// Tool private data in hidden kind-59 objects.
#include "core/tool_private_data.h"

#include <cstring>

#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_fields.h"
#include "document/object_table.h"

namespace {

// Identical bytes are looked for only up to this length.
constexpr int32_t kCompareLimit = 32767;
constexpr int16_t kFirstDataObject = 2;

bool DocumentOpen()
{
    return CurrentObjectTableBase() != nullptr && ObjectCount() > kFirstDataObject - 1;
}

// The stored length: the data size is a 32-bit count, so data of 32 KB and
// more reads back whole.
int32_t StoredLength(int16_t object)
{
    return static_cast<int32_t>(GetObjectDataSize(object));
}

} // namespace

int16_t FindToolDataObject(uint32_t code)
{
    if (!DocumentOpen())
        return -1;
    for (int16_t id = static_cast<int16_t>(ObjectCount() - 1); id >= kFirstDataObject; --id) {
        if (GetObjectKind(id) == kKindToolPrivate && GetObjectToolCode(id) == code)
            return id;
    }
    return -1;
}

int16_t GetOrCreateToolDataObject(uint32_t code)
{
    int16_t id = FindToolDataObject(code);
    if (id >= 0 || !DocumentOpen())
        return id;
    id = NewObjectId();
    if (id < kFirstDataObject)
        return -1;
    RemoveObjectFromLayer(id);
    SetObjectKind(id, kKindToolPrivate);
    SetObjectToolCode(id, code);
    return id;
}

int16_t GetToolDataHandle(uint32_t code, Handle* handle, int32_t size)
{
    int16_t id = FindToolDataObject(code);
    if (id < 0 || !handle || size < 0)
        return 1;
    int32_t stored = StoredLength(id);
    if (size == 0) {
        if (SetHandleSizeByRef(handle, stored) != 0)
            return 1;
        size = stored;
    }
    if (stored < size || GetHandleSize(*handle) < size)
        return 1;
    if (size == 0)
        return 0;
    const void* data = GetObjectDataPtr(id);
    void* to = HLock(*handle);
    if (!data || !to)
        return 1;
    memcpy(to, data, static_cast<size_t>(size));
    return 0;
}

int16_t SetToolDataPtr(uint32_t code, const void* source, int32_t size)
{
    if (size <= 0 || !source)
        return 1;
    int16_t id = GetOrCreateToolDataObject(code);
    if (id < 0)
        return 1;
    if (size > StoredLength(id) && AllocObjectData(id, size) != 1)
        return 1;
    void* data = GetObjectDataPtr(id);
    if (!data)
        return 1;
    if (size <= kCompareLimit && memcmp(data, source, static_cast<size_t>(size)) == 0)
        return 0;
    RaiseChangeCounter();
    memmove(data, source, static_cast<size_t>(size));
    return 0;
}

int16_t SetToolDataHandle(uint32_t code, Handle handle, int32_t size)
{
    if (handle == 0 || size < 0)
        return 1;
    int32_t held = GetHandleSize(handle);
    if (size == 0)
        size = held;
    if (held < size)
        return 1;
    const void* bytes = HLock(handle);
    if (!bytes)
        return 1;
    return SetToolDataPtr(code, bytes, size);
}
