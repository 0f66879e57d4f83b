// Guide search and snapping onto guides and the grid: the catch distance, the
// lower slot among equals, the 80-bit grid rounding, the axes, rectangles,
// window pixels, and the Shift constraint of tracked points.
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "core/app_globals.h"
#include "core/extended.h"
#include "document/document_state.h"
#include "document/guides.h"
#include "document/snapping.h"
#include "render/draw_port.h"
#include "render/view_mapping.h"

namespace {

constexpr Fixed F(double v)
{
    return static_cast<Fixed>(v * 65536.0);
}

class Snapping : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = std::make_unique<DocumentState>(TheDocumentState());
        DocumentState& doc = TheDocumentState();
        std::memset(doc.verticalGuides, 0, sizeof doc.verticalGuides);
        std::memset(doc.horizontalGuides, 0, sizeof doc.horizontalGuides);
        doc.guidesOn = 1;
        doc.gridSnapAxes = 3;
        doc.gridOriginH = 0;
        doc.gridOriginV = 0;
        SetSpacing(0.0L);
        previous_ = CurrentPort();
        port_ = reinterpret_cast<DrawPort*>(block_ + 1);
        OpenDrawPort(port_, 0);
        SetCurrentPort(port_);
        SetGuideTolerancePixels(kGuideTolerance);
    }
    void TearDown() override
    {
        SetCurrentPort(previous_);
        TheDocumentState() = *saved_;
        SetAppGlobalByte(254, 0);
        SetAppGlobalShort(101, 0);
    }

    static void SetSpacing(long double spacing) { StoreExtended80(spacing, TheDocumentState().gridSpacing.bytes); }

    std::unique_ptr<DocumentState> saved_;
    alignas(8) uint8_t block_[kDrawPortSize + 1]{};
    DrawPort* port_ = nullptr;
    DrawPort* previous_ = nullptr;
};

TEST_F(Snapping, CatchDistanceIsStrictAndTheLowerSlotWinsTies)
{
    SetGuidePosition(false, 3, F(100));
    // At scale 1 the catch distance is 5 points.
    LongPt exact{0, F(105)};
    EXPECT_EQ(FindNearestGuides(&exact), 0u);
    LongPt nearer{0, F(105) - 1};
    EXPECT_EQ(FindNearestGuides(&nearer), MakeGuideRef(0, 3));

    SetGuidePosition(false, 2, F(98));
    SetGuidePosition(false, 7, F(102));
    LongPt between{F(50), F(100)};
    EXPECT_EQ(FindNearestGuides(&between), MakeGuideRef(0, 3));
    LongPt tie{F(50), F(100)};
    SetGuidePosition(false, 3, 0);
    // 98 and 102 are both 2 away from 100: slot 2 comes first.
    EXPECT_EQ(FindNearestGuides(&tie), MakeGuideRef(0, 2));

    SetGuidePosition(true, 1, F(50));
    EXPECT_EQ(FindNearestGuides(&tie), MakeGuideRef(1, 2));
    TheDocumentState().guidesOn = 0;
    EXPECT_EQ(FindNearestGuides(&tie), 0u);
}

TEST_F(Snapping, WithAGridTheCatchDistanceIsTheGridStep)
{
    SetGuidePosition(false, 1, F(100));
    LongPt p{F(3), F(108)};
    EXPECT_EQ(FindNearestGuides(&p), 0u);
    SetSpacing(9.0L);
    EXPECT_EQ(FindNearestGuides(&p), MakeGuideRef(0, 1));
    // Hit tests keep the pixel distance.
    SetGuideTolerancePixels(kGuideHitTolerance);
    EXPECT_EQ(FindNearestGuides(&p), 0u);
}

TEST_F(Snapping, GridRoundsHalvesUpInExtendedPrecision)
{
    struct Case {
        double in;
        double out;
    } cases[] = {
        {14.9, 10}, {15, 20}, {-4.9, 0}, {-5, 0}, {-7, -10}, {-15, -10}, {0, 0}, {24.99, 20}, {25, 30},
    };
    SetSpacing(10.0L);
    for (const Case& c : cases) {
        LongPt p{F(c.in), F(c.in)};
        SnapToGuidesAndGrid(&p);
        EXPECT_EQ(p.h, F(c.out)) << c.in;
        EXPECT_EQ(p.v, F(c.out)) << c.in;
    }
    // A step that has no exact Fixed form, and an origin in whole points.
    EXPECT_EQ(SnapCoordinateToGrid(F(1.0), 0, 0.125L * 3.0L), X2Fix(0.375L * 3.0L));
    EXPECT_EQ(SnapCoordinateToGrid(F(14), 3, 10.0L), F(13));
    EXPECT_EQ(SnapCoordinateToGrid(F(19), 3, 10.0L), F(23));
}

