// Edit > Clear (and Backspace or Delete in the view): the selection is
// deleted with an undo step, unless an object is locked or a tool refuses.
#pragma once

#include <cstdint>

void ClearCommand();
// Asks the tools of the container's members (searched through containers)
// whether they may be deleted: 1 when one refused.
int16_t NotifyToolsOfDeletion(int16_t container);
// Empties the selection; when the undo step could not take the objects, they
// are disposed of.
void DeleteSelectionObjects();
