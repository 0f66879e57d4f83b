// Nudging the selection with the arrow keys.
#pragma once

#include <cstdint>

#include "core/key_codes.h"

// Moves the selection by `step` window pixels for an arrow key: 1 when
// handled, 0 when refused (another key, effect handles being edited, or a
// locked object with the right and up keys).
int16_t NudgeSelection(int16_t key, int16_t step);
// Recomputes the selection's bounds after a move and shows its handles.
void RefreshSelectionAfterMove();
