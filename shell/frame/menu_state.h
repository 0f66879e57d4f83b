// Menu state: items are enabled, checked and renamed only when a pop-up is
// about to open. Each pop-up's handler starts from all items disabled and turns
// on what applies; then the items tools registered get their own pass.
#pragma once

#include <cstdint>

#include "core/events.h"
#include "win/types.h"

// The state of one pop-up; `second` is the word kept beside it in the seen list
// (0 from the frame).
void UpdateMenuState(HMENU popup, WORD second, const EventRecord* state);

// TRUE when (popup, second) was already updated since the list was last freed,
// else adds it and answers FALSE (also when it cannot be added).
BOOL NotePopupSeen(HMENU popup, WORD second);
void FreeSeenPopupList();

// The items tool modules registered in the menu-hook table: entries whose flag
// word carries condition bits are enabled when a condition holds.
void UpdateToolMenuItems(HMENU popup, WORD second);

// Small operations the handlers share. Positions are 1-based, separators
// counted; a range is inclusive.
BOOL IsSingleOrNoSelection();
BOOL IsDocumentEmpty();
void EnableItemRange(HMENU popup, int first, int last);
void SetItemTextFromString(HMENU popup, UINT item, UINT stringId);
void SetItemTextFromStrings(HMENU popup, UINT item, UINT prefixId, UINT middleId, UINT suffixId);
void SetItemTextFromParts(HMENU popup, UINT item, UINT prefixId, LPCSTR middle, UINT suffixId);

// The number of selected objects (members of the selection container), 0 when
// nothing is selected or a special-effect frame is active.
int16_t SelectedObjectCount();
