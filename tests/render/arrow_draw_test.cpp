// Arrowheads drawn on a memory surface through the port: every built-in style
// at each end and several pens, shafts stopping short under the heads, heads
// only at a path's ends unless every segment asks for them, and heads held
// back while a stroke collects them.
#include <cmath>

#include "basalt/basalt.h"
#include "core/app_globals.h"
#include "core/services.h"
#include "render/arrowheads_draw.h"
#include "render/dash_stroking.h"
#include "render/gdi_shape_procs.h"
#include "tests/render/gdi_port_fixture.h"

namespace {

class ArrowDrawTest : public GdiPortTest {
protected:
    void SetArrows(const ArrowRecord& style, int16_t ends)
    {
        ArcArrowSetting setting = {style, ends};
        procs()->setArcArrows(&setting);
    }
    void SetPenPoints(int n) { procs()->setPenSize(Fx(n), Fx(n)); }
    // Any pixel of the 3x3 square around (x, y) drawn.
    bool InkNear(int x, int y)
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (canvas().At(x + dx, y + dy) != kWhite)
                    return true;
        return false;
    }
};

// Where a head at tip (its shaft coming from the side `back` points to) must
// have ink off the shaft of a horizontal line at v = 40.
void HeadProbe(const ArrowRecord& style, int pen, int tip, int back, int* x, int* y)
{
    double r = style.baseSize + style.growth * (pen - 1);
    if ((style.style & kArrowShapeMask) == 0 || style.style == kArrowDot) {
        // Tick and dot: across the tip, near the far end of the mark.
        *x = tip;
        *y = 40 - static_cast<int>(r) + 2;
        return;
    }
    // Wedge, triangle, barbed head: 0.7 R back, inside the barb.
    static const int offset[] = {0, 2, 3, 0, 4};
    *x = tip + back * static_cast<int>(std::lround(0.7 * r));
    *y = 40 - offset[pen];
}

TEST_F(ArrowDrawTest, EveryStyleAtEachEndAndPen)
{
    for (int s = 0; s < 5; ++s) {
        const ArrowRecord& style = kBuiltInArrowStyles[s];
        for (int pen : {1, 2, 4}) {
            for (int16_t ends : {1, 2, 3}) {
                SCOPED_TRACE("style " + std::to_string(s) + " pen " + std::to_string(pen) + " ends "
                             + std::to_string(ends));
                canvas().Clear(kWhite);
                procs()->resetState();
                SetPenPoints(pen);
                SetArrows(style, ends);
                LongPt a = Pt(15, 40), b = Pt(65, 40);
                procs()->line(&a, &b);
                int ex, ey, sx, sy;
                HeadProbe(style, pen, 65, -1, &ex, &ey);
                HeadProbe(style, pen, 15, +1, &sx, &sy);
                EXPECT_EQ(InkNear(ex, ey), (ends & 1) != 0) << "end head";
                EXPECT_EQ(InkNear(sx, sy), (ends & 2) != 0) << "start head";
                EXPECT_TRUE(InkNear(40, 40)) << "shaft";
            }
        }
    }
}

TEST_F(ArrowDrawTest, ShaftStopsAtTheBaseOfAHollowHead)
{
    ArrowRecord hollow = kBuiltInArrowStyles[1];
    hollow.style |= kArrowHollow;
    SetPenPoints(1);
    SetArrows(hollow, 1);
    LongPt a = Pt(15, 40), b = Pt(65, 40);
    procs()->line(&a, &b);
    // The outline is framed, the inside erased, and no shaft runs inside it.
    EXPECT_TRUE(InkNear(45, 40));
    EXPECT_NE(canvas().At(65, 40), kWhite);
    EXPECT_EQ(canvas().At(60, 40), kWhite);
    EXPECT_EQ(canvas().At(57, 40), kWhite);
}

