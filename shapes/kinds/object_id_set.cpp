#include "shapes/kinds/object_id_set.h"

#include <cstring>
#include <new>

#include "core/memory.h"

namespace {

int16_t ReadId(const signed char* element)
{
    int16_t v;
    std::memcpy(&v, element, sizeof v);
    return v;
}

int8_t IsNotLess(signed char* element, intptr_t v)
{
    return ReadId(element) >= v ? 1 : 0;
}

} // namespace

void ObjectIdSet::NoOperation() {}

int16_t ObjectIdSet::IObjectIdSet()
{
    return ICluster(sizeof(int16_t), 1);
}

int16_t ObjectIdSet::IdAt(int32_t index)
{
    signed char* element = GetClusterObjPtr(index);
    return element != nullptr ? ReadId(element) : 0;
}

int32_t ObjectIdSet::FindFirstNotLess(int16_t v)
{
    return FindItem1(&IsNotLess, v);
}

int32_t ObjectIdSet::FindId(int16_t v)
{
    int32_t i = FindFirstNotLess(v);
    return i != 0 && IdAt(i) == v ? i : 0;
}

int32_t ObjectIdSet::AddId(int16_t v)
{
    int32_t i = FindFirstNotLess(v);
    if (i != 0 && IdAt(i) == v)
        return i;
    signed char item[sizeof v];
    std::memcpy(item, &v, sizeof v);
    if (i != 0)
        return Insert(item, i);
    // Add answers the old count when the set cannot grow: that is no index.
    int32_t before = GetNumItems();
    Add(item);
    return GetNumItems() > before ? GetNumItems() : 0;
}

int32_t ObjectIdSet::RemoveId(int16_t v)
{
    int32_t i = FindId(v);
    if (i != 0)
        Remove(i);
    return i;
}

void ObjectIdSet::SortIds()
{
    int32_t count = GetNumItems();
    for (int32_t i = 1; i < count; ++i)
        for (int32_t j = i + 1; j <= count; ++j)
            if (IdAt(j) < IdAt(i))
                SwapObjects(i, j);
}

ObjectIdSet* NewObjectIdSet()
{
    void* block = NewPtrClear(sizeof(ObjectIdSet));
    if (block == nullptr)
        return nullptr;
    ObjectIdSet* set = new (block) ObjectIdSet();
    if (set->IObjectIdSet() != 0) {
        set->Dispose();
        return nullptr;
    }
    return set;
}
