// The interactive side of Skew, Distort, Stretch, the perspectives and Free
// Rotate: while an effect runs (selection state 97) the selected object shows
// the four corner handles of the effect frame; pressing one drags it (a free
// corner, an edge, or a rotation about the neighbouring corner) and the
// release applies the effect to the object.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"
#include "core/memory.h"
#include "win/types.h"

constexpr int16_t kSelectionStateEffect = 97;

// Whether frame point `index` (0..3; 4 is corner 0 again) may be dragged and
// is shown: any while no handle is remembered, else as the effect kind allows.
bool IsEffectPointVisible(int16_t index);
// Inverts the handles of the running effect on the object (XOR).
void DrawEffectHandles(int16_t object);
// The handle under a window point, -1 for none; with remember the hit
// becomes the remembered handle.
int16_t HitTestEffectHandle(int16_t object, POINT point, int16_t remember);
// The drag of a handle and the effect's application: 0, or -1 after an error
// (the selection is then cleared).
int16_t TrackEffectHandle(int16_t object, int16_t handle);
// The effect applied after a drag moved corner `handle` of the working frame
// from `oldCorner`; the working frame becomes the effect frame. 0 or an error.
int16_t ApplyEffectDrag(int16_t object, int16_t handle, Handle working, LongPt oldCorner);
// The view's mouse-down while an effect runs.
void ReshapeMouseDown(POINT point);
