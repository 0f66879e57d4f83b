#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/cordic.h"
#include "shapes/kinds/arrowheads.h"
#include "tests/shapes/blocks.h"

namespace {

const ArrowRecord& Style(int i)
{
    return kBuiltInArrowStyles[i];
}

TEST(ArrowStyles, RecordLayoutAndBuiltInTable)
{
    uint8_t bytes[30];
    WriteArrowRecord(&Style(0), bytes);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[2], 20);
    EXPECT_EQ(bytes[4], 12);
    EXPECT_EQ(bytes[6], 3);
    EXPECT_EQ(bytes[10], 2);  // notch divisor 2.0, little-endian at 8
    EXPECT_EQ(bytes[12], 90);
    EXPECT_EQ(bytes[16], 1);  // tick factor 1.0 at 14
    EXPECT_EQ(bytes[20], 2);  // tick divisor 2.0 at 18
    EXPECT_EQ(bytes[24], 12);
    ArrowRecord back;
    ReadArrowRecord(bytes, &back);
    EXPECT_EQ(std::memcmp(&back, &Style(0), sizeof back), 0);
    const uint16_t styles[5] = {kArrowWedge, kArrowTriangle, kArrowBarbed, kArrowTick, kArrowDot};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Style(i).style, styles[i]);
    EXPECT_EQ(Style(3).angle, 90);
    EXPECT_EQ(Style(4).baseSize, 4);
}

TEST(ArrowGeometry, SizeSideLengthAndDirection)
{
    EXPECT_EQ(ArrowSizeForPen(&Style(0), F(0.5)), F(6));
    EXPECT_EQ(ArrowSizeForPen(&Style(0), F(1)), F(12));
    EXPECT_EQ(ArrowSizeForPen(&Style(0), F(3)), F(18));
    // S = R / cos(angle / 2), not R / cos(angle).
    EXPECT_NEAR(D(ArrowSideLength(&Style(1), F(12))), 12 / std::cos(10 * M_PI / 180), 0.001);

    LongPt a = P(0, 0), b = P(100, 0), below = P(0, 100);
    EXPECT_EQ(SnappedDirectionAngle(&b, &a), kFixedPi);        // head at the right end
    EXPECT_EQ(SnappedDirectionAngle(&below, &a), kFixedHalfPi);  // downward line
    LongPt nearlyRight = {-1, F(100)};                            // a hair above +h
    EXPECT_EQ(SnappedDirectionAngle(&a, &nearlyRight), 0);

    Fixed length = 0;
    const struct {
        LongPt from, to;
        int16_t code;
        double length;
    } cases[] = {
        {P(0, 0), P(0, 7), kSegmentVertical, 7},  {P(0, 0), P(-7, 0), kSegmentHorizontal, 7},
        {P(0, 0), P(3, 4), 1, 5},                 {P(0, 0), P(3, -4), 2, 5},
        {P(0, 0), P(-3, -4), 3, 5},               {P(0, 0), P(-3, 4), 4, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SegmentLengthAndDirection(&c.from, &c.to, &length), c.code);
        EXPECT_EQ(length, F(c.length));
    }
    EXPECT_EQ(SegmentLengthAndDirection(&a, &b, nullptr), kSegmentHorizontal);
    unsigned char plain[] = "\x05Hello", down[] = "\x04ruby";
    EXPECT_EQ(HasDescenderLetters(plain), 0);
    EXPECT_EQ(HasDescenderLetters(down), -1);
}

struct HeadCase {
    int style;
    double depth;
};

