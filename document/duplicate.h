// Duplicating: a deep copy of an object, and Edit > Duplicate, which repeats
// the offset the user gave the previous duplicate (step and repeat).
#pragma once

#include <cstdint>

// A copy of the object with everything it owns, appended to the current
// layer; -1 on failure (every partial copy is disposed).
int16_t DuplicateObject(int16_t object);
// Edit > Duplicate: copies of the selected objects, offset, become the
// selection at the top of the current layer.
void DuplicateSelection();
// 1 when the duplicate must start a new undo step: the undo step is not a
// duplicate's, or the selection is not the previous duplicate.
int16_t IsNewDuplicateSequence();
