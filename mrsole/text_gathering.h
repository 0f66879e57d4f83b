// The text of the selected objects gathered into one 'TEXT' scrap (Copy with
// the "Selected Text" variant).
#pragma once

#include <cstdint>

#include "core/memory.h"

namespace mrsole {

// The handle that receives the gathered characters; replaced at each copy.
Handle& GatheringHandle();

// Appends the characters of every text object in `container` (its attached
// texts and nested containers included), each followed by a CR, to the
// gathering handle. Answers the number of text objects gathered.
int16_t GatherSelectionText(int16_t container);

} // namespace mrsole
