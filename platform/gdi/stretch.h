// Internal to the transfer engine: transfers whose source and destination
// rectangles differ in size or orientation.
#pragma once

#include <cstddef>

#include "platform/gdi/blit_rows.h"

namespace blit {

// Stretches `srcRect` of the job's source over `dstRect` (the whole destination
// rectangle; `bounds` is its part on the surface), mirrored as asked, combining
// dropped rows and columns by the request's stretch mode, inside the clips.
bool TransferStretched(Job& job, PixelRect dstRect, PixelRect bounds, PixelRect srcRect, bool mirrorX, bool mirrorY,
                       const PixelRect* clips, size_t clipCount);

} // namespace blit
