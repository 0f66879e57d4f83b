// Internal to winplat: turning laid-out text into pixels. Glyph outlines are
// rotated onto the baseline and scan-converted one glyph at a time, only over
// the part of the glyph that falls inside `window`, so even a very large glyph
// costs no more memory than the window it is clipped to.
#pragma once

#include "platform/gdi/region.h"
#include "platform/gdi/text_layout.h"

// A baseline in surface pixels: its start and its direction (escapement).
struct Baseline {
    double x = 0;
    double y = 0;
    double cosine = 1;   // baseline direction (cosine, -sine) with y down
    double sine = 0;
};

// Adds the inked pixels of every glyph of `run` (and the font's underline and
// strike-out) inside `window` to `shape`.
void AddTextPixels(const RealizedFont& font, const TextRun& run, const Baseline& baseline, const IntRect& window,
                   RegionBuilder* shape);

// The run's character cells (the background of opaque text) as a region: a
// rectangle, or a rotated one.
Region TextCellRegion(const RealizedFont& font, const TextRun& run, const Baseline& baseline);