TEST_F(Snapping, AxesAndGuidesDecideWhichCoordinateTakesTheGrid)
{
    SetSpacing(10.0L);
    TheDocumentState().gridSnapAxes = 1;
    LongPt p{F(14), F(14)};
    SnapToGuidesAndGrid(&p);
    EXPECT_EQ(p.h, F(10));
    EXPECT_EQ(p.v, F(14));

    // A vertical guide keeps h on itself; v goes to the grid.
    TheDocumentState().gridSnapAxes = 3;
    SetGuidePosition(false, 4, F(33));
    LongPt q{F(27), F(36)};
    SnapToGuidesAndGrid(&q);
    EXPECT_EQ(q.h, F(33));
    EXPECT_EQ(q.v, F(30));
}

TEST_F(Snapping, RectanglesMoveWithoutResizing)
{
    SetGuidePosition(false, 1, F(100));
    // Only the bottom-right corner is near a guide: it goes onto it.
    LongRect r{F(10), F(20), F(40), F(97)};
    SnapRectToGuidesAndGrid(&r);
    EXPECT_EQ(r.right, F(100));
    EXPECT_EQ(r.left, F(23));
    EXPECT_EQ(r.bottom - r.top, F(30));

    // The top-left corner wins when it is near one too.
    SetGuidePosition(true, 1, F(12));
    LongRect s{F(10), F(20), F(40), F(97)};
    SnapRectToGuidesAndGrid(&s);
    EXPECT_EQ(s.top, F(12));
    EXPECT_EQ(s.right, F(100));
    EXPECT_EQ(s.right - s.left, F(77));
}

TEST_F(Snapping, WindowPointsSnapInPixels)
{
    port_->viewScaleH = port_->viewScaleV = F(2);
    port_->origin = LongPt{0, 0};
    SetSpacing(10.0L);
    // 20 pixels a step: 29 stays on 20, 30 goes to 40.
    POINT p{29, 30};
    SnapViewPointToGuidesAndGrid(&p);
    EXPECT_EQ(p.x, 20);
    EXPECT_EQ(p.y, 40);
    SetGuidePosition(false, 1, F(33));
    POINT q{65, 65};
    SnapViewPointToGuidesAndGrid(&q);
    EXPECT_EQ(q.x, 66);
    EXPECT_EQ(q.y, 60);
}

TEST_F(Snapping, SnapIsActiveWithAGridOrAShownGuide)
{
    EXPECT_EQ(IsSnapActive(), 0);
    SetGuidePosition(true, 32, F(-4));
    EXPECT_EQ(IsSnapActive(), 1);
    TheDocumentState().guidesOn = 0;
    EXPECT_EQ(IsSnapActive(), 0);
    SetSpacing(1.0L);
    EXPECT_EQ(IsSnapActive(), 1);
}

// Given points (mode 98) through the constraint, with Shift forced.
class Constraint : public Snapping {
protected:
    void SetUp() override
    {
        Snapping::SetUp();
        LongPt anchor{F(100), F(100)};
        SetTrackAnchor(&anchor, POINT{100, 100});
        SetAppGlobalByte(254, 1);
        GetTrackState().aspectH = 0;
        GetTrackState().aspectV = 0;
        GetTrackState().directionPending = false;
        GetTrackState().constrainDirection = 0;
    }

    static LongPt Track(double h, double v)
    {
        LongPt p{F(v), F(h)};
        TrackSnappedPoint(&p, kTrackGivenPoint);
        return p;
    }
};

TEST_F(Constraint, ModeZeroKeepsTheFirstDirection)
{
    SetAppGlobalShort(101, 0);
    GetTrackState().directionPending = true;
    LongPt p = Track(110, 103);
    EXPECT_EQ(p.v, F(100));
    EXPECT_EQ(p.h, F(110));
    EXPECT_EQ(GetTrackState().pointConstrained, 1);
    // Later points stay on the horizontal line even when they go down.
    LongPt q = Track(104, 150);
    EXPECT_EQ(q.v, F(100));
    EXPECT_EQ(q.h, F(104));
}

TEST_F(Constraint, ModeThreeChoosesDiagonalOrLineAtEveryPoint)
{
    SetAppGlobalShort(101, 3);
    GetTrackState().directionPending = true;
    LongPt d = Track(110, 94);
    EXPECT_EQ(d.h, F(110));
    EXPECT_EQ(d.v, F(90));
    LongPt l = Track(90, 104);
    EXPECT_EQ(l.h, F(90));
    EXPECT_EQ(l.v, F(100));
}

TEST_F(Constraint, AspectAndOffSwitch)
{
    SetAppGlobalShort(101, 2);
    GetTrackState().aspectH = 2;
    GetTrackState().aspectV = 1;
    LongPt p = Track(120, 101);
    EXPECT_EQ(p.h, F(120));
    EXPECT_EQ(p.v, F(110));
    SetAppGlobalByte(212, 1);
    LongPt free = Track(120, 101);
    EXPECT_EQ(free.v, F(101));
    EXPECT_EQ(GetTrackState().pointConstrained, 0);
    SetAppGlobalByte(212, 0);
}

} // namespace
