// The Edit commands that exchange data with the clipboard, through the OLE
// and clipboard library's exports, and the frame's clipboard-owner messages.
#pragma once

#include <cstdint>

#include "core/events.h"
#include "win/types.h"

// Edit > Cut (cut 1) and Copy with the copy variant of the menu text.
void CutOrCopyCommand(int16_t cut, int16_t variant);
// Edit > Paste with the paste variant of the menu text (order 0), and the
// Edit Special pastes in front, in back and scaled (orders 1-3).
void PasteCommand(int16_t order, int16_t variant);
void PasteSpecialCommand(int16_t variant);

// The Edit Special menu.
void DoEditSpecialCommand(int16_t item, const EventRecord* state);

// The library's answers; 0 when it is not loaded.
int16_t OleClipboardDataExists();
int16_t OleRenderClipboardFormat(int16_t format);
void OlePaintClipboard(HANDLE paintStruct);
