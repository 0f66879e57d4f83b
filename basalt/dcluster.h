// DCollection, a count and an element size, and DCluster, the growable array of
// the whole program: fixed-size elements numbered from 1 in one memory handle
// owned by a CStorageObject.
//
// No element crosses a 64 KB boundary of the handle: each full 64 KB stretch
// holds k = 65536 div elementSize elements and leaves 65536 mod elementSize
// bytes unused (TiledOffset). Callers see this layout through GetData and hand
// it back through SetCluster, and it is stored in documents.
#pragma once

#include <cstdint>

#include "basalt/cobject.h"
#include "core/service_types.h"

class CStorageObject;

class DCollection : public CObject {
public:
    // slot 2
    virtual void ICollection(int16_t elementSize);
    // slot 3
    virtual int32_t GetNumItems();
    // slot 4: 1 when there are no elements
    virtual int16_t IsEmpty();

    int32_t numItems = 0;
    int16_t elementSize = 0;
};

class DCluster : public DCollection {
public:
    // slot 0: disposes the storage object (and its handle), then the cluster
    void Dispose() override;
    // slot 1: gives the copy a duplicate of the element handle
    int16_t Copy(void* source) override;
    // slot 5: answers 1 when no storage object could be had, else 0
    virtual int16_t ICluster(int16_t elementSize, int16_t inHandle);
    // slot 6: no elements, no slots; the handle stays
    virtual void ClearCluster();
    // slot 7: replaces the contents with the elements of handle, which is always
    // disposed; packed: the elements lie back to back rather than in the layout
    virtual int16_t SetCluster(int32_t count, int32_t handle, int16_t packed);
    // slot 8
    virtual void SetBlockSize(int16_t n);
    // slot 9: answers the low 16 bits of the count
    virtual int16_t Add(signed char* item);
    // slot 10: the index on success, 0 when the cluster could not grow
    virtual int16_t Insert(signed char* item, int32_t index);
    // slot 11
    virtual void Remove(int32_t index);
    // slot 12: the bytes in use
    virtual int32_t GetDataSize();
    // slot 13: the element handle
    virtual int32_t GetData();
    // slot 14: 0, or 1 when index names no element
    virtual int16_t GetObject(int32_t index, signed char* out);
    // slot 15: 0, or 1 when index names no element
    virtual int16_t SetObject(int32_t index, signed char* item);
    // slot 16
    virtual void DoForEach(ClusterItemProc function);
    // slot 17
    virtual void DoForEach1(ClusterItemProc function, intptr_t argument);
    // slot 18
    virtual int32_t FindItem(ClusterTestProc test);
    // slot 19: the index of the first element the test answers nonzero for, or 0
    virtual int32_t FindItem1(ClusterTestProc test, intptr_t argument);
    // slot 20
    virtual uint8_t ObjectExists(int32_t index);
    // slot 21: the element's address (the handle stays locked), valid until the
    // storage is next resized; null when index names no element
    virtual signed char* GetClusterObjPtr(int32_t index);
    // slot 22: blockSize more slots, when the storage can grow
    virtual void MoreSlots();
    // slot 23
    virtual void SwapObjects(int32_t i, int32_t j);
    // slot 24
    virtual void ReverseData();

    int16_t blockSize = 0;
    int32_t slotsAllocated = 0;
    CStorageObject* storage = nullptr;

protected:
    // The storage size that holds n slots, and the offset of element index.
    int32_t SlotsSize(int32_t n) const;
    int32_t ElementOffset(int32_t index) const;
    int32_t PerStretch() const;
    int32_t Slack() const;
    uint8_t* StorageBytes();
};
