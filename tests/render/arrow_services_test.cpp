// The arrowhead services tools call work on the current port's arrow style.
#include <gtest/gtest.h>

#include "core/services.h"
#include "port_fixture.h"
#include "render/arrowheads_draw.h"
#include "service_stubs.h"
#include "shapes/kinds/arrow_styles.h"
#include "shapes/kinds/arrowheads.h"

namespace {

class ArrowServices : public PortTest {
protected:
    void TearDown() override
    {
        FreeServiceThunk();
        PortTest::TearDown();
    }
};

TEST_F(ArrowServices, SizesAndTickEndsFollowThePortsStyle)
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

} // namespace
