// Menus addressed the Macintosh way: a menu by its number, its items by
// 1-based positions (separators count), and a command by menu number x 256 +
// item position. The "high" arguments are the other half of a far menu value
// that callers pass; they are ignored.
#pragma once

#include <cstdint>

#include "core/tool_menus.h"
#include "win/types.h"

constexpr int16_t kLastProgramMenu = 30;
constexpr int16_t kToolMenuNumber = 26;       // found in the menu-hook table
constexpr int kMenuItemTextMax = 256;         // characters GetMenuItemText copies
constexpr int16_t kSubmenuMark = 27;

// A pop-up as callers hand it over: its menu handle, the title text right
// behind it (NUL-terminated).
#pragma pack(push, 1)
struct PopupMenuRecord {
    HMENU menu;
};
#pragma pack(pop)
static_assert(sizeof(PopupMenuRecord) == 2, "the title follows the 16-bit handle");
static_assert(sizeof(ToolPopup) == sizeof(PopupMenuRecord) + 1, "a ToolPopup is a PopupMenuRecord and its title");
inline const char* PopupMenuTitle(const PopupMenuRecord* popup)
{
    return reinterpret_cast<const char*>(popup + 1);
}

// The handles of the program's own menus (1-25 and 27-30), kept from start-up.
void SetProgramMenuHandle(int16_t number, HMENU menu);
void ClearProgramMenuHandles();

HMENU GetMenuHandleByNumber(int16_t number);
// The program menu's number, or the word at +8 of the first menu-hook entry
// for that menu; 0 when unknown. Pop-ups are renumbered with the tool
// command-id counter (ToolCommandIdCounter).
int16_t GetMenuNumber(HMENU menu, int16_t high);
int16_t CountMItems(HMENU menu);
// Adds number x 256 to the command id of every item that has a text.
void RenumberMenuItems(HMENU menu, int16_t number);
// Renumbers the pop-up and inserts it into the frame window's menu bar after
// its first `position` items (at the end for position < 1).
void InsertPopupInMenuBar(const PopupMenuRecord* popup, int16_t position);
// 1 when both menus have the same item texts in the same order.
int16_t MenusEqual(HMENU a, int16_t high, HMENU b);
void DeleteMenuItem(HMENU menu, int16_t item);
int16_t NextMenuItemId(HMENU menu, int16_t high);
// Inserts at 0-based index after + 1 (item after + 2); after = -2 or an index
// past the last item appends. A text beginning with "-" is a separator.
void InsertMenuItem(HMENU menu, int16_t high, const char* text, int16_t after);
void AppendMenuItemOrPopup(HMENU menu, int16_t high, const char* text, const PopupMenuRecord* popup);
void AppendBitmapMenuItem(HMENU menu, int16_t high, HBITMAP bitmap, const PopupMenuRecord* popup);
// A pop-up goes to 0-based index position itself; a text item to position + 1.
void InsertMenuItemOrPopup(uint32_t menu, const char* text, const PopupMenuRecord* popup, int16_t position);
// Keeps the item's state, its sub-menu and command id; a new text without a
// tab keeps the old text's shortcut (from its tab on).
void SetMenuItemText(HMENU menu, int16_t high, int16_t item, const char* text);
// The item's text in out (kMenuItemTextMax + 1 bytes); answers its length.
int16_t GetMenuItemText(HMENU menu, int16_t high, int16_t item, char* out);
void EnableItem(HMENU menu, int16_t high, int16_t item);
void DisableItem(HMENU menu, int16_t high, int16_t item);
void EnableAllItems(HMENU menu, int16_t high);
void DisableAllItems(HMENU menu, int16_t high);
void CheckItem(HMENU menu, int16_t high, int16_t item, int16_t on);
// 1 and the title of the pop-up in the frame window's menu bar (searched
// through sub-menus), without "&", cut at the first "." or tab, one trailing
// blank dropped; 0 when it is not there. out holds kMenuItemTextMax + 1.
int16_t GetPopupTitle(HMENU popup, char* out);
// kSubmenuMark for an item that opens a sub-menu, else 0.
int16_t GetItemSubmenuMark(HMENU menu, int16_t item);
int16_t GetItemCheckMarkStub();
