// Paint editing's own undo: before a paint step the edited paint object is
// copied into the undo copy, the floating selection into the undo buffers;
// Undo exchanges them with the present state, so that a second Undo redoes.
#pragma once

#include <cstdint>

// Before a paint step of kind 1 (or a repeated one, kind 8): 0 saved (or
// nothing to save outside paint editing), 1 when an earlier save of these
// kinds failed, -1 when the copy or the buffers could not be made.
int16_t SavePaintUndo(int16_t kind);
// The floating selection's pixels, mask and bounds into the undo buffers;
// 0, or -108 when a buffer cannot be sized.
int16_t SaveSelectionForUndo(int16_t kind);
// Undo and redo of kinds 1 and 8.
void PerformPaintUndo();
// Lasso > select by object: takes the object out of its layer and keeps it,
// with its layer and slot, for the undo of the step just saved.
void ConsumeObjectForUndo(int16_t object);
