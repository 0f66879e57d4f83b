// Internal to the drawing files of winplat: pens resolved for a DC, outlines
// as ordered pixels or regions, and painting them through the DC's clip and
// raster operation. Everything here is in surface coordinates.
#pragma once

#include <vector>

#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/region.h"

struct PixelPoint {
    int32_t x, y;
    bool operator==(const PixelPoint&) const = default;
};

// The surface position of a logical point.
PixelPoint ToSurface(const DCObject& dc, int32_t x, int32_t y);
// A logical rectangle on the surface, ordered.
IntRect RectToSurface(const DCObject& dc, int32_t left, int32_t top, int32_t right, int32_t bottom);

// The selected pen as it draws on the DC's surface.
struct PenInfo {
    bool isNull = true;
    bool isCosmetic = true;   // one pixel wide: styles apply, drawn by Bresenham
    bool insideFrame = false;
    int style = PS_SOLID;     // wide pens always draw solid
    int32_t width = 1;        // device pixels
    PixelFill ink;            // the pen colour
    PixelFill gap;            // the background colour, painted in style gaps when OPAQUE
    bool paintsGaps = false;
};
PenInfo ResolvePen(const DCObject& dc);

// The brush selected in the DC, realised.
PixelFill SelectedBrush(const DCObject& dc);

// The pixels of a line from a to b in drawing order, b excluded (GDI's rule).
void LinePixels(PixelPoint a, PixelPoint b, std::vector<PixelPoint>& out);

// Paints ordered cosmetic pen pixels: the style pattern advances one step per
// pixel from *stylePosition, which is left where the next segment continues.
void PaintCosmetic(DCObject& dc, const PenInfo& pen, const std::vector<PixelPoint>& pixels, int* stylePosition);

// The pixels within half the pen width of a path of points (pixel positions):
// round caps and joins. A path of one point is a dot. Only rows within `rows`
// are made, when given.
Region WideStroke(const std::vector<FloatPoint>& path, bool closed, int32_t width, const IntRect* rows = nullptr);

// The rows and columns drawing on this DC can reach, with `margin` pixels more
// on each side (outlines are found from the neighbours of a pixel).
IntRect ReachableArea(DCObject& dc, int32_t margin);

// The margin figures are made with: rows further outside the clip never reach
// the surface, however wide the pen, so a pen of a million pixels costs no
// more than the clip.
constexpr int32_t kFigureMargin = 2;

// A region of the pixels given that lie within `within`.
Region PixelsToRegion(const std::vector<PixelPoint>& pixels, const IntRect& within);

// Paints a region with a fill through the DC's clip and ROP2.
void PaintRegion(DCObject& dc, const Region& region, const PixelFill& fill);

// A closed figure: the brush fills `interior` except the outline, then the pen
// draws the outline, either as ordered cosmetic pixels or as a region.
struct Outline {
    bool isRegion = false;
    Region region;                  // wide pens
    std::vector<PixelPoint> pixels; // cosmetic pens, in drawing order, each once
};
void DrawFigure(DCObject& dc, const PenInfo& pen, const Region& interior, const Outline& outline);

// Orders the pixels of a region by angle around (cx, cy), counter-clockwise from
// `startAngle` (radians, 0 at three o'clock, y up), for styled outlines.
std::vector<PixelPoint> PixelsByAngle(const Region& region, double cx, double cy, double startAngle);

// Removes repeated pixels, keeping the first of each.
void RemoveRepeats(std::vector<PixelPoint>& pixels);
