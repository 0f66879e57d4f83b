#include <gtest/gtest.h>

#include "core/cordic.h"
#include "core/long_geometry.h"

namespace {

constexpr Fixed F(int v)
{
    return v * 65536;
}

LongRect R(Fixed top, Fixed left, Fixed bottom, Fixed right)
{
    return LongRect{top, left, bottom, right};
}

bool Same(const LongRect& a, const LongRect& b)
{
    return EqualLongRect(&a, &b) == 1;
}

TEST(LongGeometry, EmptinessAllowsZeroWidthAndHeight)
{
    LongRect point = R(F(5), F(5), F(5), F(5));
    LongRect flipped = R(F(5), F(5), F(4), F(6));
    LongRect reversed = R(F(0), F(6), F(4), F(5));
    EXPECT_EQ(EmptyLongRect(&point), 0);
    EXPECT_EQ(EmptyLongRect(&flipped), 1);
    EXPECT_EQ(EmptyLongRect(&reversed), 1);
}

TEST(LongGeometry, OffsetAndInset)
{
    LongRect r = R(F(0), F(0), F(10), F(20));
    OffsetLongRect(&r, F(3), F(-2));
    EXPECT_TRUE(Same(r, R(F(-2), F(3), F(8), F(23))));
    EXPECT_EQ(InsetLongRectPtr(&r, F(1), F(2)), &r);
    EXPECT_TRUE(Same(r, R(F(0), F(4), F(6), F(22))));
    // Sums wrap as 32-bit values instead of overflowing.
    LongRect edge = R(0x7FFFFFFF, 0, 0x7FFFFFFF, 0);
    OffsetLongRect(&edge, 0, 1);
    EXPECT_EQ(edge.top, static_cast<Fixed>(0x80000000u));
}

TEST(LongGeometry, SectTouchingRectanglesIntersect)
{
    LongRect a = R(F(0), F(0), F(10), F(10));
    LongRect b = R(F(0), F(10), F(10), F(20));
    LongRect out;
    EXPECT_EQ(SectLongRect(&a, &b, &out), 1);
    EXPECT_TRUE(Same(out, R(F(0), F(10), F(10), F(10))));
    LongRect c = R(F(0), F(11), F(10), F(20));
    EXPECT_EQ(SectLongRect(&a, &c, &out), 0);
    // out may be one of the inputs.
    LongRect d = R(F(5), F(5), F(15), F(15));
    EXPECT_EQ(SectLongRect(&a, &d, &a), 1);
    EXPECT_TRUE(Same(a, R(F(5), F(5), F(10), F(10))));
}

TEST(LongGeometry, UnionTakesEmptyInputsIntoAccount)
{
    LongRect a = R(F(0), F(0), F(10), F(10));
    LongRect empty = R(F(30), F(30), F(20), F(20));
    UnionLongRect(&a, &empty, &a);
    EXPECT_TRUE(Same(a, R(F(0), F(0), F(20), F(20))));
}

TEST(LongGeometry, PointInRectIncludesEdges)
{
    LongRect r = R(F(0), F(0), F(10), F(10));
    const struct {
        LongPt p;
        int16_t inside;
    } cases[] = {
        {{F(0), F(0)}, 1}, {{F(10), F(10)}, 1}, {{F(5), F(10)}, 1},
        {{F(5), F(10) + 1}, 0}, {{-1, F(5)}, 0}, {{F(10) + 1, F(5)}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LongPtInLongRect(&c.p, &r), c.inside) << c.p.v << "," << c.p.h;
}

TEST(LongGeometry, ExtendAndBoundingBox)
{
    LongRect r = R(F(0), F(0), F(1), F(1));
    LongPt p{F(-3), F(5)};
    ExtendLongRect(&p, &r);
    EXPECT_TRUE(Same(r, R(F(-3), F(0), F(1), F(5))));

    const LongPt one[] = {{F(2), F(7)}};
    LongRect box = R(F(100), F(100), F(100), F(100));
    LongRectOfPoints(&box, one, 1, 1);
    EXPECT_TRUE(Same(box, R(F(2), F(7), F(2), F(7))));

    const LongPt many[] = {{F(2), F(7)}, {F(-1), F(9)}, {F(4), F(-6)}};
    LongRectOfPoints(&box, many, 3, 1);
    EXPECT_TRUE(Same(box, R(F(-1), F(-6), F(4), F(9))));
    // Without init the given rectangle is extended.
    LongRect start = R(F(0), F(0), F(20), F(20));
    LongRectOfPoints(&start, many, 3, 0);
    EXPECT_TRUE(Same(start, R(F(-1), F(-6), F(20), F(20))));
    LongRect untouched = R(1, 2, 3, 4);
    LongRectOfPoints(&untouched, many, 0, 1);
    EXPECT_TRUE(Same(untouched, R(1, 2, 3, 4)));
}

TEST(LongGeometry, CenterRoundsHalfUnitsUpWithoutOverflow)
{
    LongPt c;
    LongRect a = R(0, 1, 0, 2);
    GetLongRectCenter(&c, &a);
    EXPECT_EQ(c.h, 2);
    LongRect b = R(0, -1, 0, 0);
    GetLongRectCenter(&c, &b);
    EXPECT_EQ(c.h, 0);
    LongRect wide = R(0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF);
    GetLongRectCenter(&c, &wide);
    EXPECT_EQ(c.v, 0x7FFFFFFF);
    EXPECT_EQ(c.h, 0x7FFFFFFF);
}

TEST(LongGeometry, TruncToRectTakesFloors)
{
    LongRect r = R(F(1) + 0x8000, -1, F(-3) + 1, F(40000 - 65536));
    RECT out;
    TruncLongRectToRect(&r, &out);
    EXPECT_EQ(out.top, 1);
    EXPECT_EQ(out.left, -1);
    EXPECT_EQ(out.bottom, -3);
    EXPECT_EQ(out.right, 40000 - 65536);
}

TEST(LongGeometry, ScaleByFactor)
{
    EXPECT_EQ(ScaleByFactor(10, -3), 30);
    EXPECT_EQ(ScaleByFactor(10, 3), 3);
    EXPECT_EQ(ScaleByFactor(-10, 3), -3);
    EXPECT_EQ(ScaleByFactor(10, 1), 10);
    EXPECT_EQ(ScaleByFactor(10, 0), 10);
    EXPECT_EQ(ScaleByFactor(10, -1), 10);
    EXPECT_EQ(ScaleByFactor(0x40000000, -4), 0);  // wraps
    LongRect r = R(F(2), F(4), F(6), F(8));
    ScaleLongRect(&r, 2);
    EXPECT_TRUE(Same(r, R(F(1), F(2), F(3), F(4))));
}

TEST(LongGeometry, SnapNearRightAngle)
{
    const struct {
        Fixed angle;
        Fixed snapped;
    } cases[] = {
        {-1, 0}, {5, 0}, {6, 6}, {102949, kFixedHalfPi}, {102939, kFixedHalfPi},
        {102950, 102950}, {102938, 102938}, {411771, 0}, {411770, 411770}, {411772, 0},
        {823557, 0}, {205893, kFixedPi}, {308827, kFixedThreeHalfPi},
        {-102944, kFixedThreeHalfPi}, {static_cast<Fixed>(0x80000000u), 2147483648LL % 411776 == 0 ? 0 : 411776 - 2147483648LL % 411776},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SnapNearRightAngle(c.angle), c.snapped) << c.angle;
}

} // namespace