TEST_F(ArrowDrawTest, DrawArrowLineMovesOnlyTheEndsWithHeads)
{
    SetPenPoints(1);
    SetArrows(kBuiltInArrowStyles[0], 3);
    struct Case {
        int style;
        uint16_t ends;
        int wantA, wantB;
    } cases[] = {
        {0, 3, 22, 58},  // wedge depth R = 12 at both ends
        {0, 1, 10, 58},
        {0, 2, 22, 70},
        {3, 3, 10, 70},  // a tick alone leaves the shaft whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style * 10 + c.ends);
        SetArrows(kBuiltInArrowStyles[c.style], 3);
        LongPt a = Pt(10, 40), b = Pt(70, 40), pen = Pt(1, 1);
        LongRect bounds;
        DrawArrowLine(&a, &b, &pen, c.ends, &bounds, 0);
        EXPECT_EQ(a.h, Fx(c.wantA));
        EXPECT_EQ(b.h, Fx(c.wantB));
        EXPECT_EQ(a.v, Fx(40));
        // The heads widen the box of the line across it.
        EXPECT_LT(bounds.top, Fx(40));
        EXPECT_GT(bounds.bottom, Fx(40));
    }
}

TEST_F(ArrowDrawTest, PolylineHeadsOnlyAtItsEndsUnlessEverySegment)
{
    const LongPt pts[] = {Pt(10, 10), Pt(40, 10), Pt(40, 40), Pt(70, 40)};
    struct {
        PointBlock header;
        LongPt points[4];
    } path;
    path.header = PointBlock{0, 4};
    for (int i = 0; i < 4; ++i)
        path.points[i] = pts[i];
    for (bool dashed : {false, true}) {
        for (int16_t ends : {3, 3 | 8}) {
            SCOPED_TRACE(std::string(dashed ? "dashed " : "solid ") + std::to_string(ends));
            canvas().Clear(kWhite);
            procs()->resetState();
            SetPenPoints(1);
            if (dashed) {
                DashRecord dash = {2, {Fx(4), Fx(2)}};
                procs()->setDashRecord(&dash);
            }
            SetArrows(kBuiltInArrowStyles[3], ends);  // ticks across the tips
            procs()->polygon(kVerbFrame, &path.header);
            EXPECT_TRUE(InkNear(10, 18)) << "start tick";
            EXPECT_TRUE(InkNear(70, 32)) << "end tick";
            EXPECT_EQ(InkNear(40, 3), (ends & 8) != 0) << "tick at the first corner";
        }
    }
}

TEST_F(ArrowDrawTest, CollectedHeadsAreDrawnAtTheFlush)
{
    ArrowRecord collected = kBuiltInArrowStyles[0];
    collected.style |= kArrowHollow;  // also collects the heads of a stroke
    SetPenPoints(1);
    SetArrows(collected, 1);
    MakeServiceThunk();  // the list is a basalt cluster
    ASSERT_EQ(BeginArrowSegments(), 1);
    LongPt from = Pt(10, 40), tip = Pt(60, 40);
    LongRect bounds = {Fx(40), Fx(60), Fx(40), Fx(60)};
    EXPECT_EQ(procs()->drawArrowhead(&from, &tip, &bounds), Fx(12));
    EXPECT_LT(bounds.left, Fx(60));  // measured while held back
    EXPECT_TRUE(canvas().NotWhite().empty());
    SetAppGlobalShort(kAppGlobalArrowFlush, 5);
    EndArrowSegments();
    EXPECT_FALSE(canvas().NotWhite().empty());
    EXPECT_EQ(GetAppGlobalShort(kAppGlobalArrowFlush), 0);
    EXPECT_EQ(ArrowSegmentsOpen(), 0);
    // A style without the flag does not collect.
    SetArrows(kBuiltInArrowStyles[0], 1);
    EXPECT_EQ(BeginArrowSegments(), 0);
    InitBasalt(nullptr);
    FreeServiceThunk();
}

}  // namespace
