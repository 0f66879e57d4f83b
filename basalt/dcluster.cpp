#include "basalt/dcluster.h"

#include <cstring>
#include <new>

#include "basalt/basalt.h"
#include "basalt/cstorage_object.h"
#include "core/tiled_offset.h"

void DCollection::ICollection(int16_t size)
{
    numItems = 0;
    elementSize = size;
}

int32_t DCollection::GetNumItems()
{
    return numItems;
}

int16_t DCollection::IsEmpty()
{
    return numItems == 0 ? 1 : 0;
}

// The layout helpers. An element size outside 1-32767 (a cluster that was never
// initialised) holds no element at all.

int32_t DCluster::PerStretch() const
{
    return elementSize > 0 ? static_cast<int32_t>(TiledElementsPerStretch(elementSize)) : 0;
}

int32_t DCluster::Slack() const
{
    return elementSize > 0 ? static_cast<int32_t>(kTileSize % elementSize) : 0;
}

int32_t DCluster::SlotsSize(int32_t n) const
{
    if (elementSize <= 0 || n <= 0)
        return 0;
    return static_cast<int32_t>(TiledSize(static_cast<uint32_t>(n), elementSize));
}

int32_t DCluster::ElementOffset(int32_t index) const
{
    return SlotsSize(index - 1);
}

uint8_t* DCluster::StorageBytes()
{
    if (storage == nullptr)
        return nullptr;
    return static_cast<uint8_t*>(storage->DereferenceStorage());
}

int16_t DCluster::ICluster(int16_t size, int16_t inHandle)
{
    ICollection(size);
    blockSize = 3;
    slotsAllocated = 0;
    storage = BasaltServices().NewStorageObject();
    if (storage == nullptr)
        return 1;
    storage->IStorageObject(0, inHandle, 0);
    return 0;
}

void DCluster::Dispose()
{
    if (storage != nullptr)
        storage->Dispose();
    storage = nullptr;
    CObject::Dispose();
}

int16_t DCluster::Copy(void* sourceAddress)
{
    DCluster* source = static_cast<DCluster*>(sourceAddress);
    CObject::Copy(source);
    storage = nullptr;
    if (source->storage != nullptr) {
        void* block = BasaltServices().NewPtr(sizeof(CStorageObject));
        if (block == nullptr) {
            Dispose();
            return 0;
        }
        CStorageObject* copy = new (block) CStorageObject(*source->storage);
        if (copy->Copy(source->storage) == 0) {
            Dispose();
            return 0;
        }
        storage = copy;
    }
    numItems = source->numItems;
    elementSize = source->elementSize;
    return 1;
}

void DCluster::ClearCluster()
{
    numItems = 0;
    slotsAllocated = 0;
    if (storage != nullptr)
        storage->ResizeStorage(0);
}

int16_t DCluster::SetCluster(int32_t count, int32_t handle, int16_t packed)
{
    const ServiceCaller& services = BasaltServices();
    if (storage == nullptr) {
        if (handle != 0)
            services.DisposeHandle(static_cast<Handle>(handle));
        return 0;
    }
    if (handle == 0) {
        ClearCluster();
        return 1;
    }
    int32_t handleSize = services.GetHandleSize(static_cast<Handle>(handle));
    int32_t n = elementSize > 0 ? handleSize / elementSize : 0;
    int32_t need = SlotsSize(n);
    if (need == 0) {
        services.DisposeHandle(static_cast<Handle>(handle));
        ClearCluster();
        return 1;
    }
    int16_t answer = 0;
    if (storage->ResizeStorage(need) == 0) {
        slotsAllocated = n;
        const uint8_t* source = static_cast<const uint8_t*>(services.HLock(static_cast<Handle>(handle)));
        uint8_t* destination = StorageBytes();
        if (source != nullptr && destination != nullptr) {
            if (packed == 0) {
                // The handle already has the layout. The slack of its stretches
                // was counted as elements, so need may pass the handle's end.
                services.BlockMove(source, destination, need < handleSize ? need : handleSize);
            } else {
                int32_t piece = PerStretch() * elementSize;
                int32_t left = n * elementSize;
                while (left > 0) {
                    int32_t step = left < piece ? left : piece;
                    services.BlockMove(source, destination, step);
                    source += piece;
                    destination += kTileSize;
                    left -= step;
                }
            }
            answer = 1;
        }
    }
    if (count < 0)
        count = slotsAllocated;
    numItems = count < slotsAllocated ? count : slotsAllocated;
    services.DisposeHandle(static_cast<Handle>(handle));
    return answer;
}

void DCluster::SetBlockSize(int16_t n)
{
    blockSize = n;
}

int16_t DCluster::Add(signed char* item)
{
    if (numItems >= slotsAllocated)
        MoreSlots();
    if (numItems < slotsAllocated) {
        ++numItems;
        SetObject(numItems, item);
    }
    return static_cast<int16_t>(numItems);
}

int16_t DCluster::Insert(signed char* item, int32_t index)
{
    if (index < 1 || index > numItems)
        return Add(item);
    if (numItems >= slotsAllocated)
        MoreSlots();
    if (numItems >= slotsAllocated)
        return 0;
    uint8_t* base = StorageBytes();
    if (base == nullptr)
        return 0;
    int32_t c = numItems + 1;
    numItems = c;
    const ServiceCaller& services = BasaltServices();
    uint8_t* p = base + ElementOffset(index);
    services.BlockMove(p, p + elementSize, SlotsSize(c - 1) - SlotsSize(index - 1));
    // The move pushed the last element of each full stretch from the insertion
    // point on into the slack; bring each to the start of the next stretch.
    int32_t k = PerStretch();
    int32_t slack = Slack();
    if (slack != 0) {
        for (int32_t j = (index - 1) / k + 1; static_cast<int64_t>(j) * k < c; ++j) {
            uint8_t* stretch = base + static_cast<int64_t>(j) * kTileSize;
            services.BlockMove(stretch - slack, stretch, elementSize);
        }
    }
    SetObject(index, item);
    return static_cast<int16_t>(index);
}

