// Composite paths made of groups: the joined path out of and back into the
// centre through every member, open members closed, arcs made pies, nested
// groups dissolved, refused members, the 800-point warning, and releasing a
// composite back into a group.
#include <gtest/gtest.h>

#include "render/document_draw.h"
#include "shapes/kinds/composite_paths.h"
#include "tests/effects/effects_fixture.h"
#include "win/testing/dialog.h"
#include "win/user.h"

namespace {

class CompositePaths : public EffectsDocument {
protected:
    // A closed Bezier square of four straight segments at (x, y), side s.
    int16_t Square(double x, double y, double s)
    {
        std::vector<LongPt> p;
        const LongPt c[5] = {P(x, y), P(x + s, y), P(x + s, y + s), P(x, y + s), P(x, y)};
        for (int i = 0; i < 4; ++i)
            p.insert(p.end(), {c[i], c[i], c[i + 1], c[i + 1]});
        return Polygon(p, kKindBezier);
    }
    static std::vector<int16_t> Children(int16_t container)
    {
        std::vector<int16_t> ids;
        for (int16_t i = 0; i < GetChildObject(container, -1); ++i)
            ids.push_back(GetChildObject(container, i));
        return ids;
    }
};

TEST_F(CompositePaths, TheJoinedPathRunsOutAndBackThroughEveryMember)
{
    int16_t a = Square(10, 10, 40);
    int16_t b = Square(30, 30, 40);
    GetObjectRecord(a)->fillPattern = 12;
    int16_t group = Group({a, b});
    ASSERT_EQ(MakeCompositePath(group), 1);
    EXPECT_EQ(IsCompositePath(group), 1);
    std::vector<int16_t> ids = Children(group);
    ASSERT_EQ(ids.size(), 3u);
    const int16_t joined = ids[0];
    EXPECT_EQ(ids[1], a);
    EXPECT_EQ(ids[2], b);
    const ObjectRecord* j = GetObjectRecord(joined);
    EXPECT_EQ(j->kind, kKindBezier);
    EXPECT_EQ(j->parent, group);
    EXPECT_EQ(j->fillPattern, 12);
    EXPECT_EQ(j->penWidth, 0);
    EXPECT_TRUE(j->flags & kObjectCompositePath);
    // Each closed member's 16 points plus 4 out from the centre and 4 back.
    std::vector<LongPt> points = Points(joined);
    ASSERT_EQ(points.size(), 2u * (16 + 8));
    const LongPt centre = P(40, 40);
    EXPECT_TRUE(points[0] == centre);
    EXPECT_TRUE(points[3] == P(10, 10));
    EXPECT_TRUE(points[23] == centre);
    EXPECT_TRUE(points[27] == P(30, 30));
    // The members give up their fill for the joined path's.
    EXPECT_EQ(GetObjectRecord(a)->fillPattern, 0);
    EXPECT_EQ(GetObjectRecord(b)->fillPattern, 0);
    DrawObject(group);

    ASSERT_EQ(ReleaseCompositePath(group), 1);
    EXPECT_EQ(IsCompositePath(group), 0);
    EXPECT_EQ(Children(group), (std::vector<int16_t>{a, b}));
    EXPECT_EQ(GetObjectRecord(a)->fillPattern, 12);
    EXPECT_EQ(GetObjectRecord(b)->fillPattern, 12);
    EXPECT_EQ(ReleaseCompositePath(a), 1) << "any other object is left alone";
}

TEST_F(CompositePaths, OpenMembersCloseArcsBecomePiesAndNestedGroupsDissolve)
{
    // An open curve of one straight segment and a half: 8 points.
    std::vector<LongPt> open = {P(0, 0), P(0, 0), P(20, 0), P(20, 0), P(20, 0), P(20, 0), P(20, 20), P(20, 20)};
    int16_t curve = Polygon(open, kKindBezier);
    // A quarter arc from 12 to 3 o'clock: its bounds are the oval's top-right
    // quarter, the oval's centre their bottom-left corner.
    int16_t arc = Make(kKindArc, 40, 0, 80, 40);
    GetObjectRecord(arc)->param1 = 0;
    GetObjectRecord(arc)->param2 = 90;
    int16_t inner = Group({Square(0, 50, 10), Square(20, 50, 10)});
    int16_t group = Group({curve, arc, inner});
    ASSERT_EQ(MakeCompositePath(group), 1);
    std::vector<int16_t> ids = Children(group);
    ASSERT_EQ(ids.size(), 5u) << "the inner group's two squares took its place";
    EXPECT_EQ(ids[1], curve);
    EXPECT_EQ(ids[2], arc);
    EXPECT_EQ(GetObjectRecord(arc)->kind, kKindBezier);
    // The arc's curve ends at the centre of its oval and comes back from it.
    std::vector<LongPt> pie = Points(arc);
    ASSERT_GE(pie.size(), 12u);
    EXPECT_TRUE(pie[pie.size() - 5] == P(40, 40));
    EXPECT_TRUE(pie.back() == pie.front());
    // The open curve: its 8 points, a closing segment, out and back.
    std::vector<LongPt> joined = Points(ids[0]);
    EXPECT_TRUE(joined[4 + 8 + 3] == P(0, 0)) << "closed from its last point to its first";
    for (int16_t id : ids)
        EXPECT_EQ(GetObjectRecord(id)->parent, group);
}

TEST_F(CompositePaths, RefusedMembersChangeNothing)
{
    struct Case {
        uint8_t kind;
        const char* what;
    } cases[] = {{kKindText, "text without the outlines tool"}, {kKindMetafile, "a metafile"}};
    for (const Case& c : cases) {
        int16_t square = Square(0, 0, 10);
        int16_t other = Make(c.kind, 20, 0, 30, 10, c.kind == kKindText ? 40 : 0);
        int16_t group = Group({square, other});
        WinplatTestPressInNextDialog(IDOK);
        EXPECT_EQ(MakeCompositePath(group), 0) << c.what;
        EXPECT_EQ(WinplatTestPendingDialogPresses(), 0) << c.what << ": the refusal was shown";
        EXPECT_EQ(IsCompositePath(group), 0);
        EXPECT_EQ(Children(group).size(), 2u);
    }
}

TEST_F(CompositePaths, MoreThanEightHundredPointsWarnButStillJoin)
{
    for (int squares : {50, 51}) {
        // 50 closed squares of 16 points: exactly 800.
        std::vector<int16_t> members;
        for (int i = 0; i < squares; ++i)
            members.push_back(Square(i % 10 * 12, i / 10 * 12, 10));
        int16_t group = Group(members);
        if (squares > 50)
            WinplatTestPressInNextDialog(IDOK);
        EXPECT_EQ(MakeCompositePath(group), 1) << squares;
        EXPECT_EQ(WinplatTestPendingDialogPresses(), 0) << squares;
        EXPECT_EQ(Points(Children(group)[0]).size(), static_cast<size_t>(squares * 24)) << squares;
    }
}

TEST_F(CompositePaths, JoiningAgainFollowsTheMembers)
{
    int16_t a = Square(0, 0, 20);
    int16_t b = Square(40, 0, 20);
    int16_t group = Group({a, b});
    ASSERT_EQ(MakeCompositePath(group), 1);
    OffsetObject(b, Fx(20), 0);
    ASSERT_EQ(JoinCompositeMembers(group), 1);
    std::vector<LongPt> joined = Points(Children(group)[0]);
    EXPECT_TRUE(joined[24 + 3] == P(60, 0));
    EXPECT_EQ(JoinCompositeMembers(a), 0);
}

} // namespace

