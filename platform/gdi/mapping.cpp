// Mapping modes: window and viewport origins and extents, and the conversions
// between logical and device coordinates.
#include <algorithm>
#include <cstdlib>

#include "platform/gdi/dc.h"

namespace {

// a / b rounded to the nearest integer, halves away from zero.
int64_t RoundDivide(int64_t a, int64_t b)
{
    if (b < 0) {
        a = -a;
        b = -b;
    }
    return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b);
}

DWORD Pack(POINT p)
{
    return static_cast<DWORD>(MAKELONG(p.x, p.y));
}

DWORD Pack(SIZE s)
{
    return static_cast<DWORD>(MAKELONG(s.cx, s.cy));
}

int16_t Clamp16(int64_t v)
{
    return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

bool ScalesFreely(const DCState& s)
{
    return s.mapMode == MM_ISOTROPIC || s.mapMode == MM_ANISOTROPIC;
}

// MM_ISOTROPIC keeps one unit the same size on both axes: the viewport extent
// on the axis with the larger scale is reduced to match the other.
void MakeIsotropic(DCState& s)
{
    if (s.mapMode != MM_ISOTROPIC || s.windowExt.cx == 0 || s.windowExt.cy == 0)
        return;
    double scaleX = std::abs(static_cast<double>(s.viewportExt.cx) / s.windowExt.cx);
    double scaleY = std::abs(static_cast<double>(s.viewportExt.cy) / s.windowExt.cy);
    if (scaleX < scaleY) {
        int64_t cy = std::max<int64_t>(1, static_cast<int64_t>(std::abs(s.windowExt.cy) * scaleX + 0.5));
        s.viewportExt.cy = Clamp16(s.viewportExt.cy < 0 ? -cy : cy);
    } else if (scaleY < scaleX) {
        int64_t cx = std::max<int64_t>(1, static_cast<int64_t>(std::abs(s.windowExt.cx) * scaleY + 0.5));
        s.viewportExt.cx = Clamp16(s.viewportExt.cx < 0 ? -cx : cx);
    }
}

// The extents of the fixed modes at 96 pixels to the inch, y up.
bool FixedExtents(int mode, SIZE* window, SIZE* viewport)
{
    int16_t units;
    switch (mode) {
    case MM_LOMETRIC: units = 254; break;
    case MM_HIMETRIC: units = 2540; break;
    case MM_LOENGLISH: units = 100; break;
    case MM_HIENGLISH: units = 1000; break;
    case MM_TWIPS: units = 1440; break;
    default: return false;
    }
    *window = SIZE{units, units};
    *viewport = SIZE{96, -96};
    return true;
}

template <typename F>
DWORD Update(HDC dc, F&& change)
{
    DCObject* object = FindDC(dc);
    if (!object)
        return 0;
    return change(object->state);
}

} // namespace

DevicePoint LogicalToDevice(const DCObject& dc, int32_t x, int32_t y)
{
    const DCState& s = dc.state;
    if (s.mapMode == MM_TEXT)
        return DevicePoint{x - s.windowOrg.x + s.viewportOrg.x, y - s.windowOrg.y + s.viewportOrg.y};
    int64_t dx = RoundDivide(static_cast<int64_t>(x - s.windowOrg.x) * s.viewportExt.cx, s.windowExt.cx);
    int64_t dy = RoundDivide(static_cast<int64_t>(y - s.windowOrg.y) * s.viewportExt.cy, s.windowExt.cy);
    return DevicePoint{static_cast<int32_t>(dx + s.viewportOrg.x), static_cast<int32_t>(dy + s.viewportOrg.y)};
}

DevicePoint DeviceToLogical(const DCObject& dc, int32_t x, int32_t y)
{
    const DCState& s = dc.state;
    if (s.mapMode == MM_TEXT)
        return DevicePoint{x - s.viewportOrg.x + s.windowOrg.x, y - s.viewportOrg.y + s.windowOrg.y};
    int64_t lx = RoundDivide(static_cast<int64_t>(x - s.viewportOrg.x) * s.windowExt.cx, s.viewportExt.cx);
    int64_t ly = RoundDivide(static_cast<int64_t>(y - s.viewportOrg.y) * s.windowExt.cy, s.viewportExt.cy);
    return DevicePoint{static_cast<int32_t>(lx + s.windowOrg.x), static_cast<int32_t>(ly + s.windowOrg.y)};
}

int32_t LogicalWidthToDevice(const DCObject& dc, int32_t width)
{
    const DCState& s = dc.state;
    if (s.mapMode == MM_TEXT)
        return std::abs(width);
    return static_cast<int32_t>(std::abs(RoundDivide(static_cast<int64_t>(width) * s.viewportExt.cx, s.windowExt.cx)));
}

