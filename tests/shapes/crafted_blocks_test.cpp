// Point blocks come from documents and the clipboard: a count that claims more
// points than the handle holds must never be read past.
#include <gtest/gtest.h>

#include "shapes/geometry/area_length.h"
#include "shapes/geometry/curve_fit.h"
#include "shapes/geometry/point_reduction.h"
#include "shapes/pointedit/point_geometry.h"
#include "tests/shapes/blocks.h"

namespace {

Handle Crafted(uint32_t claimed)
{
    Handle h = MakeBlock({P(0, 0), P(10, 0), P(10, 10), P(0, 10), P(0, 0), P(5, 5)});
    Lock(h)->count = claimed;
    return h;
}

TEST(CraftedBlocks, CountsBeyondTheDataAreRefused)
{
    for (uint32_t claimed : {7u, 1000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        Handle h = Crafted(claimed);
        EXPECT_EQ(PolygonArea(h), 0) << claimed;
        EXPECT_EQ(PolylineLength(h), 0);
        EXPECT_EQ(BezierPathLength(h, kLengthTolerance), 0);
        EXPECT_EQ(BezierPathArea(h), 0);
        EXPECT_EQ(PolygonToBezierInPlace(&h), 0);
        EXPECT_EQ(SmoothedPolygonToBezier(&h), 0);
        EXPECT_EQ(ReducePoints(&h, kReducePlain, 1), 0);
        EXPECT_EQ(Lock(h)->count, claimed);  // nothing rewritten
        EXPECT_EQ(FitCurveService(&h, F(2), 0, 1, 0, 140, 2, 5), 109);
        EXPECT_EQ(Lock(h)->count, claimed);
        DisposeHandle(h);
    }
    // A handle too small for the header.
    Handle tiny = NewHandle(4, GMEM_MOVEABLE);
    EXPECT_EQ(PolygonArea(tiny), 0);
    EXPECT_EQ(FitCurveService(&tiny, F(2), 0, 1, 0, 140, 2, 5), 109);
    DisposeHandle(tiny);
}

}  // namespace
