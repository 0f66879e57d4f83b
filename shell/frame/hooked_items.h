// Reading the menu-hook table: the 12-byte entries through which tool modules
// claim menu items (program variable 203 holds the table's handle). The tool
// host adds the entries; the frame reads them to offer commands and to keep
// the items' state.
#pragma once

#include <cstdint>

#include "core/memory.h"
#include "win/types.h"

constexpr int32_t kHookedItemSize = 12;
constexpr uint16_t kHookedItemNumberMask = 0x03FF;

struct HookedMenuItem {
    uint32_t toolCode;
    HMENU menuHandle;
    uint16_t flags;   // menu number in the low 10 bits, conditions above
    int16_t item;     // -1 or -2 any item; above 1000: 1000 more than the item
};

// The table's handle (0 when there is none) and setting it.
Handle HookedItemTable();
void SetHookedItemTable(Handle table);
// Whole entries in the table.
int32_t HookedItemCount();
// Entry `index`; FALSE outside the table.
BOOL ReadHookedItem(int32_t index, HookedMenuItem* entry);
// The first entry for (menu, item) in table order, -1 when none matches: an
// item word above 1000 stands for itself less 1000, -1 and -2 match any item.
int32_t FindHookedItem(int16_t menu, int16_t item);
