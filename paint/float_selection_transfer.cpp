// Moving pixels between the floating selection and the map under it.
//
// Selection pixel (i, j) lies over map pixel (left + i, top + j); the 1- and
// 4-bit rows of the two maps start at different places inside their bytes
// whenever left is not a multiple of the pixels per byte, so pixels are
// taken one at a time rather than byte by byte. Only selection pixels over
// the map take part, and nothing outside either map's rows is touched.
#include "paint/float_selection.h"

#include <algorithm>

#include "paint/float_selection_pixels.h"
#include "paint/mask_combine.h"

namespace {

// S and M are the selection and map pixels, F the fill value.
void Apply(int16_t operation, uint32_t& s, uint32_t& m, uint32_t f)
{
    switch (operation) {
    case kTransferCopyUp: s = m; break;
    case kTransferPutDown: m = s; break;
    case kTransferLift: s = m; m = f; break;
    case kTransferDropAndClear: m = s; s = f; break;
    case kTransferExchange: std::swap(s, m); break;
    case kTransferClearSelection: s = f; break;
    case kTransferClearMap: m = f; break;
    default: break;
    }
}

} // namespace

int16_t FloatingSelection::TransferPixels(int16_t operation)
{
    if (operation < kTransferCopyUp || operation > kTransferClearMap)
        return 0;
    PixelImage self;
    PixelImage map;
    if (source == nullptr || !StorageImage(this, &self) || !StorageImage(source, &map)
        || self.depth != map.depth)
        return 0;
    PixelImage selector = {};
    bool masked = mask != nullptr;
    if (masked && (!StorageImage(mask, &selector) || selector.depth != 1))
        return 0;

    // The bounds clipped to the map, and to what the selection (and its
    // mask) actually hold.
    int32_t left = pixelBounds.left;
    int32_t top = pixelBounds.top;
    int32_t width = std::min<int32_t>(pixelBounds.right - left, self.width);
    int32_t height = std::min<int32_t>(pixelBounds.bottom - top, self.height);
    if (masked) {
        width = std::min(width, selector.width);
        height = std::min(height, selector.height);
    }
    int32_t x0 = std::max<int32_t>(left, 0);
    int32_t y0 = std::max<int32_t>(top, 0);
    int32_t x1 = std::min<int32_t>(left + width, map.width);
    int32_t y1 = std::min<int32_t>(top + height, map.height);
    if (x1 <= x0 || y1 <= y0)
        return 0;

    uint32_t fill = SourceFillValue();
    int depth = map.depth;
    // Bottom row first, as the rows are stored.
    for (int32_t y = y1 - 1; y >= y0; --y) {
        uint8_t* mapRow = PixelRowOf(map, y);
        uint8_t* selRow = PixelRowOf(self, y - top);
        const uint8_t* maskRow = masked ? PixelRowOf(selector, y - top) : nullptr;
        for (int32_t x = x0; x < x1; ++x) {
            int32_t i = x - left;
            if (maskRow != nullptr && ReadPixel(maskRow, i, 1) == 0)
                continue;
            uint32_t s = ReadPixel(selRow, i, depth);
            uint32_t m = ReadPixel(mapRow, x, depth);
            Apply(operation, s, m, fill);
            WritePixel(selRow, i, depth, s);
            WritePixel(mapRow, x, depth, m);
        }
    }
    return 0;
}