#include "document/selection.h"

namespace {

TEST_F(CompositePaths, TheSelectionBecomesACompositeAndBreaksBackIntoItsMembers)
{
    int16_t below = Make(kKindRectangle, 0, 80, 10, 90);
    int16_t a = Square(10, 10, 40);
    int16_t b = Square(30, 30, 40);
    int16_t above = Make(kKindRectangle, 100, 80, 110, 90);
    GetObjectRecord(a)->fillPattern = 9;
    AddToSelection(a);
    AddToSelection(b);
    MakeCompositePathCommand();
    ASSERT_EQ(CountSelected(), 1);
    const int16_t composite = GetSelectedObject(0);
    EXPECT_EQ(IsCompositePath(composite), 1);
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{below, composite, above}));
    std::vector<int16_t> ids = Children(composite);
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(GetObjectRecord(ids[0])->fillPattern, 9);
    for (int16_t id : ids)
        EXPECT_EQ(GetObjectRecord(id)->parent, composite);

    BreakCompositePathsCommand();
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{below, a, b, above}));
    EXPECT_EQ(CountSelected(), 2);
    EXPECT_EQ(GetObjectRecord(a)->fillPattern, 0) << "members keep no fill of their own";
    EXPECT_EQ(GetObjectRecord(a)->parent, 0);
    EXPECT_EQ(GetObjectRecord(composite)->kind, kKindFree);
    EXPECT_EQ(GetObjectRecord(ids[0])->kind, kKindFree) << "the joined path went with it";
    DeselectAll();
}

} // namespace
