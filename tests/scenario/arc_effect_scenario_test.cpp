// A filled arc taken by Skew in a user's hands: its wedge and its stroke
// become two curves of one group, Undo gives the arc back, and the group is
// kept in a saved document.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/object_data.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "shapes/effects/object_frames.h"
#include "tests/scenario/scenario.h"
#include "tests/support/temp_dir.h"
#include "win/user.h"

using namespace scenario;

namespace {

constexpr UINT kSkew = 6913;
constexpr int kFillPatternBox = 4;

// Reads a path object's points from its data block: the count is the 32-bit value at offset 4, and
// 8-byte points follow from offset 8. Missing data or a block under 8 bytes gives an empty list.
std::vector<LongPt> PointsOf(int16_t object)
{
    std::vector<LongPt> out;
    const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(object));
    const uint32_t size = GetObjectRecord(object)->dataSize;
    if (data == nullptr || size < 8)
        return out;
    uint32_t count;
    std::memcpy(&count, data + 4, 4);
    // The block's size limits the loop as well as the stored count, so a count too large for the
    // data cannot read past its end. A 40-byte block yields at most four points, since 8 + 8 * 4 =
    // 40.
    for (uint32_t i = 0; i < count && 8 + 8 * (i + 1) <= size; ++i) {
        LongPt p;
        std::memcpy(&p, data + 8 + 8 * i, 8);
        out.push_back(p);
    }
    return out;
}

// The steps are queued on the script and run inside Run(), so they copy what they see into locals
// that are checked afterwards. The arc's id is kept throughout: the same record is read as arc,
// group, arc again and group again.
TEST(ArcEffectScenario, SkewSplitsAFilledArcIntoItsFilledWedgeAndItsStroke)
{
    TempDir folder;
    const std::string path = folder.file("wedge.mrs");
    int16_t arc = -1;
    // fill starts at 0 and source at -1, values their checks reject, so a step that never ran
    // cannot pass.
    uint8_t fill = 0;
    int kind = 0, source = -1, undoneKind = 0, redoneKind = 0;
    std::vector<int> memberKinds, memberPens, memberFills;
    std::vector<LongPt> wedge, stroke;
    Script user;
    ChooseInAttributeBox(user, kFillPatternBox, 2);
    user.Tool(kArcTool);
    // From 12 o'clock round to 3 o'clock: the oval's centre is (100, 200).
    user.Drag({100, 100}, {220, 200});
    user.Do([&] {
        ASSERT_EQ(CountSelected(), 1);
        arc = GetSelectedObject(0);
        ASSERT_EQ(GetObjectRecord(arc)->kind, kKindArc);
        fill = GetObjectRecord(arc)->fillPattern;
    });
    user.Snapshot("arc_effect_before");
    user.Menu(kSkew);
    // The end points are worked out by lambdas because arc is still -1 while the script is being
    // built. The drag takes the bottom-right corner of the bounds and moves it 30 pixels right at
    // the same height.
    DragScreen(
        user,
        [&] {
            const ObjectRecord* r = GetObjectRecord(arc);
            return POINT{static_cast<int16_t>(ScreenRectOf({r->bounds[2], r->bounds[3]}, {r->bounds[2] + 1, r->bounds[3] + 1}).left),
                         static_cast<int16_t>(ScreenRectOf({r->bounds[2], r->bounds[3]}, {r->bounds[2] + 1, r->bounds[3] + 1}).top)};
        },
        [&] {
            const ObjectRecord* r = GetObjectRecord(arc);
            RECT s = ScreenRectOf({r->bounds[2], r->bounds[3]}, {r->bounds[2] + 1, r->bounds[3] + 1});
            return POINT{static_cast<int16_t>(s.left + 30), static_cast<int16_t>(s.top)};
        });
    user.Do([&] {
        const ObjectRecord* r = GetObjectRecord(arc);
        kind = r->kind;
        source = r->linked;
        for (int16_t member : ContainerMembers(arc)) {
            memberKinds.push_back(GetObjectRecord(member)->kind);
            memberPens.push_back(GetObjectRecord(member)->penPattern);
            memberFills.push_back(GetObjectRecord(member)->fillPattern);
        }
        // The points are copied now, before Undo turns the group back into an arc. With any other
        // member count both lists stay empty and the size checks below fail.
        if (ContainerMembers(arc).size() == 2) {
            wedge = PointsOf(ContainerMembers(arc).front());
            stroke = PointsOf(ContainerMembers(arc).back());
        }
    });
    user.Snapshot("arc_effect_wedge");
    user.ExpectStableRepaint("arc_effect_wedge");
    user.Menu(kUndo);
    user.Do([&] { undoneKind = GetObjectRecord(arc)->kind; });
    // A second Undo redoes the skew, so the file saved next holds the group.
    user.Menu(kUndo);
    user.Do([&] { redoneKind = GetObjectRecord(arc)->kind; });
    user.SaveAs(path);
    user.Quit();
    ASSERT_EQ(user.Run(), 0);

    EXPECT_NE(fill, 0) << "the arc is filled";
    EXPECT_EQ(kind, kKindContainer);
    EXPECT_EQ(source, 0) << "the split arc keeps no source";
    ASSERT_EQ(memberKinds, (std::vector<int>{kKindBezier, kKindBezier}));
    EXPECT_EQ(memberPens[0], 0) << "the wedge is fill only";
    EXPECT_EQ(memberFills[0], fill);
    EXPECT_NE(memberPens[1], 0);
    EXPECT_EQ(memberFills[1], 0) << "the stroke is line only";
    // The wedge closes through the oval's centre, skewed along with the rest.
    ASSERT_GE(wedge.size(), 12u);
    // Counted from the end, because the last point repeats the first to close the wedge. The size
    // check above keeps these unsigned indices from wrapping.
    const LongPt& centre = wedge[wedge.size() - 3];
    EXPECT_EQ(wedge[wedge.size() - 4].v, centre.v);
    // Coordinates are 16.16 fixed point; adding 0x8000, one half, before the shift rounds to the
    // nearest whole point.
    EXPECT_EQ((centre.v + 0x8000) >> 16, 200);
    EXPECT_TRUE(wedge.back().v == wedge.front().v && wedge.back().h == wedge.front().h);
    // The whole quarter, its end at 3 o'clock slid 30 points with the bottom.
    ASSERT_EQ(stroke.size(), 4u);
    EXPECT_EQ((stroke.back().h + 0x8000) >> 16, 250);
    EXPECT_EQ((stroke.back().v + 0x8000) >> 16, 200);
    // The centre lies on the bottom edge at v 200, so it takes the full slide: 100 + 30 = 130, as
    // the arc's end goes from 220 to 250.
    EXPECT_EQ((centre.h + 0x8000) >> 16, 130);
    EXPECT_EQ(undoneKind, kKindArc);
    EXPECT_EQ(redoneKind, kKindContainer);

    std::vector<std::string> reopened = ReopenInFreshProgram(path);
    // One layer line, the group, then its two members, indented two spaces deeper.
    ASSERT_EQ(reopened.size(), 4u);
    EXPECT_EQ(reopened[1].rfind("  kind 99", 0), 0u) << reopened[1];
    EXPECT_EQ(reopened[2].rfind("    kind 10", 0), 0u) << reopened[2];
    EXPECT_EQ(reopened[3].rfind("    kind 10", 0), 0u) << reopened[3];
}

} // namespace