void DCluster::Remove(int32_t index)
{
    if (index < 1 || index > numItems)
        return;
    int32_t c = numItems;
    uint8_t* base = StorageBytes();
    if (base == nullptr)
        return;
    const ServiceCaller& services = BasaltServices();
    // Everything after the element moves down, from the byte that follows it up
    // to the end of the elements in use. When the element is the last of its
    // stretch, that byte begins the slack, so the count is taken from the
    // element's end rather than from the next element's start.
    int32_t end = ElementOffset(index) + elementSize;
    uint8_t* p = base + ElementOffset(index);
    services.BlockMove(p + elementSize, p, SlotsSize(c) - end);
    // Each stretch's first element moved into the previous stretch's slack;
    // bring it down to the last slot of that stretch.
    int32_t k = PerStretch();
    int32_t slack = Slack();
    if (slack != 0) {
        for (int32_t j = (index - 1) / k + 1; static_cast<int64_t>(j) * k < c; ++j) {
            uint8_t* stretch = base + static_cast<int64_t>(j) * kTileSize;
            services.BlockMove(stretch - elementSize, stretch - elementSize - slack, elementSize);
        }
    }
    --numItems;
    if (numItems + blockSize < slotsAllocated) {
        slotsAllocated -= blockSize;
        storage->ResizeStorage(SlotsSize(slotsAllocated));
    }
}

int32_t DCluster::GetDataSize()
{
    return SlotsSize(numItems);
}

int32_t DCluster::GetData()
{
    return storage != nullptr ? static_cast<int32_t>(storage->storage) : 0;
}

int16_t DCluster::GetObject(int32_t index, signed char* out)
{
    signed char* element = GetClusterObjPtr(index);
    if (element == nullptr || out == nullptr)
        return 1;
    BasaltServices().BlockMove(element, out, elementSize);
    return 0;
}

int16_t DCluster::SetObject(int32_t index, signed char* item)
{
    signed char* element = GetClusterObjPtr(index);
    if (element == nullptr || item == nullptr)
        return 1;
    BasaltServices().BlockMove(item, element, elementSize);
    return 0;
}

void DCluster::DoForEach(ClusterItemProc function)
{
    DoForEach1(function, 0);
}

void DCluster::DoForEach1(ClusterItemProc function, intptr_t argument)
{
    if (function == nullptr || storage == nullptr || numItems <= 0)
        return;
    uint8_t* element = StorageBytes();
    if (element == nullptr)
        return;
    int32_t k = PerStretch();
    for (int32_t i = 1; i <= numItems; ++i) {
        function(reinterpret_cast<signed char*>(element), argument);
        element += elementSize;
        if (i % k == 0)
            element += Slack();
    }
}

int32_t DCluster::FindItem(ClusterTestProc test)
{
    return FindItem1(test, 0);
}

int32_t DCluster::FindItem1(ClusterTestProc test, intptr_t argument)
{
    if (test == nullptr || storage == nullptr || numItems <= 0)
        return 0;
    uint8_t* element = StorageBytes();
    if (element == nullptr)
        return 0;
    int32_t k = PerStretch();
    for (int32_t i = 1; i <= numItems; ++i) {
        if (test(reinterpret_cast<signed char*>(element), argument) != 0)
            return i;
        element += elementSize;
        if (i % k == 0)
            element += Slack();
    }
    return 0;
}

uint8_t DCluster::ObjectExists(int32_t index)
{
    return index >= 1 && index <= numItems ? 1 : 0;
}

signed char* DCluster::GetClusterObjPtr(int32_t index)
{
    if (ObjectExists(index) == 0)
        return nullptr;
    uint8_t* base = StorageBytes();
    if (base == nullptr)
        return nullptr;
    return reinterpret_cast<signed char*>(base + ElementOffset(index));
}

void DCluster::MoreSlots()
{
    if (storage == nullptr)
        return;
    if (storage->ResizeStorage(SlotsSize(slotsAllocated + blockSize)) == 0)
        slotsAllocated += blockSize;
}

void DCluster::SwapObjects(int32_t i, int32_t j)
{
    if (ObjectExists(i) == 0 || ObjectExists(j) == 0)
        return;
    uint8_t* a = reinterpret_cast<uint8_t*>(GetClusterObjPtr(i));
    uint8_t* b = reinterpret_cast<uint8_t*>(GetClusterObjPtr(j));
    if (a == nullptr || b == nullptr)
        return;
    int32_t left = elementSize;
    while (left > 0) {
        int32_t step = left >= 4 ? 4 : left >= 2 ? 2 : 1;
        uint8_t held[4];
        std::memcpy(held, a, step);
        std::memcpy(a, b, step);
        std::memcpy(b, held, step);
        a += step;
        b += step;
        left -= step;
    }
}

void DCluster::ReverseData()
{
    for (int32_t lo = 1, hi = numItems; hi > lo; ++lo, --hi)
        SwapObjects(lo, hi);
}
