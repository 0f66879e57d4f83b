#include "core/fixed_solve.h"

#include <cstdlib>

namespace {

// a - b, wrapping as 32-bit arithmetic does.
Fixed WrapSub(Fixed a, Fixed b)
{
    return static_cast<Fixed>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int64_t Magnitude(Fixed v)
{
    return std::llabs(static_cast<int64_t>(v));
}

} // namespace

void SolveFixed2x2(Fixed* m, Fixed* eg)
{
    if (!m || !eg)
        return;
    Fixed e = eg[0];
    Fixed g = eg[1];
    Fixed x;
    Fixed y;
    if (Magnitude(m[0]) > Magnitude(m[2])) {
        Fixed f = FixDiv(m[2], m[0]);
        m[3] = WrapSub(m[3], FixMul(f, m[1]));
        y = FixDiv(WrapSub(g, FixMul(f, e)), m[3]);
        x = FixDiv(WrapSub(e, FixMul(m[1], y)), m[0]);
    } else {
        // Ties pivot on the second row.
        Fixed f = FixDiv(m[0], m[2]);
        m[1] = WrapSub(m[1], FixMul(f, m[3]));
        y = FixDiv(WrapSub(e, FixMul(f, g)), m[1]);
        x = FixDiv(WrapSub(g, FixMul(m[3], y)), m[2]);
    }
    eg[0] = x;
    eg[1] = y;
}
