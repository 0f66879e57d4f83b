// The interactive special effects (skew, distort, perspective, free rotate,
// stretch) on the floating selection: it is carried by a temporary paint
// object while the effect's handles are dragged, and its result comes back
// into the selection.
#pragma once

#include <cstdint>

// The temporary paint object made from the floating selection (its mask
// linked as a second paint object); -1 on any failure.
int16_t MakeSelectionEffectObject();
// The effect's result (`object`'s pixels, its linked mask or the effect's
// outline polygon) becomes the floating selection again; 0 or -1.
int16_t TakeBackSelectionEffect(int16_t object);
// Starts an effect on the selection at (x, y): 0 when one runs already, the
// answer of starting it, or -1 when it could not be set up or was refused.
int16_t BeginPaintSelectionEffect(int16_t x, int16_t y);
// TakeBackSelectionEffect of the running effect; 0 or -1.
int16_t EndPaintSelectionEffect();
// Drags handle `handle` of the running effect (-1: nothing); 0, or -1 when
// the drag failed and the effect was abandoned.
int16_t TrackPaintSelectionEffect(int16_t handle);
// Hides the effect handles and disposes the effect object and its mask, when
// an effect runs.
void DisposeSelectionEffect();
