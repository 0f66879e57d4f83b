// Edit > Again repeats the last menu command with the menu event state it ran
// with, and its item names that command; Edit > Undo names what would be
// undone. Both texts are built when the Edit pop-up opens.
#pragma once

#include <cstdint>

#include "core/events.h"
#include "win/types.h"

// Called after every command but Managers items; Undo, Again and Exit keep the
// command remembered before them.
void RememberLastCommand(int16_t menu, int16_t item, const EventRecord* state);
void RememberManagerCommand(int16_t menu, int16_t item, const EventRecord* state);
void ForgetLastCommand();
void DoAgainCommand();

// The Again item's text and enabling in the Edit pop-up.
void UpdateAgainItem(HMENU edit);
void UpdateAgainItemForManager(HMENU edit);
// The Undo item's text and enabling, from the undo kind and the custom text.
void UpdateUndoItem(HMENU edit);

// In place: the text up to its first tab, a single '&' dropped, "&&" made '&'.
void CleanMenuText(char* text);
// 1 when the 1-based item is neither greyed nor disabled.
int16_t IsMenuItemEnabled(HMENU popup, int16_t item);
// 1 when some menu-hook entry's flag word (number and flag bits) equals value.
int16_t IsHookedMenuNumber(int16_t value);

// BeginUndo of the kind; on success with a text, the Undo item names it.
int16_t SetUndoState(int16_t kind, const char* text);
// As SetUndoState with string 3000 + id; id 10000 names nothing and leaves
// nothing to undo.
int16_t SetUndoStateById(int16_t kind, int16_t id);
