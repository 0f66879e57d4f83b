// Edit > Undo: reverses the one step of the active document's undo record by
// its kind and leaves in the record the step that reverses it, so repeated
// Undo alternates between undo and redo.
#pragma once

#include <cstdint>

#include "core/memory.h"

// Reverses the step; nothing for kind -1 or a kind without an undo.
void PerformUndo();

// Puts an all-layers buffer of SaveAllLayerLists back into the layers: every
// list is first sized to its saved count (the first memory error stops it
// with nothing copied), then counts and ids are copied in. Ids of records
// freed since the save are left out. Answers the memory error (-1 for a
// buffer that does not match the layers).
int16_t RestoreAllLayerLists(Handle buffer);

// Makes the current layer's id list and the saved list buffer the same size,
// so that the two can be exchanged; the memory error.
int16_t EqualizeLayerListSizes();
