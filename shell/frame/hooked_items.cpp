/*
 * Keeps a table of menu items hooked by tools as packed records in one memory handle, itself
 * stored in an app global. The count comes from the handle's size, and FindHookedItem reads the
 * records in order through ReadHookedItem, which copies the fields out one by one.
 */
#include "shell/frame/hooked_items.h"

#include <cstring>

#include "core/app_globals.h"

namespace {

constexpr int32_t kVarMenuHookTable = 203;

} // namespace

Handle HookedItemTable()
{
    const uint8_t* place = AppGlobalAddress(kVarMenuHookTable);
    if (place == nullptr)
        return 0;
    Handle table;
    memcpy(&table, place, sizeof table);
    return table;
}

void SetHookedItemTable(Handle table)
{
    uint8_t* place = AppGlobalAddress(kVarMenuHookTable);
    if (place != nullptr)
        memcpy(place, &table, sizeof table);
}

int32_t HookedItemCount()
{
    Handle table = HookedItemTable();
    if (table == 0)
        return 0;
    int32_t size = GetHandleSize(table);
    // The division drops an incomplete record at the end.
    return size > 0 ? size / kHookedItemSize : 0;
}

BOOL ReadHookedItem(int32_t index, HookedMenuItem* entry)
{
    if (entry == nullptr || index < 0 || index >= HookedItemCount())
        return FALSE;
    const uint8_t* bytes = static_cast<const uint8_t*>(HLock(HookedItemTable()));
    if (bytes == nullptr)
        return FALSE;
    const uint8_t* record = bytes + index * kHookedItemSize;
    uint32_t handle;
    memcpy(&entry->toolCode, record, 4);
    memcpy(&handle, record + 4, 4);
    memcpy(&entry->flags, record + 8, 2);
    memcpy(&entry->item, record + 10, 2);
    // The handle takes four bytes in the record, but only the low 16 bits are used.
    entry->menuHandle = static_cast<HMENU>(handle & 0xFFFF);
    return TRUE;
}

int32_t FindHookedItem(int16_t menu, int16_t item)
{
    int32_t count = HookedItemCount();
    for (int32_t index = 0; index < count; ++index) {
        HookedMenuItem entry;
        if (!ReadHookedItem(index, &entry))
            return -1;
        if ((entry.flags & kHookedItemNumberMask) != static_cast<uint16_t>(menu))
            continue;
        // A stored 1003 matches item 3, while -1 and -2 match any item of the menu. The first
        // match wins, so a catch-all entry hides later ones.
        int16_t stored = entry.item > 1000 ? static_cast<int16_t>(entry.item - 1000) : entry.item;
        if (stored == item || stored == -1 || stored == -2)
            return index;
    }
    return -1;
}
