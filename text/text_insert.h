// The calls that change the characters of a record outside typing: replace
// the whole text, insert at the selection with the pending typing style,
// delete the selection, lay the whole text out again. Each keeps a
// tool-owned layout extension informed.
#pragma once

#include <cstdint>

#include "core/memory.h"

// Replaces the whole text: one run of style 0 (the style table is kept).
void TESetText(const char* text, int32_t length, Handle* record);
// Inserts at the selection start; with a typing style pending the inserted
// characters take it and the caret ends after them. Answers 0.
int16_t TEInsert(const char* text, int32_t length, Handle* record);
// Deletes the selected characters as the backspace key would; an empty
// selection changes nothing.
void TEDeleteSelection(Handle* record);
// Lays the whole text out again; an empty text has no lines.
void TECalText(Handle* record);
