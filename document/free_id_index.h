// A second view of the free chain: which ids lie on it, so that the place of
// a released id in the ascending chain is found without walking it. The chain
// in the records stays what the document holds; this view only answers
// "which free id comes before this one" for the document it was built from.
#pragma once

#include <cstdint>

// Forgets the view (the chain was rebuilt or changed by other means).
void ForgetFreeIdIndex();
// Takes in the chain of the active document from its head; false when the
// chain is broken (the caller then walks it as it stands).
bool TrustFreeIdIndex();
// The chain gained or lost `id`.
void NoteFreeIdAdded(int16_t id);
void NoteFreeIdRemoved(int16_t id);
// The largest id on the chain below `id`, 0 when none.
int16_t FreeIdBefore(int16_t id);
// The smallest id on the chain above `id`, 0 when none.
int16_t FreeIdAfter(int16_t id);
