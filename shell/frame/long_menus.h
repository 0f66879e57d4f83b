// Long menus: pop-ups with one item per font, layer or named view. Only as
// many variable items as three quarters of the screen holds are shown, then
// "More..." (item number 0xFF); every item is kept in the pop-up's long-menu
// record, and the More dialog lists them all.
//
// Also the two services that install and remove a message hook for the
// program's task.
#pragma once

#include <cstdint>

#include "win/types.h"
#include "win/user_message.h"

constexpr int16_t kLongMenuEntryTextBytes = 50;
constexpr uint16_t kMoreItemNumber = 0xFF;

// Adds the item to the pop-up's record (making it) and inserts it into the
// pop-up while the visible limit allows; at the limit "More..." is inserted
// instead. A null pop-up only appends to no menu. Answers the insert's result
// (TRUE when nothing was to be inserted).
BOOL AddLongMenuItem(HMENU popup, UINT flags, UINT id, LPCSTR text);
// AddLongMenuItem at a 1-based position (the layer and named-view items).
BOOL InsertMenuItemAt(HMENU popup, UINT flags, UINT id, LPCSTR text, int16_t position);
// Records the item without inserting it (the Font menu while fonts are listed).
void QueueLongMenuItem(HMENU popup, UINT id, LPCSTR text);
// Sorts the record's entries by text, numbers them (menu << 8) | (i + 1) and
// inserts them. Answers 1.
int16_t InsertSortedLongMenu(HMENU popup);
// Removes the pop-up's record; 1 when one was found.
int16_t RemoveMenuRecord(HMENU popup, int16_t second);

// The index of the pop-up's record, -1 when none (0 when there is no table).
int16_t FindLongMenuRecord(HMENU popup);
// The index of the record whose first command has the menu number of `id`.
int16_t FindLongMenuByNumber(UINT id);
// By position (MF_BYPOSITION) or by command (0) from the record, else from the
// pop-up itself. Answers the text's length.
int16_t GetLongMenuItemText(HMENU popup, UINT item, LPSTR buffer, int16_t size, UINT flags);
// Checks the 1-based position when it holds an item with a command id, else
// clears the check.
void CheckLongMenuItem(HMENU popup, int16_t item, BOOL on);
// The 1-based index of the entry whose text is `text` (flags MF_BYPOSITION's
// neighbour 512, MF_BYSTRING here) or whose id is `id` (flags 0); -1 when none.
constexpr UINT kFindLongMenuByText = 512;
int16_t FindLongMenuItem(HMENU popup, UINT id, LPCSTR text, int16_t size, UINT flags);
// How many variable items the pop-up shows before "More...".
int16_t GetLongMenuLimit(HMENU popup);
void FreeLongMenus();

// Runs the More dialog for a command whose item is 0xFF: (menu << 16) | item
// of the chosen entry, 0 when the dialog was cancelled.
int32_t ChooseFromMoreList(UINT id);
BOOL CALLBACK MOREDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// True on Windows 3.10 and later, where hooks belong to a task.
bool HasTaskHooks();
// A message hook for the program's task; nonzero on success, the hook handle
// in *out.
int16_t InstallTaskHook(HOOKPROC proc, int16_t type, HHOOK* out);
int16_t RemoveTaskHook(HOOKPROC proc, int16_t type, HHOOK hook);
