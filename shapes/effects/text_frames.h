// A text object given a new frame: either its type is scaled by the ratio of
// the new size to the old, or its lines are broken again to fit the frame.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/long_geometry.h"

// Data words sent with message 154 to the text tool: what is happening to
// the text's frame.
constexpr int16_t kTextFrameScaledByHandle = 1;
constexpr int16_t kTextFrameReflowedByScale = 2;
constexpr int16_t kTextFrameScaledByScale = 3;
constexpr int16_t kTextFrameReflowedByHandle = 4;

// The old and new size of a frame, in any one unit: only their ratios count.
struct TextFrameSizes {
    Fixed height;
    Fixed width;
    Fixed oldHeight;
    Fixed oldWidth;
};
// In whole points (the integer parts) or as 16.16 differences.
TextFrameSizes TextFrameSizesOf(const LongRect& oldFrame, const LongRect& newFrame, bool wholePoints);

// The text's type is scaled by the sizes' ratios (the style scale of every
// run multiplied by new / old on each axis); the record's integer bounds
// become newFrame's. `toolData` goes to the text tool.
void ScaleTextTypeToFrame(int16_t text, const LongRect& newFrame, TextFrameSizes sizes, int16_t toolData);

// The text takes newFrame (whole and fraction parts) and its lines are
// broken again inside it; a text shape is fitted from the old box to the new.
void ReflowTextToFrame(int16_t text, const LongRect& newFrame, int16_t toolData);
