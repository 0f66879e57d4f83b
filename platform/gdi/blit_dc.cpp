// Device contexts as the transfer engine sees them.
#include "platform/gdi/blit_dc.h"

#include <new>

#include "platform/gdi/brush.h"
#include "platform/gdi/colour.h"

PixelFormat DeviceFormat(const Surface& surface)
{
    if (surface.bitsPerPixel == 1)
        return PixelFormat{1, MonoTable(), 2};
    if (surface.bitsPerPixel == 24)
        return PixelFormat{24, nullptr, 0};
    return PixelFormat{surface.bitsPerPixel, surface.colourTable, surface.colourCount};
}

std::vector<PixelRect> DeviceClip(DCObject& dc)
{
    std::vector<PixelRect> rects;
    const Region& clip = dc.EffectiveClip();
    try {
        rects.reserve(clip.rects.size());
        for (const IntRect& r : clip.rects)
            rects.push_back(PixelRect{r.left, r.top, r.right, r.bottom});
    } catch (const std::bad_alloc&) {
        rects.clear();
    }
    return rects;
}

bool DevicePattern(DCObject& dc, BlitPattern& pattern, PatternStorage& storage)
{
    if (!dc.surface)
        return false;
    PixelFill fill = RealizeBrush(dc, GdiFind<BrushObject>(dc.state.brush));
    if (fill.isNull)
        return false;
    pattern = BlitPattern{};
    pattern.originX = fill.originX;
    pattern.originY = fill.originY;
    if (fill.isSolid) {
        pattern.solid = true;
        pattern.solidPixel = fill.pixel;
        return true;
    }
    // The realised pattern is already in the surface's pixel values.
    uint16_t bits = dc.surface->bitsPerPixel;
    Surface& s = storage.surface;
    s = Surface{};
    s.width = 8;
    s.height = 8;
    s.bitsPerPixel = bits;
    s.stride = (8 * bits + 31) / 32 * 4;
    try {
        storage.bits.assign(static_cast<size_t>(s.stride) * 8, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    s.bits = storage.bits.data();
    for (int y = 0; y < 8; ++y) {
        uint8_t* row = s.Row(y);
        for (int x = 0; x < 8; ++x) {
            uint32_t v = fill.pattern[y][x];
            switch (bits) {
            case 1:
                if (v & 1)
                    row[0] |= static_cast<uint8_t>(0x80 >> x);
                break;
            case 4:
                row[x / 2] |= static_cast<uint8_t>((v & 0x0F) << ((x & 1) ? 0 : 4));
                break;
            case 8:
                row[x] = static_cast<uint8_t>(v);
                break;
            default:
                row[3 * x] = static_cast<uint8_t>(v);
                row[3 * x + 1] = static_cast<uint8_t>(v >> 8);
                row[3 * x + 2] = static_cast<uint8_t>(v >> 16);
                break;
            }
        }
    }
    pattern.solid = false;
    pattern.bits = &storage.surface;
    pattern.format = DeviceFormat(*dc.surface);
    return true;
}

void DeviceExtent(const DCObject& dc, int x, int y, int width, int height, int32_t& outX, int32_t& outY,
                  int32_t& outWidth, int32_t& outHeight)
{
    DevicePoint a = LogicalToDevice(dc, x, y);
    DevicePoint b = LogicalToDevice(dc, x + width, y + height);
    outX = a.x + dc.origin.x;
    outY = a.y + dc.origin.y;
    outWidth = b.x - a.x;
    outHeight = b.y - a.y;
}

MonoColours DeviceColours(const DCObject& dst, const DCObject* src)
{
    MonoColours colours;
    colours.text = ResolveColour(dst.state.textColour, dst.state.palette) & 0xFFFFFF;
    colours.background = ResolveColour(dst.state.bkColour, dst.state.palette) & 0xFFFFFF;
    const DCObject& from = src ? *src : dst;
    colours.sourceBackground = ResolveColour(from.state.bkColour, from.state.palette) & 0xFFFFFF;
    // The pixels are those the DCs' own drawing uses (on an 8-bit device, slots
    // chosen through the selected palette). They matter only for colour
    // surfaces: 1-bit ones are black and white by the device rules.
    if (dst.surface && from.surface) {
        colours.matched = true;
        colours.textPixel = MatchColour(*dst.surface, dst.state.textColour, dst.state.palette);
        colours.backgroundPixel = MatchColour(*dst.surface, dst.state.bkColour, dst.state.palette);
        colours.sourceBackgroundPixel = MatchColour(*from.surface, from.state.bkColour, from.state.palette);
    }
    return colours;
}
