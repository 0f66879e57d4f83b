// The point-edit pop-up: which items a click enables on curves and polygons,
// and what each item does to the path.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shapes/pointedit/curve_drags.h"
#include "shapes/pointedit/path_points.h"
#include "shapes/pointedit/point_edit_popup.h"
#include "tests/pointedit/point_edit_fixture.h"

namespace {

class PointEditPopup : public PointEditTest {
protected:
    static bool Same(LongPt a, LongPt b) { return a.h == b.h && a.v == b.v; }

    // The enabled items as a string of positions, e.g. "14" for Delete Point
    // and Join.
    static std::string Enabled(POINT click)
    {
        PointPopupTarget t = FindPointPopupTarget(click);
        std::string out;
        for (int16_t item = 1; item <= 9; ++item) {
            if (PointPopupItemEnabled(t, item))
                out += static_cast<char>('0' + item);
        }
        return out;
    }
    void SetPoint(int16_t object, int32_t i, LongPt p)
    {
        PathPoints points(object);
        points[i] = p;
        points.Store();
    }
};

TEST_F(PointEditPopup, CurveItemsFollowWhatLiesUnderTheClick)
{
    int16_t curve = MakeCurve(false);
    struct Case {
        POINT click;
        const char* enabled;
        const char* what;
    };
    const Case cases[] = {
        {{40, 10}, "1", "inner anchor of an open curve: Delete Point only"},
        {{100, 10}, "14", "end anchor: Delete Point and Join"},
        {{10, 10}, "14", "first anchor"},
        {{25, 3}, "29", "on the curve: Add Point and Straighten"},
        {{60, 100}, "", "nothing under the click"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Enabled(c.click), c.enabled) << c.what;

    // The handle of the end anchor (shown once the anchor is selected) offers
    // Delete Handle but not Cusp.
    SelectOnlyPoint(curve, 12);
    EXPECT_EQ(Enabled(POINT{85, 0}), "7");
    // The handle of an inner anchor offers both.
    SelectOnlyPoint(curve, 5);
    EXPECT_EQ(Enabled(POINT{45, 20}), "67");

    // A retracted handle at an inner anchor offers Add Handle.
    SetPoint(curve, 6, P(40, 10));
    EXPECT_EQ(Enabled(POINT{40, 10}), "18");
}

TEST_F(PointEditPopup, ClosedCurvesBreakAndModesDisableEverything)
{
    MakeCurve(true);
    EXPECT_EQ(Enabled(POINT{40, 10}), "13");
    SetPathEditMode(2);
    EXPECT_EQ(Enabled(POINT{40, 10}), "");
    SetPathEditMode(1);
    int16_t stub = MakePath(kKindBezier, {P(80, 80), P(90, 90)});
    EXPECT_EQ(FindPointPopupTarget(POINT{80, 80}).object, stub);
    EXPECT_EQ(Enabled(POINT{80, 80}), "");
}

TEST_F(PointEditPopup, CurveCommandsChangeTheRightPoints)
{
    int16_t curve = MakeCurve(false);
    PerformBezierPointCommand(kPopupStraighten, curve, 0, POINT{25, 3});
    std::vector<LongPt> p = ReadPathPoints(curve);
    EXPECT_TRUE(Same(p[2], p[1]));
    EXPECT_TRUE(Same(p[3], p[4]));

    PerformBezierPointCommand(kPopupDeleteHandle, curve, 11, POINT{85, 0});
    p = ReadPathPoints(curve);
    EXPECT_TRUE(Same(p[11], p[12]));
    // The handle's anchor became selected.
    EXPECT_EQ(IsPointSelected(curve, 12), 1);

    // Add Handle pulls a retracted handle half way to the next control.
    SetPoint(curve, 6, P(40, 10));
    PerformBezierPointCommand(kPopupAddHandle, curve, 5, POINT{40, 10});
    p = ReadPathPoints(curve);
    EXPECT_EQ(p[6].h, Pts(40) + (Pts(65) - Pts(40)) / 2);
    EXPECT_EQ(p[6].v, Pts(15));

    // Delete Point merges the segments around the anchor.
    PerformBezierPointCommand(kPopupDeletePoint, curve, 5, POINT{40, 10});
    EXPECT_EQ(ReadPathPoints(curve).size(), 9u);
}

TEST_F(PointEditPopup, CuspFirstFreesTheHandlesThenLinesThemUp)
{
    int16_t curve = MakeCurve(false);
    CuspState() = -1;
    // Anchor 5 is smooth (35,0) - (40,10) - (45,20): the first use only
    // frees the handles.
    std::vector<LongPt> before = ReadPathPoints(curve);
    PerformBezierPointCommand(kPopupCusp, curve, 6, POINT{45, 20});
    EXPECT_EQ(CuspState(), 1);
    EXPECT_TRUE(Same(ReadPathPoints(curve)[3], before[3]));
    // Now kinked, Cusp Off turns the other handle onto the line, keeping
    // its length.
    SetPoint(curve, 6, P(50, 10));
    PerformBezierPointCommand(kPopupCusp, curve, 6, POINT{50, 10});
    EXPECT_EQ(CuspState(), 0);
    LongPt q = ReadPathPoints(curve)[3];
    EXPECT_NEAR(q.v / 65536.0, 10.0, 0.01);
    EXPECT_NEAR(q.h / 65536.0, 40.0 - 11.1803, 0.01);
}

TEST_F(PointEditPopup, PolygonItemsAndCommands)
{
    int16_t open = MakePath(kKindPolygon, {P(10, 10), P(50, 10), P(50, 50), P(10, 50)});
    EXPECT_EQ(Enabled(POINT{50, 10}), "1");
    EXPECT_EQ(Enabled(POINT{10, 50}), "14");
    // Only the first four items exist for polygons.
    EXPECT_EQ(PointPopupItemEnabled(FindPointPopupTarget(POINT{50, 10}), kPopupStraighten), 0);

    PerformPolygonPointCommand(kPopupAddPoint, open, 2, POINT{50, 10});
    EXPECT_EQ(ReadPathPoints(open).size(), 6u);
    PerformPolygonPointCommand(kPopupDeletePoint, open, 3, POINT{50, 10});
    EXPECT_EQ(ReadPathPoints(open).size(), 5u);
    // Join at the last point closes the polygon; Break opens it again.
    PerformPolygonPointCommand(kPopupJoin, open, 4, POINT{10, 50});
    std::vector<LongPt> p = ReadPathPoints(open);
    ASSERT_EQ(p.size(), 6u);
    EXPECT_TRUE(Same(p[5], p[1]));
    PerformPolygonPointCommand(kPopupBreak, open, 2, POINT{50, 10});
    p = ReadPathPoints(open);
    EXPECT_FALSE(Same(p[p.size() - 1], p[1]));
}

} // namespace

