// USER's rectangle helpers: emptiness, the half-open point test, and the
// intersection and union rules for empty rectangles.
#include <gtest/gtest.h>

#include "win/user.h"

namespace {

TEST(RectHelpers, PointsOnTheRightAndBottomEdgeAreOutside)
{
    RECT r{10, 20, 30, 40};
    struct Case {
        int16_t x, y;
        BOOL inside;
    };
    const Case cases[] = {{10, 20, TRUE}, {29, 39, TRUE}, {30, 25, FALSE}, {15, 40, FALSE}, {9, 25, FALSE}};
    for (const Case& c : cases)
        EXPECT_EQ(PtInRect(&r, POINT{c.x, c.y}), c.inside) << c.x << "," << c.y;
}

TEST(RectHelpers, IntersectionOfDisjointOrEmptyRectanglesIsEmpty)
{
    RECT a{0, 0, 10, 10};
    RECT b{5, 5, 20, 20};
    RECT out{1, 1, 1, 1};
    EXPECT_TRUE(IntersectRect(&out, &a, &b));
    EXPECT_TRUE(EqualRect(&out, &(const RECT&)RECT{5, 5, 10, 10}));
    RECT c{10, 0, 20, 10}; // touches a's right edge only
    EXPECT_FALSE(IntersectRect(&out, &a, &c));
    EXPECT_TRUE(IsRectEmpty(&out));
    EXPECT_EQ(out.left, 0);
    RECT empty{3, 3, 3, 8};
    EXPECT_FALSE(IntersectRect(&out, &a, &empty));
}

TEST(RectHelpers, UnionIgnoresEmptyRectangles)
{
    RECT a{0, 0, 10, 10};
    RECT empty{50, 50, 40, 60};
    RECT out{};
    EXPECT_TRUE(UnionRect(&out, &a, &empty));
    EXPECT_TRUE(EqualRect(&out, &a));
    RECT b{-5, 20, 3, 30};
    EXPECT_TRUE(UnionRect(&out, &a, &b));
    EXPECT_TRUE(EqualRect(&out, &(const RECT&)RECT{-5, 0, 10, 30}));
    EXPECT_FALSE(UnionRect(&out, &empty, &empty));
}

TEST(RectHelpers, InflateAndOffsetMoveEveryEdge)
{
    RECT r;
    SetRect(&r, 10, 10, 20, 20);
    InflateRect(&r, 2, -3);
    EXPECT_TRUE(EqualRect(&r, &(const RECT&)RECT{8, 13, 22, 17}));
    OffsetRect(&r, -8, 5);
    EXPECT_TRUE(EqualRect(&r, &(const RECT&)RECT{0, 18, 14, 22}));
}

} // namespace
