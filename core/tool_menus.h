// Tool menu items: the menu-hook table (program variable 203 holds its
// handle), the pending entries that fast-loaded tools still owe, the
// command-id counter of tool pop-ups, and the services that add items.
#pragma once

#include <cstdint>

#include "core/memory.h"
#include "win/types.h"

// Numbered program variable holding the menu-hook table's handle.
constexpr int32_t kAppGlobalMenuHookTable = 203;

// One item a tool put into a menu (12 bytes).
#pragma pack(push, 1)
struct MenuHookEntry {
    uint32_t code;        // tool code; 0 in a spent pending entry
    uint32_t menu;        // the menu holding the item, or the pop-up's own menu
    uint16_t numberFlags; // low 10 bits menu number (pop-up entry: its command id); high 6 flags
    int16_t item;         // 1-based position; +1000 replaced; -1 bar pop-up; -2 pop-up of an item
};
#pragma pack(pop)
static_assert(sizeof(MenuHookEntry) == 12, "MenuHookEntry is 12 bytes");

constexpr uint16_t kMenuNumberMask = 0x03FF;
constexpr uint16_t kMenuFlagsMask = 0xFC00;
constexpr int16_t kReplacedItemOffset = 1000;
constexpr int16_t kBarPopupItem = -1;
constexpr int16_t kItemPopupItem = -2;
constexpr int16_t kFirstToolCommandId = 70;
constexpr int16_t kToolCommandIdLimit = 236;

// A pop-up handed to AddToolMenuItem: its menu handle, then its title text
// (NUL-terminated) right behind it, as the menu primitives' PopupMenuRecord.
#pragma pack(push, 1)
struct ToolPopup {
    HMENU menu;
    char title[1]; // the title continues past this field
};
#pragma pack(pop)

Handle MenuHookTable();
// Installs a table (start-up makes an empty one; 0 forgets it).
void SetMenuHookTable(Handle table);
// The first entry for (menu number, item) in table order, -1 when none: an
// item word above 1000 stands for itself less 1000, -1 and -2 match any item.
int16_t FindMenuHookEntry(int16_t menu, int16_t item);
int16_t MenuHookCount();
// The entry at `index`, copied out; FALSE outside the table.
BOOL GetMenuHookEntry(int16_t index, MenuHookEntry* entry);
// Frees the table (shut-down).
void DisposeMenuHookTable();

// The pending table (from the fast-load list); taken over.
Handle PendingMenuTable();
void SetPendingMenuTable(Handle table);
// Marks every pending entry of `code` spent; answers how many were.
int16_t ClearPendingMenuEntries(uint32_t code);
// Loads every tool that still owes items to the pop-up's menu (a load spends
// the tool's pending entries), or only the first when stopAfterFirst. 1 when
// there is no pending table or it stopped after one load, else 0.
int16_t LoadToolsForMenu(HMENU popup, int16_t stopAfterFirst);

// The counter of pop-up command ids (70 at start-up), the number the menu
// primitives renumber the next pop-up with.
int16_t ToolCommandIdCounter();
void ResetToolCommandIds();

// Service 60. menu: number in the low 10 bits, enabling flags in the high 6.
// The item index, the pop-up's command id, or -1.
int32_t AddToolMenuItem(char* text, int16_t menu, uint32_t code, int16_t position, ToolPopup* popup);
// AddToolMenuItem for an item of a menu the caller already holds (`menu` is
// the menu of the number in menuArgument).
int32_t AddToolMenuItemTo(HMENU menu, char* text, int16_t menuArgument, uint32_t code, int16_t position,
                          ToolPopup* popup);
// Service 22: AddToolMenuItem at the fixed position of some tools.
int32_t InsertToolMenuItem(char* text, int16_t menu, uint32_t code, ToolPopup* popup);
int16_t ToolItemIndex(int16_t item);
// 1 when the first `entries` table entries hold no item of at most 1000 in
// that menu.
int16_t MenuLacksToolItems(int16_t menu, int16_t entries);
// Inserts text before the first item that does not sort lower ('&' ignored);
// answers the item count before the insertion plus 1.
int16_t InsertMenuItemSorted(HMENU menu, const char* text);
// Removes each '&' not followed by a blank.
void StripAmpersands(char* text);
