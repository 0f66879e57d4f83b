#include <cmath>

#include <gtest/gtest.h>

#include "core/extended.h"
#include "core/fixed_solve.h"
#include "core/integrate.h"

namespace {

struct Samples {
    int calls = 0;
    Fixed lowest = 0x7FFFFFFF;
    Fixed highest = static_cast<Fixed>(0x80000000u);
};

void Record(Samples* s, Fixed x)
{
    ++s->calls;
    if (x < s->lowest)
        s->lowest = x;
    if (x > s->highest)
        s->highest = x;
}

long double One(Fixed x, void* user)
{
    Record(static_cast<Samples*>(user), x);
    return 1.0L;
}

long double Square(Fixed x, void* user)
{
    Record(static_cast<Samples*>(user), x);
    long double v = Fix2X(x);
    return v * v;
}

TEST(IntegrateTrapezoid, ConstantStopsAfterTheFirstHalving)
{
    Samples s;
    long double r = IntegrateTrapezoid(One, 0, 10 * kFixedOne, 1e-6L, &s);
    EXPECT_EQ(r, 10.0L);
    EXPECT_EQ(s.calls, 3);  // both ends and the middle
}

TEST(IntegrateTrapezoid, ConvergesToTheTolerance)
{
    Samples s;
    long double r = IntegrateTrapezoid(Square, 0, kFixedOne, 1e-4L, &s);
    EXPECT_NEAR(static_cast<double>(r), 1.0 / 3.0, 1e-4);
    EXPECT_LT(s.calls, 2049);
    EXPECT_GE(s.lowest, 0);
    EXPECT_LE(s.highest, kFixedOne);
}

TEST(IntegrateTrapezoid, StopsAt2048Intervals)
{
    Samples s;
    // Tolerance 0 never converges for a curved integrand.
    long double r = IntegrateTrapezoid(Square, 0, 3 * kFixedOne, 0.0L, &s);
    EXPECT_EQ(s.calls, 2 + 2047);
    EXPECT_NEAR(static_cast<double>(r), 9.0, 1e-4);
}

long double InnerSquare(Fixed x, void* user)
{
    auto* s = static_cast<Samples*>(user);
    // The first two calls are the end points; record only the inner samples.
    if (++s->calls > 2 && x > s->highest)
        s->highest = x;
    long double v = Fix2X(x);
    return v * v;
}

TEST(IntegrateTrapezoid, TruncatedStepFallsShortOfTheEnd)
{
    Samples s;
    const Fixed b = 3 * kFixedOne + 5;
    IntegrateTrapezoid(InnerSquare, 0, b, 0.0L, &s);
    // At 2,048 intervals the step is 196,613 / 2,048 = 96 (truncated), so the last
    // inner sample is 96 x 2,047, short of b - 96.
    EXPECT_EQ(s.highest, 96 * 2047);
    EXPECT_LT(s.highest, b - 96);
}

TEST(IntegrateTrapezoid, ReversedIntervalAndMissingIntegrand)
{
    Samples s;
    EXPECT_EQ(IntegrateTrapezoid(One, 10 * kFixedOne, 0, 1e-6L, &s), -10.0L);
    EXPECT_EQ(IntegrateTrapezoid(nullptr, 0, kFixedOne, 1e-6L, nullptr), 0.0L);
}

TEST(SolveFixed2x2, PivotsOnTheLargerFirstColumnEntry)
{
    // 2x + y = 5, x + 3y = 10: x = 1, y = 3; m3 becomes 3 - 0.5 x 1.
    Fixed m[4] = {2 * kFixedOne, kFixedOne, kFixedOne, 3 * kFixedOne};
    Fixed eg[2] = {5 * kFixedOne, 10 * kFixedOne};
    SolveFixed2x2(m, eg);
    EXPECT_EQ(eg[0], kFixedOne);
    EXPECT_EQ(eg[1], 3 * kFixedOne);
    EXPECT_EQ(m[3], 0x28000);
    EXPECT_EQ(m[1], kFixedOne);
}

TEST(SolveFixed2x2, TiesPivotOnTheSecondRow)
{
    // x + y = 3, -x + y = -1... with |m0| = |m2| the second row is the pivot and
    // m1 is rewritten: 1 - (-1) x 1 = 2.
    Fixed m[4] = {kFixedOne, kFixedOne, -kFixedOne, kFixedOne};
    Fixed eg[2] = {3 * kFixedOne, -kFixedOne};
    SolveFixed2x2(m, eg);
    EXPECT_EQ(eg[0], 2 * kFixedOne);
    EXPECT_EQ(eg[1], kFixedOne);
    EXPECT_EQ(m[1], 2 * kFixedOne);
    EXPECT_EQ(m[3], kFixedOne);
}

TEST(SolveFixed2x2, SingularSystemSaturates)
{
    Fixed m[4] = {kFixedOne, 2 * kFixedOne, 2 * kFixedOne, 4 * kFixedOne};
    Fixed eg[2] = {kFixedOne, 3 * kFixedOne};
    SolveFixed2x2(m, eg);
    // The eliminated coefficient is 0 and y takes FixDiv's zero-divisor value.
    EXPECT_EQ(m[1], 0);
    EXPECT_EQ(eg[1], static_cast<Fixed>(0x80000000u));
}

} // namespace
