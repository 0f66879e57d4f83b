// Arrowheads of path objects and the bounds they widen: shared table entries
// for polygons and curves, a line's dashed flag, an arc's own ends word, and
// the bounds of polygons and curves grown by their heads.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "document/object_fields.h"
#include "render/draw_port.h"
#include "render/port_procs.h"
#include "shapes/geometry/path_bounds.h"
#include "shapes/kinds/arrowheads.h"
#include "shapes/kinds/object_arrows.h"
#include "tests/shapes/port_document.h"
#include "tests/shapes/blocks.h"

namespace {

struct Arrows {
    uint8_t bytes[32];
};

Arrows ArrowsOf(const ArrowRecord& style, uint16_t ends)
{
    Arrows a = {};
    WriteArrowRecord(&style, a.bytes);
    a.bytes[30] = static_cast<uint8_t>(ends);
    a.bytes[31] = static_cast<uint8_t>(ends >> 8);
    return a;
}

class PathBoundsTest : public PortDocument {};

TEST_F(PathBoundsTest, EqualArrowsShareOneTableEntry)
{
    int16_t a = MakePath(kKindPolygon, {P(0, 0), P(10, 0)});
    int16_t b = MakePath(kKindBezier, {P(0, 0), P(1, 0), P(2, 0), P(3, 0)});
    int16_t c = MakePath(kKindPolygon, {P(0, 0), P(10, 0)});
    Arrows wedge = ArrowsOf(kBuiltInArrowStyles[0], 3);
    ArrowRecord wider = kBuiltInArrowStyles[0];
    wider.angle = 30;
    Arrows other = ArrowsOf(wider, 3);
    StoreObjectArrows(a, wedge.bytes);
    StoreObjectArrows(b, wedge.bytes);
    StoreObjectArrows(c, other.bytes);
    EXPECT_EQ(int16_t{TheDocumentState().arrowheadCount}, 2);
    Arrows back = {};
    ASSERT_EQ(GetObjectArrows(b, back.bytes), 1);
    EXPECT_EQ(std::memcmp(back.bytes, wedge.bytes, 32), 0);
    ASSERT_EQ(GetObjectArrows(c, back.bytes), 1);
    EXPECT_EQ(std::memcmp(back.bytes, other.bytes, 32), 0);
    EXPECT_EQ(HasArrowheads(a), a);
    EXPECT_EQ(GetObjectArrowEnds(c), 3);

    // A damaged index reads as no arrowheads.
    GetObjectRecord(c)->toolCode = 7;
    EXPECT_EQ(GetObjectArrows(c, back.bytes), 0);
    EXPECT_EQ(HasArrowheads(c), 0);
    // Kinds without arrows.
    int16_t rect = MakeObject(kKindRectangle);
    EXPECT_EQ(GetObjectArrows(rect, back.bytes), 0);
}

TEST_F(PathBoundsTest, EndsZeroClearsOnlyTheSharedFlag)
{
    int16_t id = MakePath(kKindPolygon, {P(0, 0), P(10, 0), P(10, 10)});
    Arrows on = ArrowsOf(kBuiltInArrowStyles[1], 1);
    StoreObjectArrows(id, on.bytes);
    GetObjectRecord(id)->flags |= kObjectSmoothed | kObjectLocked;
    Arrows off = ArrowsOf(kBuiltInArrowStyles[1], 0);
    StoreObjectArrows(id, off.bytes);
    EXPECT_EQ(GetObjectRecord(id)->flags, kObjectSmoothed | kObjectLocked);
    EXPECT_EQ(HasArrowheads(id), 0);
    // A negative ends word takes the object's current ends for the lookup and
    // comes back unchanged.
    StoreObjectArrows(id, on.bytes);
    Arrows keep = ArrowsOf(kBuiltInArrowStyles[1], 0xFFFF);
    StoreObjectArrows(id, keep.bytes);
    EXPECT_EQ(keep.bytes[30], 0xFF);
    EXPECT_EQ(GetObjectArrowEnds(id), 1);
    EXPECT_EQ(int16_t{TheDocumentState().arrowheadCount}, 1);
}

TEST_F(PathBoundsTest, LinesKeepTheirDashedFlagAndArcsTheirEndsWord)
{
    int16_t line = MakeObject(kKindLine, 46);
    GetObjectRecord(line)->param2 = 0x40;  // dashed, no heads
    EXPECT_EQ(GetObjectArrowEnds(line), 0);
    Arrows tick = ArrowsOf(kBuiltInArrowStyles[3], 2);
    StoreObjectArrows(line, tick.bytes);
    EXPECT_EQ(GetObjectRecord(line)->param2, 0x42);
    Arrows back = {};
    ASSERT_EQ(GetObjectArrows(line, back.bytes), 1);
    EXPECT_EQ(std::memcmp(back.bytes, tick.bytes, 32), 0);  // ends masked to 0x0F

    int16_t arc = MakeObject(kKindArc, 48);
    Arrows dot = ArrowsOf(kBuiltInArrowStyles[4], 1);
    StoreObjectArrows(arc, dot.bytes);
    EXPECT_EQ(GetObjectArrowEnds(arc), 1);
    static_cast<uint8_t*>(GetObjectDataPtr(arc))[30] = 2;
    EXPECT_EQ(GetObjectArrowEnds(arc), 2);
    // Data too short for its arrows reads as none.
    int16_t shortArc = MakeObject(kKindArc, 16);
    EXPECT_EQ(GetObjectArrowEnds(shortArc), 0);
}

TEST_F(PathBoundsTest, HeadsWidenPolygonAndCurveBounds)
{
    for (uint8_t kind : {kKindPolygon, kKindBezier}) {
        SCOPED_TRACE(kind == kKindPolygon ? "polygon" : "curve of one segment");
        std::vector<LongPt> pts = kind == kKindPolygon
                                      ? std::vector<LongPt>{P(10, 10), P(50, 10)}
                                      : std::vector<LongPt>{P(10, 10), P(20, 10), P(40, 10), P(50, 10)};
        int16_t id = MakePath(kind, pts);
        ObjectRecord* rec = GetObjectRecord(id);
        rec->penPattern = 1;
        rec->penWidth = rec->penHeight = 1;
        rec->penWidthFrac = rec->penHeightFrac = 0;
        RecalcPolyOrBezierBounds(id);
        LongRect bare = BoundsOf(id);
        EXPECT_EQ(bare.top, F(10));
        EXPECT_EQ(bare.bottom, F(10) + 1);  // a flat path gets one raw unit
        EXPECT_EQ(bare.left, F(10));
        EXPECT_EQ(bare.right, F(50));

        for (uint16_t ends : {1, 2, 3}) {
            SCOPED_TRACE(ends);
            Arrows triangle = ArrowsOf(kBuiltInArrowStyles[1], ends);
            StoreObjectArrows(id, triangle.bytes);
            RecalcPolyOrBezierBounds(id);
            LongRect r = BoundsOf(id);
            // A 12-point triangle of half angle 20 spans about 4.2 either side.
            EXPECT_LT(r.top, F(6.5));
            EXPECT_GT(r.bottom, F(13.5));
            EXPECT_GT(r.top, F(5));
            EXPECT_LT(r.bottom, F(15));
            EXPECT_EQ(r.left, F(10));
            EXPECT_EQ(r.right, F(50));
        }
    }
}

TEST_F(PathBoundsTest, PenPixelExtent)
{
    int16_t id = MakePath(kKindPolygon, {P(0, 0), P(10, 0)});
    ObjectRecord* r = GetObjectRecord(id);
    r->penPattern = 1;
    r->penWidth = 3;
    r->penHeight = 3;
    r->penWidthFrac = 0;
    r->penHeightFrac = 0;
    int16_t out[2];
    GetPenPixelExtent(id, 0, out);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[1], 3);
    GetPenPixelExtent(id, 5, out);
    EXPECT_EQ(out[0], 5);
    GetObjectRecord(id)->penPattern = 0;
    GetPenPixelExtent(id, 2, out);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 2);
    // A container counts as one pixel, raised to the minimum.
    GetObjectRecord(kSelectionObject)->penPattern = 1;
    GetPenPixelExtent(kSelectionObject, 0, out);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 1);
    GetPenPixelExtent(kSelectionObject, 2, out);
    EXPECT_EQ(out[0], 2);
}

}  // namespace
