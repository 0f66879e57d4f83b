// ObjectIdSet: a DCluster of signed 16-bit values kept ascending and without
// repeats (the selected points of a path). Indexes are 1-based, 0 = none. Its
// own operations follow those of DCluster in slot order.
#pragma once

#include <cstdint>

#include "basalt/dcluster.h"

class ObjectIdSet : public DCluster {
public:
    // slot 25: an operation that does nothing
    virtual void NoOperation();
    // slot 26: an empty set in a handle; 0, or 1 when no storage could be had
    virtual int16_t IObjectIdSet();
    // slot 27: the index of the first value not less than v, 0 when all are less
    virtual int32_t FindFirstNotLess(int16_t v);
    // slot 28: the index of v, 0 when absent
    virtual int32_t FindId(int16_t v);
    // slot 29: the index of v once present (unchanged when it already was); 0
    // when the set could not grow
    virtual int32_t AddId(int16_t v);
    // slot 30: the index v had, 0 when absent
    virtual int32_t RemoveId(int16_t v);
    // slot 31: puts the values in ascending order (signed)
    virtual void SortIds();

    // Element index, which must exist.
    int16_t IdAt(int32_t index);
};

// A new empty set in its own memory block (IObjectIdSet run), null on failure;
// its owner disposes it with Dispose.
ObjectIdSet* NewObjectIdSet();
