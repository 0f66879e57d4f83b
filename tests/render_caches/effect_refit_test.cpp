// The effect frame refit: frame corners re-based on the source's new bounds,
// and the effect data of an effected object brought up to date.
#include <cstring>

#include "document/object_data.h"
#include "render/effect_refit.h"
#include "shapes/effects/effect_objects.h"
#include "tests/document/object_fixture.h"

namespace {

constexpr Fixed F(double x)
{
    return static_cast<Fixed>(x * 65536.0);
}

LongRect R(double left, double top, double right, double bottom)
{
    return LongRect{F(top), F(left), F(bottom), F(right)};
}

struct FrameCase {
    const char* what;
    LongRect oldBounds, newBounds;
    LongPt before[4]; // top-left, top-right, bottom-right, bottom-left as (v, h)
    LongPt after[4];
    int16_t moved;
};

TEST(RefitEffectFrame, CornersKeepTheirWholeOffsetsFromTheirEdges)
{
    const FrameCase cases[] = {
        {"a plain frame follows a move",
         R(0, 0, 100, 50),
         R(20, 10, 120, 60),
         {{F(0), F(0)}, {F(0), F(100)}, {F(50), F(100)}, {F(50), F(0)}},
         {{F(10), F(20)}, {F(10), F(120)}, {F(60), F(120)}, {F(60), F(20)}},
         0},
        {"a skewed top edge keeps its offsets through a resize",
         R(0, 0, 100, 50),
         R(0, 0, 200, 80),
         {{F(-10), F(15)}, {F(0), F(115)}, {F(50), F(100)}, {F(50), F(0)}},
         {{F(-10), F(15)}, {F(0), F(215)}, {F(80), F(200)}, {F(80), F(0)}},
         0},
        {"the first corner with an offset is the moved one",
         R(0, 0, 100, 50),
         R(5, 5, 105, 55),
         {{F(0), F(0)}, {F(0), F(100)}, {F(62), F(100)}, {F(50), F(0)}},
         {{F(5), F(5)}, {F(5), F(105)}, {F(67), F(105)}, {F(55), F(5)}},
         2},
        {"fractions of the old corners are dropped, the new edges' kept",
         R(0, 0, 100, 50),
         R(10.25, 20.5, 110.25, 70.5),
         {{F(0.75), F(0.5)}, {F(0.25), F(100.75)}, {F(50.5), F(100.5)}, {F(50.5), F(0.25)}},
         {{F(20.5), F(10.25)}, {F(20.5), F(110.25)}, {F(70.5), F(110.25)}, {F(70.5), F(10.25)}},
         0},
        {"old bounds with fractions count their whole points",
         R(0.5, 0.5, 100.5, 50.5),
         R(0, 0, 100, 50),
         {{F(3), F(0)}, {F(0), F(100)}, {F(50), F(100)}, {F(50), F(0)}},
         {{F(3), F(0)}, {F(0), F(100)}, {F(50), F(100)}, {F(50), F(0)}},
         0},
        {"a negative offset on the left",
         R(10, 10, 30, 30),
         R(0, 0, 20, 20),
         {{F(10), F(10)}, {F(10), F(30)}, {F(30), F(30)}, {F(30), F(4)}},
         {{F(0), F(0)}, {F(0), F(20)}, {F(20), F(20)}, {F(20), F(-6)}},
         3},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.what);
        LongPt corners[4];
        std::memcpy(corners, c.before, sizeof corners);
        int16_t moved = -1;
        LongPt anchor = {};
        RefitEffectFrame(&c.newBounds, &c.oldBounds, corners, &moved, &anchor);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(corners[k].v, c.after[k].v) << "corner " << k;
            EXPECT_EQ(corners[k].h, c.after[k].h) << "corner " << k;
        }
        EXPECT_EQ(moved, c.moved);
        const LongRect& n = c.newBounds;
        LongPt expected[4] = {{n.top, n.left}, {n.top, n.right}, {n.bottom, n.right}, {n.bottom, n.left}};
        EXPECT_EQ(anchor.v, expected[c.moved].v);
        EXPECT_EQ(anchor.h, expected[c.moved].h);
    }
}

