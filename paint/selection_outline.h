// Tracing a 1-bit mask into outline paths. An outline is a list of 16-bit
// words holding closed rectilinear paths in pixel-corner coordinates: x0, y0,
// then alternately the x of a horizontal edge and the y of a vertical edge,
// the last returning to (x0, y0); paths are separated by 0x8000 with none
// after the last. Every path keeps the selected pixels on its right-hand side
// as followed on the screen (y down): outer boundaries clockwise, holes
// anticlockwise.
#pragma once

#include <cstdint>

class DCluster;

// Appends to `outline` the paths around the set bits of a bottom-up 1-bit
// image (`bits` is its first stored row, the bottom one). 0 on success; 1
// after the alert "Lasso Too Complex to Display." when memory fails, with
// `outline` left as it was.
int16_t TraceMaskOutline(DCluster* outline, const uint8_t* bits, int32_t width, int32_t height,
                         int32_t rowBytes);
