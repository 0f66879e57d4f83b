// The GDI object table: 16-bit handles over owned objects.
#include "platform/gdi/gdi_object.h"

#include "win/testing/gdi.h"

#include <vector>

namespace {

// Handle values are slot + kFirstHandle. The small values are never handed
// out: where a brush is expected (a class background) 1 to COLOR_ENDCOLORS + 1
// name system colours, so no object may have one of them.
constexpr uint32_t kFirstHandle = 32;
constexpr uint32_t kMaxSlots = 0x10000 - kFirstHandle;

struct ObjectTable {
    std::vector<std::unique_ptr<GdiObject>> slots;
    std::vector<uint32_t> freeSlots;
};

// Never destroyed: objects outlive static destruction order (a DC's destructor
// releases the objects it holds, which must still be in the table).
ObjectTable& Table()
{
    static ObjectTable* table = new ObjectTable;
    return *table;
}

GdiObject* Slot(HANDLE handle)
{
    if (handle < kFirstHandle)
        return nullptr;
    uint32_t slot = handle - kFirstHandle;
    ObjectTable& table = Table();
    if (slot >= table.slots.size())
        return nullptr;
    return table.slots[slot].get();
}

} // namespace

HANDLE GdiAddObject(std::unique_ptr<GdiObject> object)
{
    if (!object)
        return 0;
    ObjectTable& table = Table();
    uint32_t slot;
    if (!table.freeSlots.empty()) {
        slot = table.freeSlots.back();
        table.freeSlots.pop_back();
    } else {
        if (table.slots.size() >= kMaxSlots)
            return 0;
        slot = static_cast<uint32_t>(table.slots.size());
        table.slots.emplace_back();
    }
    table.slots[slot] = std::move(object);
    return static_cast<HANDLE>(slot + kFirstHandle);
}

GdiObject* GdiFindObject(HANDLE handle, GdiKind kind)
{
    GdiObject* object = Slot(handle);
    if (!object || object->kind != kind)
        return nullptr;
    return object;
}

GdiObject* GdiFindAnyObject(HANDLE handle)
{
    GdiObject* object = Slot(handle);
    return object && !object->deletePending ? object : nullptr;
}

void GdiRemoveObject(HANDLE handle)
{
    if (!Slot(handle))
        return;
    uint32_t slot = handle - kFirstHandle;
    ObjectTable& table = Table();
    // Move the object out first: its destructor may release other handles.
    std::unique_ptr<GdiObject> doomed = std::move(table.slots[slot]);
    table.freeSlots.push_back(slot);
    doomed.reset();
}

void GdiHold(HANDLE handle)
{
    if (GdiObject* object = Slot(handle))
        ++object->selectedCount;
}

void GdiRelease(HANDLE handle)
{
    GdiObject* object = Slot(handle);
    if (!object || object->selectedCount == 0)
        return;
    --object->selectedCount;
    if (object->selectedCount == 0 && object->deletePending)
        GdiRemoveObject(handle);
}

UINT WinplatTestGdiObjectCount()
{
    UINT count = 0;
    for (const std::unique_ptr<GdiObject>& object : Table().slots)
        count += object ? 1 : 0;
    return count;
}
