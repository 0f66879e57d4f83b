// Menu command dispatch: every command, from the menu bar, an accelerator or a
// tracked pop-up, arrives here as (menu number << 8) | item. Tool modules that
// claimed the item get it first; then the menu's own handler runs, and
// commands of menus without one go to the frame's default procedure (this is
// how the Window menu's document entries activate their documents).
#pragma once

#include <cstdint>

#include "core/events.h"
#include "win/types.h"

void DoMenuCommand(uint16_t command, const EventRecord* state);

// -1 when a tool module claimed (menu, item), else 0. Menu 5 (Managers) is
// never offered.
int16_t DispatchMenuHook(int16_t menu, int16_t item, const EventRecord* state);

// The menu handlers built so far, each (item, state).
void DoFileCommand(int16_t item, const EventRecord* state);
void DoPrintSpecialCommand(int16_t item, const EventRecord* state);
void DoEditCommand(int16_t item, const EventRecord* state);
void DoManagersCommand(int16_t item, const EventRecord* state);
void DoObjectCommand(int16_t item, const EventRecord* state);
void DoArrangeCommand(int16_t item, const EventRecord* state);
void DoCurvesCommand(int16_t item, const EventRecord* state);
void DoLayoutCommand(int16_t item, const EventRecord* state);
void DoShowHideCommand(int16_t item, const EventRecord* state);
void DoDisplayCommand(int16_t item, const EventRecord* state);
void DoViewsCommand(int16_t item, const EventRecord* state);
void DoWindowCommand(int16_t item, const EventRecord* state);
void DoHelpCommand(int16_t item, const EventRecord* state);

// Which variant the Edit menu's Copy item shows now: 0 the selection, 1 the
// selected text, 2 the guides. Paste: 0 plain, 1 as picture, 2 and place,
// 3 in position. 0 when the text matches none.
int16_t CopyVariantFromMenuText();
int16_t PasteVariantFromMenuText();
