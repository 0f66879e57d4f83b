// Turning point blocks about a centre: a quarter turn of a rectangle's
// corners swaps its sides about the same centre, the identity leaves
// everything alone, and whole degrees give the expected cosine and sine.
#include "shapes/geometry/point_rotation.h"

#include <gtest/gtest.h>

#include "core/fract.h"
#include "shapes/geometry/area_length.h"
#include "shapes/geometry/point_block.h"

namespace {

constexpr Fixed Pt(int n)
{
    return static_cast<Fixed>(n) * 65536;
}

TEST(PointRotation, DegreesGiveCosineAndSine)
{
    struct Case {
        int16_t degrees;
        double cosine, sine;
    } cases[] = {{0, 1, 0}, {90, 0, 1}, {-90, 0, -1}, {180, -1, 0}, {30, 0.8660254, 0.5}, {-330, 0.8660254, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        Fract cosine = 0, sine = 0;
        DegreesToFracCosSin(&cosine, &sine, c.degrees);
        EXPECT_NEAR(cosine / 1073741824.0, c.cosine, 1e-4);
        EXPECT_NEAR(sine / 1073741824.0, c.sine, 1e-4);
    }
}

TEST(PointRotation, QuarterTurnOfARectangleSwapsItsSidesAboutTheCentre)
{
    LongRect r = {Pt(44), Pt(26), Pt(66), Pt(56)}; // 30 wide, 22 high, centre (41, 55)
    Handle corners = RectToPointBlock(&r);
    ASSERT_NE(corners, 0u);
    LongPt centre = {Pt(55), Pt(41)};
    Fract cosine = 0, sine = 0;
    DegreesToFracCosSin(&cosine, &sine, 90);
    LongRect bounds = {};
    RotatePointHandle(&bounds, corners, cosine, sine, &centre);
    // A point right of the centre moves up.
    const LongPt* p = BlockPoints(static_cast<PointBlock*>(HLock(corners)));
    EXPECT_NEAR(p[2].h, Pt(30), 2);  // top-right (56, 44) goes to (30, 40)
    EXPECT_NEAR(p[2].v, Pt(40), 2);
    EXPECT_NEAR(bounds.left, Pt(30), 2);
    EXPECT_NEAR(bounds.top, Pt(40), 2);
    EXPECT_NEAR(bounds.right, Pt(52), 2);
    EXPECT_NEAR(bounds.bottom, Pt(70), 2);

    // The identity touches neither the points nor the bounds.
    LongRect untouched = {1, 2, 3, 4};
    LongPt before = p[1];
    RotatePointHandle(&untouched, corners, kFractOne, 0, &centre);
    EXPECT_TRUE(untouched.top == 1 && untouched.left == 2 && untouched.bottom == 3 && untouched.right == 4);
    EXPECT_TRUE(p[1].h == before.h && p[1].v == before.v);
    DisposeHandle(corners);

    // A handle whose header claims more points than it holds is refused.
    Handle broken = NewHandle(16, 0);
    auto* block = static_cast<PointBlock*>(HLock(broken));
    block->count = 100;
    RotatePointHandle(&untouched, broken, 0, kFractOne, &centre);
    EXPECT_EQ(untouched.top, 1);
    DisposeHandle(broken);
    RotatePointHandle(&untouched, 0, 0, kFractOne, &centre);
}

} // namespace
