// Internal to winplat: what the transfer functions take from a device context —
// its pixel format, its clip rectangles, its brush as a pattern operand, the
// device position of a logical rectangle.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"

// The format of the pixels a DC draws: a 1-bit DC is black (0) and white (1)
// whatever its colour table says; deeper surfaces keep their tables.
PixelFormat DeviceFormat(const Surface& surface);

// The DC's effective clip as rectangles of its surface.
std::vector<PixelRect> DeviceClip(DCObject& dc);

// The DC's brush as a pattern operand in the format of its surface. `storage`
// keeps the pattern's pixels alive. Answers false for a null brush, which paints
// nothing.
struct PatternStorage {
    Surface surface;
    std::vector<uint8_t> bits;
};
bool DevicePattern(DCObject& dc, BlitPattern& pattern, PatternStorage& storage);

// The surface rectangle of a logical rectangle (x, y, width, height), keeping the
// signs of the extents as the mapping gives them.
void DeviceExtent(const DCObject& dc, int x, int y, int width, int height, int32_t& outX, int32_t& outY,
                  int32_t& outWidth, int32_t& outHeight);

// The DC's text, background and (as a source) background colours as plain RGB.
MonoColours DeviceColours(const DCObject& dst, const DCObject* src);
