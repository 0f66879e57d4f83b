#include "core/cordic.h"

namespace {

// round(atan(2^-i) x 65,536).
const int32_t kCircularFixed[17] = {
    51472, 30386, 16055, 8150, 4091, 2048, 1024, 512, 256,
    128, 64, 32, 16, 8, 4, 2, 1,
};

// round(atan(2^-i) x 2^30), with the table's own values at 0, 1, 3, 7 and 9.
const int32_t kCircularFract[31] = {
    843314856, 497837830, 263043837, 133525158, 67021687, 33543516,
    16775851, 8388438, 4194283, 2097150, 1048576, 524288, 262144,
    131072, 65536, 32768, 16384, 8192, 4096, 2048, 1024, 512, 256,
    128, 64, 32, 16, 8, 4, 2, 1,
};

// Close to atanh(2^-(i+1)) x 65,536.
const int32_t kHyperbolicFixed[17] = {
    35996, 16737, 8234, 4101, 2048, 1024, 512, 256, 128,
    64, 32, 16, 8, 4, 2, 1, 0,
};

// Close to atanh(2^-(i+1)) x 2^30.
const int32_t kHyperbolicFract[31] = {
    589812974, 274247417, 134923404, 67196449, 33565360, 16778581,
    8388778, 4194325, 2097154, 1048576, 524288, 262144, 131072,
    65536, 32768, 16384, 8192, 4096, 2048, 1024, 512, 256, 128,
    64, 32, 16, 8, 4, 2, 1, 0,
};

// The inverse circular gain 0.6072529 as a Fract.
constexpr int32_t kCircularStart = 0x26DD3B69;

// Offset c of the hyperbolic square root: x = v + c, y = v - c.
constexpr int32_t kSqrtOffset = 0x17542B65;

// The iterations wrap as 32-bit registers do; signed overflow is avoided.
int32_t Add(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t Sub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int32_t Negate(int32_t v)
{
    return Sub(0, v);
}

// v when mask is 0, -v when mask is all ones: the direction of a step taken
// without a branch, since the sign of each step is unpredictable.
int32_t Directed(int32_t v, uint32_t mask)
{
    return static_cast<int32_t>((static_cast<uint32_t>(v) ^ mask) - mask);
}

// All ones when the condition holds.
uint32_t MaskIf(bool condition)
{
    return 0u - static_cast<uint32_t>(condition);
}

// Hyperbolic rotation (rotate set) or vectoring over i = 1 .. count, with
// iterations 4 and 13 done twice so that the series converges. Upward steps
// (z >= 0 in rotation, y <= 0 in vectoring) add to x and y and take t from z.
void RunHyperbolic(CordicState* s, bool rotate)
{
    int32_t x = s->x, y = s->y, z = s->z;
    const int32_t* table = s->table;
    for (int i = 1; i <= s->count; ++i) {
        int repeats = i == 4 || i == 13 ? 2 : 1;
        for (int r = 0; r < repeats; ++r) {
            int32_t dx = y >> i;
            int32_t dy = x >> i;
            uint32_t down = MaskIf(rotate ? z < 0 : y > 0);
            x = Add(x, Directed(dx, down));
            y = Add(y, Directed(dy, down));
            z = Sub(z, Directed(table[i - 1], down));
        }
    }
    s->x = x;
    s->y = y;
    s->z = z;
}

} // namespace

int16_t SetCordicMode(CordicState* state, int16_t hyperbolic, int16_t precise)
{
    if (!state)
        return hyperbolic;
    if (precise) {
        state->count = 30;
        state->table = hyperbolic ? kHyperbolicFract : kCircularFract;
    } else {
        state->count = 16;
        state->table = hyperbolic ? kHyperbolicFixed : kCircularFixed;
    }
    return hyperbolic;
}

int16_t InitCordicState(CordicState* state, int32_t x, int32_t y, int32_t z,
                        int16_t hyperbolic, int16_t precise)
{
    if (state) {
        state->x = x;
        state->y = y;
        state->z = z;
    }
    return SetCordicMode(state, hyperbolic, precise);
}

void CordicRotate(CordicState* s)
{
    if (!s || !s->table)
        return;
    // z >= 0: x -= y >> i, y += x >> i, z -= t; z < 0: the opposite signs. The
    // state is kept in locals: the table could alias it as far as the compiler
    // knows.
    int32_t x = s->x, y = s->y, z = s->z;
    const int32_t* table = s->table;
    for (int i = 0; i <= s->count; ++i) {
        int32_t dx = y >> i;
        int32_t dy = x >> i;
        uint32_t negative = MaskIf(z < 0);
        x = Sub(x, Directed(dx, negative));
        y = Add(y, Directed(dy, negative));
        z = Sub(z, Directed(table[i], negative));
    }
    s->x = x;
    s->y = y;
    s->z = z;
}

void CordicVector(CordicState* s)
{
    if (!s || !s->table)
        return;
    // y > 0: x += y >> i, y -= x >> i, z += t; y <= 0: the opposite signs.
    int32_t x = s->x, y = s->y, z = s->z;
    const int32_t* table = s->table;
    for (int i = 0; i <= s->count; ++i) {
        int32_t dx = y >> i;
        int32_t dy = x >> i;
        uint32_t notPositive = MaskIf(y <= 0);
        x = Add(x, Directed(dx, notPositive));
        y = Sub(y, Directed(dy, notPositive));
        z = Add(z, Directed(table[i], notPositive));
    }
    s->x = x;
    s->y = y;
    s->z = z;
}

void CordicRotateHyperbolic(CordicState* s)
{
    if (!s || !s->table)
        return;
    RunHyperbolic(s, true);
}

void CordicVectorHyperbolic(CordicState* s)
{
    if (!s || !s->table)
        return;
    RunHyperbolic(s, false);
}

Fixed ReduceAngle(Fixed angle)
{
    // The same as subtracting or adding 2 pi until the angle lies in [0, 2 pi).
    int32_t r = angle % kFixedTwoPi;
    return r < 0 ? r + kFixedTwoPi : r;
}

namespace {

// Sine and cosine of every Fixed angle from 0 to pi/4, each from its own
// rotation, made on first use: a lookup then answers exactly what the
// rotation would.
struct SineCosine {
    Fract sine;
    Fract cosine;
};

struct OctantTable {
    SineCosine entries[kFixedQuarterPi + 1];

