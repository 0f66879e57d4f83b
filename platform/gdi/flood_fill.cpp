// FloodFill and ExtFloodFill: the 4-connected area around a point, either
// bounded by a colour (FLOODFILLBORDER) or of one colour (FLOODFILLSURFACE),
// filled with the selected brush. Only pixels inside the clip are examined.
#include <vector>

#include "platform/gdi/colour.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/raster.h"

namespace {

struct Seed {
    int32_t x, y;
};

} // namespace

BOOL ExtFloodFill(HDC dc, int x, int y, COLORREF colour, UINT fillType)
{
    DCObject* object = FindDrawableDC(dc);
    if (!object || (fillType != FLOODFILLBORDER && fillType != FLOODFILLSURFACE))
        return FALSE;
    const Surface& s = *object->surface;
    const Region& clip = object->EffectiveClip();
    PixelPoint start = ToSurface(*object, x, y);
    if (!clip.Contains(start.x, start.y))
        return FALSE;
    const uint32_t target = MatchColour(s, colour, object->state.palette);
    const bool surfaceMode = fillType == FLOODFILLSURFACE;
    auto fillable = [&](int32_t px, int32_t py) {
        if (!clip.Contains(px, py))
            return false;
        bool same = ReadPixel(s, px, py) == target;
        return surfaceMode ? same : !same;
    };
    if (!fillable(start.x, start.y))
        return FALSE;

    const IntRect box = clip.bounds;
    const int32_t width = box.right - box.left;
    std::vector<uint8_t> seen(static_cast<size_t>(width) * (box.bottom - box.top), 0);
    auto mark = [&](int32_t px, int32_t py) -> uint8_t& {
        return seen[static_cast<size_t>(py - box.top) * width + (px - box.left)];
    };
    RegionBuilder area;
    std::vector<Seed> stack{{start.x, start.y}};
    while (!stack.empty()) {
        Seed seed = stack.back();
        stack.pop_back();
        if (mark(seed.x, seed.y) || !fillable(seed.x, seed.y))
            continue;
        // The whole run of fillable pixels through the seed.
        int32_t left = seed.x, right = seed.x + 1;
        while (left > box.left && !mark(left - 1, seed.y) && fillable(left - 1, seed.y))
            --left;
        while (right < box.right && !mark(right, seed.y) && fillable(right, seed.y))
            ++right;
        for (int32_t px = left; px < right; ++px)
            mark(px, seed.y) = 1;
        area.AddSpan(seed.y, left, right);
        for (int32_t row : {seed.y - 1, seed.y + 1}) {
            if (row < box.top || row >= box.bottom)
                continue;
            bool inRun = false;
            for (int32_t px = left; px < right; ++px) {
                bool open = !mark(px, row) && fillable(px, row);
                if (open && !inRun)
                    stack.push_back(Seed{px, row});
                inRun = open;
            }
        }
    }
    FillRegionClipped(*object->surface, area.Finish(), clip, SelectedBrush(*object), R2_COPYPEN);
    return TRUE;
}

BOOL FloodFill(HDC dc, int x, int y, COLORREF colour)
{
    return ExtFloodFill(dc, x, y, colour, FLOODFILLBORDER);
}