using RefitEffectTest = ObjectDocument;

TEST_F(RefitEffectTest, TheEffectDataFollowsTheSourceAndTheEffectedObject)
{
    int16_t source = MakeObject(kKindRectangle);
    int16_t effected = MakeObject(kKindPolygon);
    int16_t effect = MakeObject(kKindEffectData, kEffectRefitDataSize + 16);
    ASSERT_GT(effect, 1);
    LongRect moved = R(10, 20, 110, 70);
    SetObjectLongRect(&moved, source);
    LongRect effectedNow = R(40, 30, 90, 60);
    SetObjectLongRect(&effectedNow, effected);

    auto* data = static_cast<uint8_t*>(GetObjectDataPtr(effect));
    LongRect placed = R(35, 25, 85, 55), old = R(0, 0, 100, 50);
    std::memcpy(data + kEffectPlacedRect, &placed, sizeof placed);
    std::memcpy(data + kEffectSourceAtFrame, &old, sizeof old);
    LongPt frame[4] = {{F(0), F(0)}, {F(0), F(100)}, {F(50), F(100)}, {F(50), F(0)}};
    std::memcpy(data + kEffectFrameCorners, frame, sizeof frame);
    // The frame block the effect state loads: five points, the first again last.
    const uint32_t frameBytes = 8 + 5 * 8, frameCount = 5;
    std::memcpy(data + 72, &frameBytes, 4);
    std::memcpy(data + 92, &frameCount, 4);
    std::memcpy(data + kEffectFrameCorners + 32, &frame[0], sizeof frame[0]);

    // Without both links there is nothing to refit.
    EXPECT_EQ(RefitEffectToAttachedObject(effected), -1);
    GetObjectRecord(effected)->linked = source;
    EXPECT_EQ(RefitEffectToAttachedObject(effected), -1);
    GetObjectRecord(effected)->effectData = effect;
    ASSERT_EQ(RefitEffectToAttachedObject(effected), 0);

    data = static_cast<uint8_t*>(GetObjectDataPtr(effect));
    LongPt corners[4];
    std::memcpy(corners, data + kEffectFrameCorners, sizeof corners);
    EXPECT_EQ(corners[0].v, F(20));
    EXPECT_EQ(corners[0].h, F(10));
    EXPECT_EQ(corners[2].v, F(70));
    EXPECT_EQ(corners[2].h, F(110));
    LongRect stored;
    for (int32_t at : {kEffectSourceNow, kEffectSourceNow2}) {
        std::memcpy(&stored, data + at, sizeof stored);
        EXPECT_EQ(std::memcmp(&stored, &moved, sizeof stored), 0) << "at " << at;
    }
    std::memcpy(&stored, data + kEffectPlacedRect, sizeof stored);
    EXPECT_EQ(stored.top, effectedNow.top) << "the placed rect follows the effected object";
    EXPECT_EQ(stored.left, effectedNow.left);
    EXPECT_EQ(stored.right, F(90));
    // The effect state was loaded from the refitted frame.
    ASSERT_NE(EffectFrameHandle(), 0);
    const auto* block = static_cast<const uint8_t*>(HLock(EffectFrameHandle()));
    LongPt first;
    std::memcpy(&first, block + 8, sizeof first);
    EXPECT_EQ(first.v, F(20));
    EXPECT_EQ(first.h, F(10));
    DisposeEffectFrame();

    // Effect data too short for a frame is refused untouched.
    int16_t shortEffect = MakeObject(kKindEffectData, kEffectRefitDataSize - 2);
    GetObjectRecord(effected)->effectData = shortEffect;
    EXPECT_EQ(RefitEffectToAttachedObject(effected), -1);
}

} // namespace