    OctantTable()
    {
        for (Fixed a = 0; a <= kFixedQuarterPi; ++a) {
            // The start vector rotated by a; the Fixed angle times 16,384 is
            // the same angle as a Fract.
            CordicState s;
            InitCordicState(&s, kCircularStart, 0, a * 16384, 0, 1);
            CordicRotate(&s);
            entries[a] = SineCosine{s.y, s.x};
        }
    }
};

const SineCosine& Octant(Fixed a)
{
    static const OctantTable* table = new OctantTable;
    return table->entries[a];
}

// The sine (or, when cosine is set, the cosine) of a, 0 to pi/4.
Fract RotateStartFromTable(Fixed a, bool cosine)
{
    const SineCosine& entry = Octant(a);
    return cosine ? entry.cosine : entry.sine;
}

// CordicVector over the Fixed table from z = 0, answering z: the 17 steps
// are known here, so they are laid out one after another.
Fixed VectorAngle(int32_t x, int32_t y)
{
    // Both outcomes of a step are formed and one is kept, so a step waits
    // only for the sign of y and not for a negation after it.
    int32_t z = 0;
#pragma GCC unroll 17
    for (int i = 0; i < 17; ++i) {
        int32_t dx = y >> i;
        int32_t dy = x >> i;
        bool positive = y > 0;
        x = positive ? Add(x, dx) : Sub(x, dx);
        y = positive ? Sub(y, dy) : Add(y, dy);
        z = positive ? Add(z, kCircularFixed[i]) : Sub(z, kCircularFixed[i]);
    }
    return z;
}

// CordicVectorHyperbolic over the Fract table, answering x (z plays no
// part in it): the 32 steps laid out one after another.
int32_t VectorHyperbolicX(int32_t x, int32_t y)
{
#pragma GCC unroll 30
    for (int i = 1; i <= 30; ++i) {
        for (int r = i == 4 || i == 13 ? 2 : 1; r > 0; --r) {
            int32_t dx = y >> i;
            int32_t dy = x >> i;
            bool down = y > 0;
            x = down ? Sub(x, dx) : Add(x, dx);
            y = down ? Sub(y, dy) : Add(y, dy);
        }
    }
    return x;
}

} // namespace

Fract FracSin(Fixed angle)
{
    Fixed a = ReduceAngle(angle);
    if (a == kFixedHalfPi)
        return kFractOne;
    if (a == kFixedThreeHalfPi)
        return -kFractOne;
    if (a == 0 || a == kFixedPi)
        return 0;
    bool negate = false;
    if (a > kFixedPi) {
        a = kFixedTwoPi - a;
        negate = true;
    }
    if (a >= kFixedHalfPi)
        a = kFixedPi - a;
    // Above pi/4 the sine is the cosine of the complement.
    Fract r = a > kFixedQuarterPi ? RotateStartFromTable(kFixedHalfPi - a, true) : RotateStartFromTable(a, false);
    return negate ? Negate(r) : r;
}

Fract FracCos(Fixed angle)
{
    Fixed a = ReduceAngle(angle);
    if (a == kFixedHalfPi || a == kFixedThreeHalfPi)
        return 0;
    if (a == kFixedPi)
        return -kFractOne;
    if (a == 0)
        return kFractOne;
    bool negate = false;
    if (a > kFixedPi)
        a = kFixedTwoPi - a;
    if (a >= kFixedHalfPi) {
        a = kFixedPi - a;
        negate = true;
    }
    Fract r = a > kFixedQuarterPi ? RotateStartFromTable(kFixedHalfPi - a, false) : RotateStartFromTable(a, true);
    return negate ? Negate(r) : r;
}

Fixed FixATan2(Fixed x, Fixed y)
{
    bool xNegative = x < 0;
    bool yNegative = y < 0;
    uint32_t mx = xNegative ? 0u - static_cast<uint32_t>(x) : static_cast<uint32_t>(x);
    uint32_t my = yNegative ? 0u - static_cast<uint32_t>(y) : static_cast<uint32_t>(y);
    // Vectoring grows x by the CORDIC gain (about 1.65), so the components are
    // halved until that growth stays inside 32 bits, not merely their sum.
    while (static_cast<uint64_t>(mx) + my > 0x3FFFFFFFu) {
        mx >>= 1;
        my >>= 1;
    }
    Fixed angle;
    if (mx == 0) {
        angle = kFixedHalfPi;
    } else if (my == 0) {
        angle = 0;
    } else {
        if (mx < 0x1000 && my < 0x1000) {
            mx <<= 8;
            my <<= 8;
        }
        angle = VectorAngle(static_cast<int32_t>(mx), static_cast<int32_t>(my));
    }
    if (xNegative)
        angle = kFixedPi - angle;
    if (yNegative)
        angle = -angle;
    return angle;
}

Fract FracSqrt(Fract a)
{
    if (a <= 0)
        return 0;
    int32_t p = (a >> 1) + 0x20000000;
    for (int step = 0; step < 15; ++step) {
        int32_t square = FracMul(p, p);
        // A saturated square says nothing about how close p is (near a = 2.0 the
        // start value's square saturates to a itself), so it never stops the loop.
        int32_t e = square >= a ? square - a : a - square;
        if (square == 0x7FFFFFFF)
            e = 0x7FFFFFFF;
        // Both terms are positive; their sum may pass 2^31 for a near 2.0, so it
        // is halved as an unsigned value rather than wrapped negative.
        uint32_t sum = static_cast<uint32_t>(p) + static_cast<uint32_t>(FracDiv(a, p));
        p = static_cast<int32_t>(sum >> 1);
        if (e <= 4)
            break;
    }
    return p;
}

int32_t FixSqrt(Fixed v)
{
    if (v <= 0)
        return 0;
    if (v <= 0x8000)
        return FracSqrt(v << 12) >> 6;
    if (v <= 0x8000000)
        return FracSqrt(v);
    bool scaled = v > 0x60000000;
    if (scaled)
        v >>= 2;
    int32_t x = VectorHyperbolicX(v + kSqrtOffset, v - kSqrtOffset);
    return scaled ? static_cast<int32_t>(static_cast<uint32_t>(x) << 1) : x;
}