TEST(ArrowShapes, TheFiveShapesOnAHorizontalShaft)
{
    const LongPt a = P(0, 0), b = P(100, 0);
    ArrowheadShape s;
    const double S = 12 / std::cos(10 * M_PI / 180);
    const double height = S * std::cos(20 * M_PI / 180);

    ComputeArrowheadShape(&Style(0), &a, &b, F(1), 0, 0, &s);  // wedge
    EXPECT_EQ(s.shape, kArrowWedge);
    EXPECT_EQ(s.verb, 8);
    EXPECT_EQ(s.depth, F(12));
    EXPECT_NEAR(D(s.wedgeStart), M_PI - 20 * M_PI / 180, 0.001);
    EXPECT_NEAR(D(s.wedgeExtent), 40 * M_PI / 180, 0.001);
    EXPECT_EQ(s.oval.left, F(88));
    EXPECT_EQ(s.oval.right, F(112));

    ComputeArrowheadShape(&Style(1), &a, &b, F(1), 0, 0, &s);  // triangle
    ASSERT_EQ(s.pointCount, 4);
    EXPECT_TRUE(Same(s.points[0], b));
    EXPECT_NEAR(D(s.points[1].h), 100 - height, 0.01);
    EXPECT_NEAR(D(s.points[1].v), -S * std::sin(20 * M_PI / 180), 0.01);
    EXPECT_NEAR(D(s.points[2].v), S * std::sin(20 * M_PI / 180), 0.01);
    EXPECT_NEAR(D(s.depth), height, 0.01);
    EXPECT_NEAR(D(s.bounds.left), 100 - height, 0.01);

    ComputeArrowheadShape(&Style(2), &a, &b, F(1), 0, 0, &s);  // barbed
    ASSERT_EQ(s.pointCount, 5);
    EXPECT_NEAR(D(s.depth), height / 2, 0.01);
    EXPECT_NEAR(D(s.points[2].h), 100 - height / 2, 0.01);
    EXPECT_EQ(s.points[2].v, 0);

    ComputeArrowheadShape(&Style(3), &a, &b, F(1), 0, 0, &s);  // tick alone
    EXPECT_EQ(s.shape, 0);
    EXPECT_EQ(s.depth, 0);
    ASSERT_EQ(s.hasTick, 1);
    EXPECT_TRUE(Same(s.tick[0], P(100, 12)));
    EXPECT_TRUE(Same(s.tick[1], P(100, -12)));

    ComputeArrowheadShape(&Style(4), &a, &b, F(1), 0, 0, &s);  // dot
    EXPECT_EQ(s.shape, kArrowDot);
    EXPECT_EQ(s.depth, F(4));
    EXPECT_EQ(s.oval.top, F(-4));

    // The shafts: each shape's depth shortens the end under it.
    const HeadCase heads[] = {{0, 12}, {1, height}, {2, height / 2}, {3, 0}, {4, 4}};
    for (const HeadCase& h : heads) {
        ComputeArrowheadShape(&Style(h.style), &a, &b, F(1), 0, 0, &s);
        LongPt sa = a, sb = b;
        ShortenArrowShaft(&sa, &sb, kArrowAtEnd, s.depth, 0);
        EXPECT_TRUE(Same(sa, a)) << h.style;
        EXPECT_NEAR(D(sb.h), 100 - h.depth, 0.01) << h.style;
        EXPECT_EQ(sb.v, 0);
    }
}

TEST(ArrowShapes, HalfHollowAndNoShape)
{
    const LongPt a = P(0, 0), b = P(100, 0);
    ArrowRecord half = Style(1);
    half.style |= kArrowHalfLow;  // dir = pi: the low side (dir - A, above) stays
    ArrowheadShape s;
    ComputeArrowheadShape(&half, &a, &b, F(1), 0, 0, &s);
    EXPECT_LT(s.points[1].v, 0);
    EXPECT_EQ(s.points[2].v, 0);  // the dropped side is the midpoint
    EXPECT_EQ(s.verb, 9);         // filled and framed
    ArrowRecord hollow = Style(0);
    hollow.style |= kArrowHollow;
    ComputeArrowheadShape(&hollow, &a, &b, F(1), 0, 0, &s);
    EXPECT_EQ(s.verb, 5);
    ComputeArrowheadShape(&hollow, &a, &b, F(1), 1, 0, &s);  // during a selection drag
    EXPECT_EQ(s.verb, 1);
    ArrowRecord none = Style(0);
    none.style = 0x40;
    ComputeArrowheadShape(&none, &a, &b, F(1), 0, 0, &s);
    EXPECT_EQ(s.drawn, 0);
    EXPECT_EQ(s.depth, 0);
}

TEST(ArrowShapes, UnevenTicksSwapAtTheStart)
{
    ArrowRecord tick = Style(3);
    tick.tickDivisor = F(4);  // 2L / 4 on one side, the rest on the other
    LongPt base = P(0, 0), e1, e2;
    ComputeArrowheadPoints(&tick, 0, &base, F(12), kFixedHalfPi, &e1, &e2);
    EXPECT_NEAR(D(e1.v), -6, 0.01);
    EXPECT_NEAR(D(e2.v), 18, 0.01);
    EXPECT_EQ(e1.h, 0);  // snapped onto the base within 255 units
    ComputeArrowheadPoints(&tick, 1, &base, F(12), kFixedHalfPi, &e1, &e2);
    EXPECT_NEAR(D(e1.v), -18, 0.01);
    EXPECT_NEAR(D(e2.v), 6, 0.01);
    ComputeArrowheadPoints(&Style(3), 1, &base, F(12), kFixedHalfPi, &e1, &e2);
    EXPECT_NEAR(D(e1.v), -12, 0.01);  // divisor 2.0: symmetric whatever the flag
    EXPECT_NEAR(D(e2.v), 12, 0.01);
}

TEST(ArrowShafts, BothEndsAndDiagonals)
{
    LongPt a = P(0, 0), b = P(30, 40);
    ShortenArrowShaft(&a, &b, kArrowAtEnd | kArrowAtStart, F(1), F(5));  // the start's depth
    EXPECT_LT(Distance(a, P(3, 4)), 0.001);
    EXPECT_LT(Distance(b, P(27, 36)), 0.001);
    LongPt c = P(0, 50), d = P(0, 10);
    ShortenArrowShaft(&c, &d, kArrowAtStart, 0, -5);  // a negative depth is 1.0
    EXPECT_TRUE(Same(c, P(0, 49)));
    EXPECT_TRUE(Same(d, P(0, 10)));
}

}  // namespace