IntRect LogicalRectToDevice(const DCObject& dc, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    DevicePoint a = LogicalToDevice(dc, left, top);
    DevicePoint b = LogicalToDevice(dc, right, bottom);
    return IntRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

int SetMapMode(HDC dc, int mode)
{
    DCObject* object = FindDC(dc);
    if (!object || mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    DCState& s = object->state;
    int old = s.mapMode;
    s.mapMode = static_cast<int16_t>(mode);
    if (mode == MM_TEXT) {
        s.windowExt = SIZE{1, 1};
        s.viewportExt = SIZE{1, 1};
    } else if (mode == MM_ISOTROPIC) {
        FixedExtents(MM_LOMETRIC, &s.windowExt, &s.viewportExt);
    } else if (mode != MM_ANISOTROPIC) {
        FixedExtents(mode, &s.windowExt, &s.viewportExt);
    }
    return old;
}

int GetMapMode(HDC dc)
{
    const DCObject* object = FindDC(dc);
    return object ? object->state.mapMode : 0;
}

DWORD SetWindowOrg(HDC dc, int x, int y)
{
    return Update(dc, [&](DCState& s) {
        DWORD old = Pack(s.windowOrg);
        s.windowOrg = POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
        return old;
    });
}

DWORD GetWindowOrg(HDC dc)
{
    return Update(dc, [](DCState& s) { return Pack(s.windowOrg); });
}

DWORD SetViewportOrg(HDC dc, int x, int y)
{
    return Update(dc, [&](DCState& s) {
        DWORD old = Pack(s.viewportOrg);
        s.viewportOrg = POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
        return old;
    });
}

DWORD GetViewportOrg(HDC dc)
{
    return Update(dc, [](DCState& s) { return Pack(s.viewportOrg); });
}

DWORD OffsetWindowOrg(HDC dc, int x, int y)
{
    return Update(dc, [&](DCState& s) {
        DWORD old = Pack(s.windowOrg);
        s.windowOrg = POINT{Clamp16(s.windowOrg.x + x), Clamp16(s.windowOrg.y + y)};
        return old;
    });
}

DWORD OffsetViewportOrg(HDC dc, int x, int y)
{
    return Update(dc, [&](DCState& s) {
        DWORD old = Pack(s.viewportOrg);
        s.viewportOrg = POINT{Clamp16(s.viewportOrg.x + x), Clamp16(s.viewportOrg.y + y)};
        return old;
    });
}

DWORD SetWindowExt(HDC dc, int x, int y)
{
    return Update(dc, [&](DCState& s) -> DWORD {
        DWORD old = Pack(s.windowExt);
        if (!ScalesFreely(s))
            return old;
        if (x == 0 || y == 0)
            return 0;
        s.windowExt = SIZE{static_cast<int16_t>(x), static_cast<int16_t>(y)};
        MakeIsotropic(s);
        return old;
    });
}

DWORD GetWindowExt(HDC dc)
{
    return Update(dc, [](DCState& s) { return Pack(s.windowExt); });
}

DWORD SetViewportExt(HDC dc, int x, int y)
{
    return Update(dc, [&](DCState& s) -> DWORD {
        DWORD old = Pack(s.viewportExt);
        if (!ScalesFreely(s))
            return old;
        if (x == 0 || y == 0)
            return 0;
        s.viewportExt = SIZE{static_cast<int16_t>(x), static_cast<int16_t>(y)};
        MakeIsotropic(s);
        return old;
    });
}

DWORD GetViewportExt(HDC dc)
{
    return Update(dc, [](DCState& s) { return Pack(s.viewportExt); });
}

namespace {

DWORD ScaleExtent(HDC dc, SIZE DCState::*field, int xNum, int xDenom, int yNum, int yDenom)
{
    return Update(dc, [&](DCState& s) -> DWORD {
        DWORD old = Pack(s.*field);
        if (!ScalesFreely(s))
            return old;
        if (xDenom == 0 || yDenom == 0)
            return 0;
        int64_t cx = static_cast<int64_t>((s.*field).cx) * xNum / xDenom;
        int64_t cy = static_cast<int64_t>((s.*field).cy) * yNum / yDenom;
        if (cx == 0 || cy == 0)
            return 0;
        s.*field = SIZE{Clamp16(cx), Clamp16(cy)};
        MakeIsotropic(s);
        return old;
    });
}

} // namespace

DWORD ScaleWindowExt(HDC dc, int xNum, int xDenom, int yNum, int yDenom)
{
    return ScaleExtent(dc, &DCState::windowExt, xNum, xDenom, yNum, yDenom);
}

DWORD ScaleViewportExt(HDC dc, int xNum, int xDenom, int yNum, int yDenom)
{
    return ScaleExtent(dc, &DCState::viewportExt, xNum, xDenom, yNum, yDenom);
}

BOOL DPtoLP(HDC dc, LPPOINT points, int count)
{
    const DCObject* object = FindDC(dc);
    if (!object || (!points && count > 0) || count < 0)
        return FALSE;
    for (int i = 0; i < count; ++i) {
        DevicePoint p = DeviceToLogical(*object, points[i].x, points[i].y);
        points[i] = POINT{Clamp16(p.x), Clamp16(p.y)};
    }
    return TRUE;
}

BOOL LPtoDP(HDC dc, LPPOINT points, int count)
{
    const DCObject* object = FindDC(dc);
    if (!object || (!points && count > 0) || count < 0)
        return FALSE;
    for (int i = 0; i < count; ++i) {
        DevicePoint p = LogicalToDevice(*object, points[i].x, points[i].y);
        points[i] = POINT{Clamp16(p.x), Clamp16(p.y)};
    }
    return TRUE;
}

DWORD GetDCOrg(HDC dc)
{
    const DCObject* object = FindDC(dc);
    if (!object)
        return 0;
    return static_cast<DWORD>(MAKELONG(object->origin.x, object->origin.y));
}
