// Help requests: the help file is a WinHelp file named in WIN.INI [Mardel]
// HelpFile, looked up by keyword (a partial-key search) except for its
// contents page. The keywords come from menu item texts, dialog help labels
// and window titles.
#pragma once

#include <cstdint>

#include "win/types.h"

// 1 opens the contents page; any other key is the address of a
// NUL-terminated keyword.
void ShowHelpTopic(intptr_t key);
// ShowHelpTopic with the program string `id` as the keyword.
void ShowHelpKeyword(UINT id);
// Items of the generated sub-menus stand for the entry that leads to them;
// the item is then limited to the item count of the resulting menu.
void AdjustHelpMenuItem(HMENU* menu, int16_t* item);
// Help for the highlighted menu item of a menu help context (menu handle in
// the high word, 1-based item in the low word).
void HelpOnMenuItem(uint32_t context);
// The help keyword of a menu item text (at most 50 characters kept):
// everything before the first '.' or tab, '&' dropped unless a blank
// follows it, one trailing blank removed.
void MenuTextToKeyword(const char* text, char* out, int size);
// The menu help context of the entry that opens a pop-up, searched from the
// frame's menu bar; the previous answer when it is not there.
uint32_t GetPopupHelpContext(HMENU popup);
// Help for the active window: a custom dialog's hidden help label (control
// -2), else the window's title.
void ContextHelp();
