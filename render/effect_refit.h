// Carrying an effect frame over to the new bounds of the effect's source
// object: when a tool has moved or resized the source of an object drawn with
// a special effect, each corner of the effect frame keeps its whole-point
// offsets from the matching edges of the source's bounds.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"

// The parts of an effect-data object's data used here.
constexpr int32_t kEffectPlacedRect = 0;     // LongRect: the effected object as last placed
constexpr int32_t kEffectSourceAtFrame = 16; // LongRect: the source's bounds when the frame was made
constexpr int32_t kEffectSourceNow = 32;     // LongRect: the source's bounds, written here
constexpr int32_t kEffectSourceNow2 = 48;    // LongRect: the same
constexpr int32_t kEffectFrameCorners = 96;  // four LongPt: top-left, top-right, bottom-right, bottom-left
constexpr int32_t kEffectRefitDataSize = kEffectFrameCorners + 4 * 8;

// The frame's corners re-based from the old source bounds to the new ones;
// `moved` gets the first corner whose offset from its edges is not 0 (in the
// order corner 0 v, 0 h, 1 v, 1 h ...) and `anchor` the corner of the new
// bounds in that position. A frame that coincides with the old bounds has no
// such corner: moved is then 0 and the anchor the new top-left.
void RefitEffectFrame(const LongRect* newBounds, const LongRect* oldBounds, LongPt corners[4], int16_t* moved,
                      LongPt* anchor);

// Service 185: refits the object's effect frame to its source's bounds and
// sets the effect mapping up again for the new frame (the stored effect state
// loaded, the edge line set from the moved corner); 0, or -1 when the object
// has no source or no effect data, the effect data is too short to hold a
// frame, or the effect state could not be loaded.
int16_t RefitEffectToAttachedObject(int16_t object);
