// Skew, perspective and distort of a paint object: a grid image whose pixels
// are followed to where the edge line puts them.
#include <gtest/gtest.h>

#include "paint/paint_effect_resample.h"
#include "shapes/effects/rotation_state.h"
#include "shapes/effects/effect_mapping.h"
#include "shapes/effects/effect_state.h"
#include "shapes/geometry/point_block.h"
#include "tests/paint_mode/paint_editing_fixture.h"
#include "tests/support/memory_walk.h"

namespace {

// A 64 x 32, 8-bit paint object over as many points at (0, 0): pixel (x, y)
// holds 1 + (7x + 3y) mod 250.
class PaintEffect : public PaintDocument {
protected:
    void SetUp() override
    {
        PaintDocument::SetUp();
        object_ = MakePaintObject(64, 32, 8, 0, 0);
        PixelImage image = ObjectImage(object_);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
                SetPixelOf(image, x, y, Grid(x, y));
    }
    void TearDown() override
    {
        SetCurrentEffectKind(0);
        if (frame_ != 0)
            DisposeHandle(frame_);
        PaintDocument::TearDown();
    }

    static uint32_t Grid(int x, int y) { return 1 + static_cast<uint32_t>(7 * x + 3 * y) % 250; }

    // The effect of `kind` with the frame's corner moved by (dh, dv) points.
    void Drag(int16_t kind, int corner, int dh, int dv)
    {
        SetCurrentEffectKind(kind);
        LongRect r{0, 0, Pts(32), Pts(64)};
        SetEffectFrameBounds(&r);
        frame_ = NewHandle(PointBlockSize(5), GMEM_MOVEABLE | GMEM_ZEROINIT);
        auto* block = static_cast<PointBlock*>(HLock(frame_));
        block->count = 5;
        LongPt* p = BlockPoints(block);
        p[1] = {r.top, r.left};
        p[2] = {r.top, r.right};
        p[3] = {r.bottom, r.right};
        p[4] = {r.bottom, r.left};
        p[5] = p[1];
        LongPt old = p[corner + 1];
        p[corner + 1].h += Pts(dh);
        p[corner + 1].v += Pts(dv);
        ASSERT_EQ(SetEffectEdgeLine(frame_, old.v, old.h, static_cast<int16_t>(corner)), 0);
    }

    static LongRect BoundsOf(int16_t id)
    {
        LongRect r;
        GetObjectLongRect(&r, id);
        return r;
    }

    int16_t object_ = -1;
    Handle frame_ = 0;
};

TEST_F(PaintEffect, SkewShiftsEachColumnByTheEdgesDisplacement)
{
    // The top-left corner 16 points up: the top edge runs from (0, -16) to
    // (64, 0), a quarter point per column.
    Drag(kEffectSkew, 0, 0, -16);
    ASSERT_EQ(ApplyEffectToPaintObject(object_), 0);
    LongRect r = BoundsOf(object_);
    EXPECT_EQ(r.top, Pts(-16));
    EXPECT_EQ(r.bottom, Pts(32));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, Pts(64));
    PixelImage image = ObjectImage(object_);
    ASSERT_EQ(image.width, 64);
    ASSERT_EQ(image.height, 48);
    // Column x sits at X = x + 1 points: d = X / 4 - 16, so it moves down by
    // (x + 1) / 4 from the new top; columns 3, 7, ... move a whole number.
    for (int x = 3; x < 64; x += 4) {
        int shift = (x + 1) / 4;
        for (int y : {0, 1, 15, 31}) {
            EXPECT_EQ(PixelOf(image, x, y + shift), Grid(x, y)) << x << "," << y;
        }
        // Above the moved column the new map is clear.
        if (shift > 0) {
            EXPECT_EQ(PixelOf(image, x, shift - 1), 0u) << x;
        }
    }
}

TEST_F(PaintEffect, OneSidePerspectiveStretchesColumnsBetweenTheFixedEdgeAndTheLine)
{
    // The top-right corner 32 points down: the bottom edge stays, the last
    // column is squeezed to nothing and the first keeps its height.
    Drag(kEffectOneSidePerspective, 1, 0, 32);
    ASSERT_EQ(ApplyEffectToPaintObject(object_), 0);
    LongRect r = BoundsOf(object_);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, Pts(32));
    PixelImage image = ObjectImage(object_);
    ASSERT_EQ(image.height, 32);
    // Column 31 (X = 32): the edge at 16, so the column's 32 rows take the
    // 16 rows from 16 down, every other source row.
    for (int y = 16; y < 32; ++y)
        EXPECT_EQ(PixelOf(image, 31, y), Grid(31, 2 * (y - 16) + 1)) << y;
    EXPECT_EQ(PixelOf(image, 31, 15), 0u);
    // Column 0 keeps almost all of its height; the bottom row stays put.
    EXPECT_EQ(PixelOf(image, 0, 31), Grid(0, 31));
    EXPECT_EQ(PixelOf(image, 0, 0), 0u);
    EXPECT_EQ(PixelOf(image, 0, 1), Grid(0, 0));
}

TEST_F(PaintEffect, DistortOfTheLeftEdgeMapsRows)
{
    // The bottom-left corner 32 points left: rows stretch towards the new
    // left edge, the right edge stays.
    Drag(kEffectDistort, 3, -32, 0);
    ASSERT_EQ(EffectEdgeCode(), kEdgeLeft);
    ASSERT_EQ(ApplyEffectToPaintObject(object_), 0);
    LongRect r = BoundsOf(object_);
    EXPECT_EQ(r.left, Pts(-32));
    EXPECT_EQ(r.right, Pts(64));
    PixelImage image = ObjectImage(object_);
    ASSERT_EQ(image.width, 96);
    // The right column keeps its pixels in every row.
    for (int y : {0, 10, 31})
        EXPECT_EQ(PixelOf(image, 95, y), Grid(63, y)) << y;
    // The top row barely moves, the bottom row reaches the new left edge.
    EXPECT_EQ(PixelOf(image, 32, 0), Grid(0, 0));
    EXPECT_EQ(PixelOf(image, 0, 31), Grid(0, 31));
    EXPECT_EQ(PixelOf(image, 0, 0), 0u);
}

TEST_F(PaintEffect, MemoryFailuresLeaveTheObjectAsItWas)
{
    Drag(kEffectSkew, 0, 0, -16);
    const std::vector<uint8_t> before = memory_walk::RecordAndData(object_);
    memory_walk::WalkAllocationFailures(
        200, [&] { return ApplyEffectToPaintObject(object_) == 0; },
        [&](DWORD) { EXPECT_EQ(memory_walk::RecordAndData(object_), before); });
    EXPECT_EQ(BoundsOf(object_).top, Pts(-16));
}

} // namespace
