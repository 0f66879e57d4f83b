#include "shapes/kinds/line_objects.h"

#include <cstdlib>

#include "core/byte_order.h"
#include "core/cordic.h"
#include "shapes/geometry/wrap.h"
#include "shapes/kinds/arc_geometry.h"

int16_t ReadLineData(const uint8_t* bytes, int32_t size, LineData* out)
{
    if (!bytes || !out || size < kLineDashOffset)
        return 0;
    LineData d;
    d.h1 = static_cast<int16_t>(ReadLE16(bytes));
    d.v1 = static_cast<int16_t>(ReadLE16(bytes + 2));
    d.h2 = static_cast<int16_t>(ReadLE16(bytes + 4));
    d.v2 = static_cast<int16_t>(ReadLE16(bytes + 6));
    d.fh1 = ReadLE16(bytes + 8);
    d.fv1 = ReadLE16(bytes + 10);
    d.fh2 = ReadLE16(bytes + 12);
    d.fv2 = ReadLE16(bytes + 14);
    ReadArrowRecord(bytes + 16, &d.arrows);
    *out = d;
    return 1;
}

void WriteLineData(const LineData* data, uint8_t bytes[46])
{
    if (!data || !bytes)
        return;
    const LineData d = *data;
    WriteLE16(bytes, static_cast<uint16_t>(d.h1));
    WriteLE16(bytes + 2, static_cast<uint16_t>(d.v1));
    WriteLE16(bytes + 4, static_cast<uint16_t>(d.h2));
    WriteLE16(bytes + 6, static_cast<uint16_t>(d.v2));
    WriteLE16(bytes + 8, d.fh1);
    WriteLE16(bytes + 10, d.fv1);
    WriteLE16(bytes + 12, d.fh2);
    WriteLE16(bytes + 14, d.fv2);
    ArrowRecord arrows = d.arrows;
    WriteArrowRecord(&arrows, bytes + 16);
}

int16_t ReadLineDash(const uint8_t* data, int32_t size, DashRecord* out)
{
    if (!data || size < kLineDashOffset + 2)
        return 0;
    return ReadDashRecord(data + kLineDashOffset, size - kLineDashOffset, out);
}

static Fixed Join(int16_t whole, uint16_t fraction)
{
    return static_cast<Fixed>((static_cast<uint32_t>(static_cast<uint16_t>(whole)) << 16) | fraction);
}

void LineDataPoints(const LineData* data, LongPt* first, LongPt* second)
{
    if (!data)
        return;
    if (first)
        *first = LongPt{Join(data->v1, data->fv1), Join(data->h1, data->fh1)};
    if (second)
        *second = LongPt{Join(data->v2, data->fv2), Join(data->h2, data->fh2)};
}

void SetLineDataPoints(LineData* data, const LongPt* first, const LongPt* second)
{
    if (!data || !first || !second)
        return;
    auto whole = [](Fixed x) { return static_cast<int16_t>(x >> 16); };
    auto fraction = [](Fixed x) { return static_cast<uint16_t>(x & 0xFFFF); };
    data->h1 = whole(first->h), data->fh1 = fraction(first->h);
    data->v1 = whole(first->v), data->fv1 = fraction(first->v);
    data->h2 = whole(second->h), data->fh2 = fraction(second->h);
    data->v2 = whole(second->v), data->fv2 = fraction(second->v);
}

int16_t LineDataEnds(const LineData* data, LongRect* out)
{
    if (!data || !out)
        return 0;
    LongPt a, b;
    LineDataPoints(data, &a, &b);
    LongRect r = {a.v, a.h, b.v, b.h};
    int16_t code = 0;
    if (r.left > r.right) {
        Fixed t = r.left;
        r.left = r.right;
        r.right = t;
        code = 1;
    }
    if (r.top > r.bottom) {
        Fixed t = r.top;
        r.top = r.bottom;
        r.bottom = t;
        code += 2;
    }
    *out = r;
    return code;
}

void OffsetLineEnds(LineData* data, Fixed dh, Fixed dv)
{
    if (!data)
        return;
    LongPt a, b;
    LineDataPoints(data, &a, &b);
    a.h = WrapAdd(a.h, dh), a.v = WrapAdd(a.v, dv);
    b.h = WrapAdd(b.h, dh), b.v = WrapAdd(b.v, dv);
    SetLineDataPoints(data, &a, &b);
}

int16_t VectorAngleDegrees(int16_t dh, int16_t dv)
{
    if (dv == 0)
        return dh >= 0 ? 0 : 180;
    return static_cast<int16_t>(FixRound(FixMul(FixATan2(dh, dv), kDegreesPerRadian)));
}

void PlaceLabelBox(const unsigned char* text, Fixed ascent, Fixed descent, Fixed width,
                   int16_t alignment, LongPt* anchor, LongRect* box)
{
    if (!anchor || !box)
        return;
    if (!HasDescenderLetters(text))
        descent = 0;
    Fixed halfAscent = ascent / 2;
    LongRect b;
    b.left = WrapSub(anchor->h, width / 2);
    b.right = WrapAdd(anchor->h, width / 2);
    b.top = WrapSub(anchor->v, halfAscent);
    b.bottom = WrapAdd(WrapAdd(anchor->v, halfAscent), descent);
    switch (alignment) {
    case -1: anchor->v = WrapAdd(anchor->v, halfAscent), anchor->h = b.right; break;
    case 0: anchor->v = WrapAdd(anchor->v, halfAscent), anchor->h = b.left; break;
    case 1: anchor->v = WrapAdd(anchor->v, halfAscent); break;
    case 9: anchor->v = WrapSub(anchor->v, halfAscent), anchor->h = b.right; break;
    case 10: anchor->v = WrapSub(anchor->v, halfAscent), anchor->h = b.left; break;
    case 11: anchor->v = WrapSub(anchor->v, halfAscent); break;
    default: break;
    }
    *box = b;
}

void LineLabelAnchor(const LongPt* a, const LongPt* b, LongPt* out)
{
    if (!a || !b || !out)
        return;
    LongPt m;
    m.h = WrapAdd(a->h, WrapSub(b->h, a->h) / 2);
    m.v = WrapAdd(a->v, WrapSub(b->v, a->v) / 2);
    *out = m;
}

int16_t LabelFitsShaft(const LongPt* a, const LongPt* b, const LongRect* box)
{
    if (!a || !b || !box)
        return 0;
    int64_t spanH = std::llabs(static_cast<int64_t>(b->h) - a->h);
    int64_t spanV = std::llabs(static_cast<int64_t>(b->v) - a->v);
    int64_t width = static_cast<int64_t>(box->right) - box->left;
    int64_t height = static_cast<int64_t>(box->bottom) - box->top;
    return spanH > width || spanV > height ? 1 : 0;
}
