#include "core/long_geometry.h"

#include <algorithm>

#include "core/cordic.h"

namespace {

Fixed WrapAdd(Fixed a, Fixed b)
{
    return static_cast<Fixed>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

Fixed WrapSub(Fixed a, Fixed b)
{
    return static_cast<Fixed>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// (a >> 1) + (b >> 1), plus 1 when either low bit is set.
Fixed Middle(Fixed a, Fixed b)
{
    Fixed m = (a >> 1) + (b >> 1);
    if ((a & 1) != 0 || (b & 1) != 0)
        ++m;
    return m;
}

} // namespace

void OffsetLongRect(LongRect* r, Fixed dh, Fixed dv)
{
    if (!r)
        return;
    r->left = WrapAdd(r->left, dh);
    r->right = WrapAdd(r->right, dh);
    r->top = WrapAdd(r->top, dv);
    r->bottom = WrapAdd(r->bottom, dv);
}

void InsetLongRect(LongRect* r, Fixed dh, Fixed dv)
{
    if (!r)
        return;
    r->left = WrapAdd(r->left, dh);
    r->right = WrapSub(r->right, dh);
    r->top = WrapAdd(r->top, dv);
    r->bottom = WrapSub(r->bottom, dv);
}

LongRect* InsetLongRectPtr(LongRect* r, Fixed dh, Fixed dv)
{
    InsetLongRect(r, dh, dv);
    return r;
}

void ExtendLongRect(const LongPt* p, LongRect* r)
{
    if (!p || !r)
        return;
    if (p->h < r->left)
        r->left = p->h;
    if (p->h > r->right)
        r->right = p->h;
    if (p->v < r->top)
        r->top = p->v;
    if (p->v > r->bottom)
        r->bottom = p->v;
}

void LongRectOfPoints(LongRect* out, const LongPt* points, int16_t count, uint8_t init)
{
    if (!out || !points || count < 1)
        return;
    if (init) {
        out->top = out->bottom = points[0].v;
        out->left = out->right = points[0].h;
    } else {
        ExtendLongRect(&points[0], out);
    }
    for (int i = count - 1; i >= 1; --i)
        ExtendLongRect(&points[i], out);
}

int16_t LongPtInLongRect(const LongPt* p, const LongRect* r)
{
    if (!p || !r)
        return 0;
    if (p->h < r->left || p->h > r->right || p->v < r->top || p->v > r->bottom)
        return 0;
    return 1;
}

int16_t EmptyLongRect(const LongRect* r)
{
    if (!r)
        return 1;
    return r->bottom < r->top || r->right < r->left;
}

int16_t SectLongRect(const LongRect* a, const LongRect* b, LongRect* out)
{
    if (!a || !b || !out)
        return 0;
    LongRect s;
    s.top = std::max(a->top, b->top);
    s.left = std::max(a->left, b->left);
    s.bottom = std::min(a->bottom, b->bottom);
    s.right = std::min(a->right, b->right);
    *out = s;
    return !EmptyLongRect(&s);
}

void UnionLongRect(const LongRect* a, const LongRect* b, LongRect* out)
{
    if (!a || !b || !out)
        return;
    LongRect u;
    u.top = std::min(a->top, b->top);
    u.left = std::min(a->left, b->left);
    u.bottom = std::max(a->bottom, b->bottom);
    u.right = std::max(a->right, b->right);
    *out = u;
}

int16_t EqualLongRect(const LongRect* a, const LongRect* b)
{
    if (!a || !b)
        return 0;
    return a->top == b->top && a->left == b->left && a->bottom == b->bottom
        && a->right == b->right;
}

void GetLongRectCenter(LongPt* out, const LongRect* r)
{
    if (!out || !r)
        return;
    out->h = Middle(r->left, r->right);
    out->v = Middle(r->top, r->bottom);
}

void TruncLongRectToRect(const LongRect* r, RECT* out)
{
    if (!r || !out)
        return;
    out->left = static_cast<int16_t>(r->left >> 16);
    out->top = static_cast<int16_t>(r->top >> 16);
    out->right = static_cast<int16_t>(r->right >> 16);
    out->bottom = static_cast<int16_t>(r->bottom >> 16);
}

int32_t ScaleByFactor(int32_t value, int16_t factor)
{
    if (factor < -1)
        return static_cast<int32_t>(static_cast<uint32_t>(value) * static_cast<uint32_t>(-factor));
    if (factor > 1)
        return value / factor;
    return value;
}

void ScaleLongRect(LongRect* r, int16_t factor)
{
    if (!r)
        return;
    r->top = ScaleByFactor(r->top, factor);
    r->left = ScaleByFactor(r->left, factor);
    r->bottom = ScaleByFactor(r->bottom, factor);
    r->right = ScaleByFactor(r->right, factor);
}

Fixed SnapNearRightAngle(Fixed angle)
{
    constexpr Fixed kSnap = 5;
    Fixed a = ReduceAngle(angle);
    if (a <= kSnap || a >= kFixedTwoPi - kSnap)
        return 0;
    for (Fixed right : {kFixedHalfPi, kFixedPi, kFixedThreeHalfPi}) {
        if (a >= right - kSnap && a <= right + kSnap)
            return right;
    }
    return a;
}
