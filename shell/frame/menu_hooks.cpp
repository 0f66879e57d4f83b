/*
 * Reads the table that ties menu items to tool modules. A program global holds the table's handle,
 * and its block is a run of fixed-size records, counted from the block's size, decoded one at a
 * time and searched in order.
 */
#include "shell/frame/menu_hooks.h"

#include <cstring>

#include "core/app_globals.h"

namespace {

constexpr int32_t kVarMenuHookTable = 203;

} // namespace

Handle MenuHookTable()
{
    const uint8_t* place = AppGlobalAddress(kVarMenuHookTable);
    if (place == nullptr)
        return 0;
    Handle table;
    memcpy(&table, place, sizeof table);
    return table;
}

void SetMenuHookTable(Handle table)
{
    uint8_t* place = AppGlobalAddress(kVarMenuHookTable);
    if (place != nullptr)
        memcpy(place, &table, sizeof table);
}

int32_t MenuHookEntryCount()
{
    Handle table = MenuHookTable();
    if (table == 0)
        return 0;
    int32_t size = GetHandleSize(table);
    // Division rounds down, so an incomplete record at the end is not counted.
    return size > 0 ? size / kMenuHookEntrySize : 0;
}

BOOL ReadMenuHookEntry(int32_t index, MenuHookEntry* entry)
{
    if (entry == nullptr || index < 0 || index >= MenuHookEntryCount())
        return FALSE;
    const uint8_t* bytes = static_cast<const uint8_t*>(HLock(MenuHookTable()));
    if (bytes == nullptr)
        return FALSE;
    const uint8_t* record = bytes + index * kMenuHookEntrySize;
    uint32_t handle;
    // Fields are copied from byte offsets 0, 4, 8 and 10, so the stored layout does not depend on
    // the struct's padding.
    memcpy(&entry->toolCode, record, 4);
    memcpy(&handle, record + 4, 4);
    memcpy(&entry->flags, record + 8, 2);
    memcpy(&entry->item, record + 10, 2);
    entry->menuHandle = static_cast<HMENU>(handle & 0xFFFF);
    return TRUE;
}

int32_t FindMenuHookEntry(int16_t menu, int16_t item)
{
    int32_t count = MenuHookEntryCount();
    for (int32_t index = 0; index < count; ++index) {
        MenuHookEntry entry;
        if (!ReadMenuHookEntry(index, &entry))
            return -1;
        if ((entry.flags & kMenuHookNumberMask) != static_cast<uint16_t>(menu))
            continue;
        // Values above 1000 carry an offset: 1003 matches item 3.
        int16_t stored = entry.item > 1000 ? static_cast<int16_t>(entry.item - 1000) : entry.item;
        // A stored -1 or -2 matches any item of the menu, so such an entry hides those after it.
        if (stored == item || stored == -1 || stored == -2)
            return index;
    }
    return -1;
}
