// Small point and rectangle helpers in window pixels.
#include "render/mac_primitives_geometry.h"

#include <algorithm>

void Pt2Rect(int16_t x1, int16_t y1, uint32_t point2, RECT* out)
{
    if (!out)
        return;
    int16_t x2 = static_cast<int16_t>(LOWORD(point2)), y2 = static_cast<int16_t>(HIWORD(point2));
    out->left = std::min(x1, x2);
    out->right = std::max(x1, x2);
    out->top = std::min(y1, y2);
    out->bottom = std::max(y1, y2);
}

uint32_t PinRect(const RECT* rect, uint32_t point)
{
    if (!rect)
        return point;
    int16_t x = static_cast<int16_t>(LOWORD(point)), y = static_cast<int16_t>(HIWORD(point));
    // Clamped against each edge in turn, so an inverted rectangle answers its
    // left and top edges rather than failing.
    x = std::max(std::min(x, rect->right), rect->left);
    y = std::max(std::min(y, rect->bottom), rect->top);
    return static_cast<uint32_t>(MAKELONG(static_cast<uint16_t>(x), static_cast<uint16_t>(y)));
}

void SubPt(int16_t a, int16_t b, int16_t* pt)
{
    if (!pt)
        return;
    pt[0] = static_cast<int16_t>(pt[0] - a);
    pt[1] = static_cast<int16_t>(pt[1] - b);
}

void GetPointFromArray(const LongPt* points, LongPt* out, int16_t n)
{
    if (!points || !out)
        return;
    *out = points[n < 1 ? 0 : n - 1];
}
