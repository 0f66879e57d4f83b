// A press on the toolbox's zoom box: its minus and plus ends zoom out and in
// while held, its middle pops the zoom palette up.
#pragma once

#include <cstdint>

#include "win/types.h"

// Where a point of the box's client area lies.
enum ZoomBoxPart : int16_t {
    kZoomBoxOutside = 0,
    kZoomBoxMinusEnd = 1,
    kZoomBoxPlusEnd = 2,
    kZoomBoxMiddle = 3,
};

constexpr int16_t kZoomBoxEndWidth = 10;
constexpr uint32_t kZoomRepeatDelay = 400;

ZoomBoxPart ZoomBoxPartAt(HWND box, POINT point);
// Draws one end of the box released or pressed into the DC; `face` is the
// box's inner rectangle.
void DrawZoomBoxEnd(HDC dc, const RECT* face, ZoomBoxPart end, bool pressed);
// Tracks a press at a point of the box's client area.
void TrackZoomBox(HWND box, POINT point);
