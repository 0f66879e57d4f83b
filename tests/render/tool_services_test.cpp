// Services tools call in the forms the service table gives them: the
// arrowhead geometry on the current port's arrow style, the track anchor and
// the rubber band in the current view.
#include <gtest/gtest.h>

#include "core/app_globals.h"
#include "core/services.h"
#include "document/snapping.h"
#include "port_fixture.h"
#include "render/arrowheads_draw.h"
#include "render/view_mapping.h"
#include "service_stubs.h"
#include "shapes/kinds/arrow_styles.h"
#include "shapes/kinds/arrowheads.h"

namespace {

class ToolServices : public PortTest {
protected:
    void TearDown() override
    {
        FreeServiceThunk();
        PortTest::TearDown();
    }
};

TEST_F(ToolServices, ArrowheadSizesAndTickEndsFollowThePortsStyle)
{
    ServiceCaller services(MakeServiceThunk());
    for (int index = 0; index < kArrowStyleTableCount; ++index) {
        SCOPED_TRACE(testing::Message() << "style " << index);
        ArrowRecord style = GetArrowStyleTable()[index];
        StorePortField(&port_->arrows, style);
        for (double pen : {0.5, 1.0, 3.0}) {
            Fixed size = ArrowSizeForPen(&style, FixedOf(pen));
            EXPECT_EQ(services.ArrowSizeForPen(FixedOf(pen)), size);
            EXPECT_EQ(services.ArrowSideLength(size), ArrowSideLength(&style, size));
        }
        LongPt base{FixedOf(40), FixedOf(60)};
        LongPt direct[2];
        LongPt served[2];
        ComputeArrowheadPoints(&style, 0, &base, FixedOf(8), FixedOf(0.5), &direct[0], &direct[1]);
        services.ComputeArrowheadPoints(&base, FixedOf(8), FixedOf(0.5), &served[0], &served[1]);
        for (int end = 0; end < 2; ++end) {
            EXPECT_EQ(served[end].h, direct[end].h);
            EXPECT_EQ(served[end].v, direct[end].v);
        }
    }
}

TEST_F(ToolServices, TheTrackAnchorGetsItsWindowPointFromTheView)
{
    ServiceCaller services(MakeServiceThunk());
    Procs().setScale(FixedOf(2.0), FixedOf(2.0));
    LongPt anchor{FixedOf(30), FixedOf(50)};
    services.SetTrackAnchor(anchor);
    EXPECT_EQ(GetTrackState().anchor.h, FixedOf(50));
    EXPECT_EQ(GetTrackState().anchor.v, FixedOf(30));
    int16_t window[2] = {};
    AccessAppGlobal(102, window, kAppGlobalGet);
    EXPECT_EQ(window[0], DocToWindowH(FixedOf(50)));
    EXPECT_EQ(window[1], DocToWindowV(FixedOf(30)));
    EXPECT_EQ(window[0], 100) << "at 200%";
}

TEST_F(ToolServices, WithoutAViewTheRubberBandIsEmptyAtItsStart)
{
    ServiceCaller services(MakeServiceThunk());
    SetAppGlobalShort(258, 0);
    RECT band{1, 2, 3, 4};
    services.DragRubberBandRect(10, 20, &band);
    EXPECT_EQ(band.left, 10);
    EXPECT_EQ(band.top, 20);
    EXPECT_EQ(band.right, 10);
    EXPECT_EQ(band.bottom, 20);
}

} // namespace
