// One removal shifts every slot above it down and renumbers those objects,
// so removing a whole selection one by one costs the square of the list's
// length. Here the result of the removals in their order is worked out in
// one pass: where each object stood when its turn came, the list that is
// left, and the spare slots past its end as the shifts leave them.
#include "document/batch_layer_removal.h"

#include <cstring>

#include "core/memory.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/object_table.h"

namespace {

// Counts of removed slots below a slot (a Fenwick tree over the slots).
class RemovedBelow {
public:
    explicit RemovedBelow(int32_t slots) : counts_(static_cast<size_t>(slots) + 1, 0) {}

    void Add(int32_t slot)
    {
        for (auto i = static_cast<size_t>(slot); i < counts_.size(); i += i & (~i + 1))
            ++counts_[i];
    }

    // Removed slots in 1 .. slot.
    int32_t Through(int32_t slot) const
    {
        int32_t sum = 0;
        for (auto i = static_cast<size_t>(slot); i > 0; i -= i & (~i + 1))
            sum += counts_[i];
        return sum;
    }

private:
    std::vector<int32_t> counts_;
};

// The current layer's slots when every one of slots 1 .. live - 1 holds a
// distinct object of the table whose zIndex is its slot; null otherwise.
uint16_t* WholeCurrentList(int32_t live, std::vector<int32_t>* slotOf)
{
    if (MultiLayerSelection())
        return nullptr;
    LayerRecord* layer = GetLayerRecord(CurrentLayer());
    if (!layer || !layer->objectList || live < 1)
        return nullptr;
    Handle list = layer->objectList;
    auto* slots = static_cast<uint16_t*>(LockDocumentHandle(list));
    if (!slots || GetHandleSize(list) / 2 < live)
        return nullptr;
    int16_t count = ObjectCount();
    slotOf->assign(static_cast<size_t>(count), 0);
    for (int32_t slot = 1; slot < live; ++slot) {
        auto id = static_cast<int16_t>(slots[slot]);
        if (id < 0 || id >= count || (*slotOf)[static_cast<size_t>(id)] != 0
            || GetObjectRecord(id)->zIndex != slot)
            return nullptr;
        (*slotOf)[static_cast<size_t>(id)] = slot;
    }
    return slots;
}

} // namespace

void RemoveEachObjectFromLayer(const std::vector<int16_t>& objects)
{
    const int32_t live = CurrentLayerLiveEntries();
    std::vector<int32_t> slotOf;
    uint16_t* slots = WholeCurrentList(live, &slotOf);
    if (!slots) {
        for (int16_t object : objects)
            RemoveObjectFromLayer(object);
        return;
    }
    std::vector<bool> removed(static_cast<size_t>(live), false);
    RemovedBelow below(live);
    // Each removal leaves its list's last id in the slot past the new end.
    std::vector<uint16_t> tail;
    int32_t top = live - 1;
    int32_t left = live;
    for (int16_t object : objects) {
        RaiseChangeCounter();
        if (object < 0 || object >= static_cast<int16_t>(slotOf.size()))
            continue;
        int32_t slot = slotOf[static_cast<size_t>(object)];
        if (slot == 0 || removed[static_cast<size_t>(slot)])
            continue;
        tail.push_back(slots[top]);
        GetObjectRecord(object)->zIndex = static_cast<int16_t>(slot - below.Through(slot - 1));
        removed[static_cast<size_t>(slot)] = true;
        below.Add(slot);
        --left;
        while (top >= 1 && removed[static_cast<size_t>(top)])
            --top;
    }
    if (left == live)
        return;
    int32_t kept = 1;
    for (int32_t slot = 1; slot < live; ++slot) {
        if (removed[static_cast<size_t>(slot)])
            continue;
        auto id = static_cast<int16_t>(slots[slot]);
        slots[kept] = static_cast<uint16_t>(id);
        GetObjectRecord(id)->zIndex = static_cast<int16_t>(kept);
        ++kept;
    }
    for (size_t r = 0; r < tail.size(); ++r)
        slots[live - 1 - static_cast<int32_t>(r)] = tail[r];
    SetCurrentLayerLiveEntries(static_cast<uint16_t>(left));
}
