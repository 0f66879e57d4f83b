// The current port's rotation applied to document points.
#include "render/port_rotation.h"

#include <cmath>
#include <numbers>

#include "core/fixed.h"
#include "render/draw_port.h"

// Turns one point of the current port's document through the port's matrix and builds that matrix.
// v grows downward while the matrix works y-up, so v is negated on the way in and out. RotatePoint
// adds the translation, RotateVector leaves it out, and UnrotatePoint undoes RotatePoint, all
// reading the matrix that SetPortRotation last stored.
static void Transform(LongPt* p, bool translate)
{
    DrawPort* port = CurrentPort();
    if (!port || !p || !port->rotationOn)
        return;
    const TransformMatrix m = port->rotation;
    Fixed x = p->h, y = -p->v;
    Fixed nx = FixMul(x, m.m00) + FixMul(y, m.m10);
    Fixed ny = FixMul(x, m.m01) + FixMul(y, m.m11);
    if (translate) {
        nx += m.m20;
        ny += m.m21;
    }
    p->h = nx;
    p->v = -ny;
}

void RotatePoint(LongPt* p)
{
    Transform(p, true);
}

void RotateVector(LongPt* p)
{
    Transform(p, false);
}

void UnrotatePoint(LongPt* p)
{
    DrawPort* port = CurrentPort();
    if (!port || !p || !port->rotationOn)
        return;
    // A turn's inverse is its transpose, so no division is needed, but the translation must come
    // off first because it was added last.
    const TransformMatrix m = port->rotation;
    Fixed x = p->h - m.m20, y = -p->v - m.m21;
    p->h = FixMul(x, m.m11) - FixMul(y, m.m10);
    p->v = FixMul(x, m.m01) - FixMul(y, m.m00);
}

static Fixed LongDoubleToFixed(long double x)
{
    long double scaled = x * 65536.0L;
    if (scaled >= 2147483647.0L)
        return 0x7FFFFFFF;
    if (scaled <= -2147483648.0L)
        return kFixedMin;
    return static_cast<Fixed>(llroundl(scaled));
}

void SetPortRotation(Fixed degrees, const LongPt* centre)
{
    DrawPort* port = CurrentPort();
    if (!port || !centre)
        return;
    // For 12.34 degrees m02 becomes 123, while the shift rounds the matrix angle down to 12; -0.5
    // turns by -1 degree.
    TransformMatrix m = {};
    m.m02 = static_cast<Fixed>((static_cast<int64_t>(degrees) * 10 + 0x8000) >> 16);
    long double radians = static_cast<long double>(degrees >> 16) * std::numbers::pi_v<long double> / 180.0L;
    Fixed c = LongDoubleToFixed(cosl(radians)), s = LongDoubleToFixed(sinl(radians));
    m.m00 = c;
    m.m01 = s;
    m.m10 = -s;
    m.m11 = c;
    Fixed h = centre->h, y = -centre->v;
    // The translation is centre minus turned centre, so the centre maps onto itself.
    m.m20 = h - FixMul(h, m.m00) - FixMul(y, m.m10);
    m.m21 = y - FixMul(h, m.m01) - FixMul(y, m.m11);
    port->rotation = m;
}
