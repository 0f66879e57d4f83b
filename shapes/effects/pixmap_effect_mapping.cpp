/*
 * Redraws a pixel map under an effect by cutting it into strips one pixel wide and copying each to
 * a new place or length in the target. Top and bottom edges work on columns, left and right edges
 * on rows. The moved edge is the line v = slope * h + intercept, read from shared state that must
 * be set before the call. For each strip the edge's distance from the reference line goes to
 * MapEnd, which places both ends of the strip.
 */
#include "shapes/effects/pixmap_effect_mapping.h"

#include "basalt/pixmap_record.h"
#include "core/extended.h"
#include "core/fixed.h"
#include "shapes/effects/effect_mapping.h"
#include "shapes/effects/effect_state.h"
#include "shapes/effects/pixmap_rect_copy.h"

namespace {

// Where one end of a strip goes, in pixels: a skew moves it by the edge's
// displacement, the other kinds stretch it between the reference line and
// the edge.
int32_t MapEnd(int32_t pixel, Fixed d, Fixed reference, Fixed size, Fixed pixelsPerPoint, int16_t kind)
{
    if (kind == kEffectSkew)
        return pixel + FixRound(FixMul(d, pixelsPerPoint));
    Fixed points = FixDiv(Long2Fix(pixel), pixelsPerPoint);
    // With reference 100, size 50 and d 25, a point at 150 goes to 100 + 50 * 0.5 = 125, while a
    // point on the reference line stays put.
    Fixed mapped = reference + FixMul(points - reference, FixDiv(d, size));
    return FixRound(FixMul(mapped, pixelsPerPoint));
}

} // namespace

int16_t MapPixMapThroughEffect(PixMapRecord* from, PixMapRecord* to, int16_t kind, int16_t edge)
{
    if (from == nullptr || to == nullptr || edge < kEdgeTop || edge > kEdgeRight)
        return -1;
    const Fixed k = X2Fix(*EffectEdgeSlope());
    const Fixed c = X2Fix(*EffectEdgeIntercept());
    Fixed size = 0;
    const Fixed reference = GetEffectMapParams(&size, edge, kind);
    const RECT b = from->bounds;
    const bool columns = edge == kEdgeTop || edge == kEdgeBottom;
    if (columns) {
        const Fixed along = from->pixelsPerPointH;
        // The edge is sampled at the far side of each strip, hence the + 1, and x then advances by
        // one pixel's width in points.
        Fixed x = FixDiv(Long2Fix(b.left + 1), along);
        const Fixed step = FixDiv(kFixedOne, along);
        for (int32_t left = b.left; left + 1 <= b.right; ++left, x += step) {
            const Fixed d = FixMul(k, x) + c - reference;
            RECT strip{static_cast<int16_t>(left), b.top, static_cast<int16_t>(left + 1), b.bottom};
            RECT into = strip;
            into.top = static_cast<int16_t>(MapEnd(b.top, d, reference, size, from->pixelsPerPointV, kind));
            into.bottom = static_cast<int16_t>(MapEnd(b.bottom, d, reference, size, from->pixelsPerPointV, kind));
            // A strip squeezed to nothing or turned over is skipped, leaving the target as it was
            // there.
            if (into.bottom <= into.top)
                continue;
            if (StretchPixMapRect(from, to, &strip, &into, 0, 0, 0) != 0)
                return -1;
        }
        return 0;
    }
    const Fixed along = from->pixelsPerPointV;
    Fixed y = FixDiv(Long2Fix(b.top + 1), along);
    const Fixed step = FixDiv(kFixedOne, along);
    for (int32_t top = b.top; top + 1 <= b.bottom; ++top, y += step) {
        // For rows the line equation is solved for the horizontal position, h = (y - c) / k.
        const Fixed d = FixDiv(y - c, k) - reference;
        RECT strip{b.left, static_cast<int16_t>(top), b.right, static_cast<int16_t>(top + 1)};
        RECT into = strip;
        into.left = static_cast<int16_t>(MapEnd(b.left, d, reference, size, from->pixelsPerPointH, kind));
        into.right = static_cast<int16_t>(MapEnd(b.right, d, reference, size, from->pixelsPerPointH, kind));
        if (into.right <= into.left)
            continue;
        // A failed copy ends the call at once, with the earlier strips already drawn in the
        // target.
        if (StretchPixMapRect(from, to, &strip, &into, 0, 0, 0) != 0)
            return -1;
    }
    return 0;
}
