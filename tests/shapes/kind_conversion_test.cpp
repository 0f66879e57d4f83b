// Objects changed by edited conversion records: attributes, refitting, and
// kind changes between lines, boxes, arcs, polygons and curves, with the
// arrowheads kept where the new kind takes them.
#include <cstring>

#include <gtest/gtest.h>

#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "shapes/kinds/arrowheads.h"
#include "shapes/kinds/kind_conversion.h"
#include "shapes/kinds/line_objects.h"
#include "shapes/kinds/object_arrows.h"
#include "tests/shapes/blocks.h"
#include "tests/shapes/port_document.h"

namespace {

class KindConversionTest : public PortDocument {
protected:
    // Fills both records of the object; the after record is the copy to edit.
    void Records(int16_t object, ConversionRecord* before, ConversionRecord* after)
    {
        ASSERT_EQ(FillConversionRecord(before, object), 0);
        *after = *before;
    }
    static void MoveFrame(ConversionRecord* c, double dh, double dv)
    {
        LongRect r = ConversionFrame(c);
        r.top += F(dv);
        r.left += F(dh);
        SetConversionFrame(c, r);
    }
    static int32_t PointCount(int16_t object)
    {
        // Object data is only 2-byte aligned: the count is copied out.
        const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(object));
        if (!data)
            return -1;
        int32_t count;
        std::memcpy(&count, data + offsetof(PointBlock, count), sizeof count);
        return count;
    }
};

TEST_F(KindConversionTest, BoxChangesKindInItsMovedFrame)
{
    int16_t rect = MakeShape(kKindRectangle, 10, 20, 50, 60);
    ConversionRecord before, after;
    Records(rect, &before, &after);
    after.kindCode = kCodeOval;
    after.fillIndex = 12;
    after.penWidth = F(2.5);
    MoveFrame(&after, 5, -10);
    EXPECT_EQ(ConvertObjectByRecord(&before, &after), 0);
    const ObjectRecord* r = GetObjectRecord(rect);
    EXPECT_EQ(r->kind, kKindOval);
    EXPECT_EQ(r->fillPattern, 12);
    EXPECT_EQ(r->penWidth, 2);
    EXPECT_EQ(r->penWidthFrac, 0x80);
    LongRect b = BoundsOf(rect);
    EXPECT_EQ(b.left, F(15));
    EXPECT_EQ(b.top, F(10));
    EXPECT_EQ(b.right, F(55));
    EXPECT_EQ(b.bottom, F(50));
}

TEST_F(KindConversionTest, RefittedCornersAndArcAngles)
{
    // A rounded rectangle refitted into a 10 x 40 frame keeps radii 40 and 20.
    int16_t rounded = MakeShape(kKindRoundRect, 0, 0, 100, 100);
    ConversionRecord before, after;
    Records(rounded, &before, &after);
    after.radiusH = F(50);
    after.radiusV = F(20);
    LongRect frame = {0, 0, F(40), F(10)};  // relative: height 40, width 10
    SetConversionFrame(&after, frame);
    EXPECT_EQ(ConvertObjectByRecord(&before, &after), 0);
    EXPECT_EQ(GetObjectRecord(rounded)->param1, 40);
    EXPECT_EQ(GetObjectRecord(rounded)->param2, 20);
    EXPECT_EQ(BoundsOf(rounded).bottom, F(40));

    // An arc whose two angles are equal gets an extent of 359.
    int16_t arc = MakeShape(kKindArc, 0, 0, 40, 40);
    Records(arc, &before, &after);
    after.startAngle = F(30);
    after.secondAngle = F(30);
    EXPECT_EQ(ConvertObjectByRecord(&before, &after), 0);
    EXPECT_EQ(GetObjectRecord(arc)->param1, 30);
    EXPECT_EQ(GetObjectRecord(arc)->param2, 359);
}

TEST_F(KindConversionTest, ShapesBecomePolygonsAndCurves)
{
    ConversionRecord before, after;
    int16_t rect = MakeShape(kKindRectangle, 0, 0, 40, 20);
    Records(rect, &before, &after);
    after.kindCode = kCodePolygon;
    EXPECT_EQ(ConvertObjectByRecord(&before, &after), 0);
    EXPECT_EQ(GetObjectRecord(rect)->kind, kKindPolygon);
    EXPECT_EQ(PointCount(rect), 5);
    EXPECT_EQ(GetObjectRecord(rect)->param2, 0);
    EXPECT_EQ(BoundsOf(rect).right, F(40));
    EXPECT_EQ(+after.points, 0u);  // the list went into the object

    // An arc's polygon remembers where it came from; a smoothed result is
    // thinned and smoothed.
    int16_t arc = MakeShape(kKindArc, 0, 0, 200, 200);
    GetObjectRecord(arc)->param1 = 0;
    GetObjectRecord(arc)->param2 = 90;
    Records(arc, &before, &after);
    after.kindCode = kCodeSmoothedPolygon;
    EXPECT_EQ(ConvertObjectByRecord(&before, &after), 0);
    EXPECT_EQ(GetObjectRecord(arc)->kind, kKindPolygon);
    EXPECT_EQ(GetObjectRecord(arc)->param2, 1);
    EXPECT_NE(GetObjectRecord(arc)->flags & kObjectSmoothed, 0);

    // Filled and applied without a change, the smoothed polygon stays so.
    Records(arc, &before, &after);
    EXPECT_EQ(after.kindCode, kCodePolygon);
    EXPECT_EQ(+after.smoothing, -1);
    EXPECT_EQ(ConvertObjectByRecord(&before, &after), 0);
    EXPECT_NE(GetObjectRecord(arc)->flags & kObjectSmoothed, 0);
    DisposeHandle(before.points);

    // An oval becomes four cubic segments.
    int16_t oval = MakeShape(kKindOval, 0, 0, 30, 30);
    Records(oval, &before, &after);
    after.kindCode = kCodeBezier;
    EXPECT_EQ(ConvertObjectByRecord(&before, &after), 0);
    EXPECT_EQ(GetObjectRecord(oval)->kind, kKindBezier);
    EXPECT_EQ(PointCount(oval), 16);
}

TEST_F(KindConversionTest, LinesKeepTheirArrowheadsAsPolygons)
{
    int16_t rect = MakeShape(kKindRectangle, 10, 20, 50, 60);
    ConversionRecord before, after;
    Records(rect, &before, &after);
    after.kindCode = kCodeLine;
    EXPECT_EQ(ConvertObjectByRecord(&before, &after), 0);
    ASSERT_EQ(GetObjectRecord(rect)->kind, kKindLine);
    LineData line;
    ASSERT_EQ(ReadLineData(static_cast<const uint8_t*>(GetObjectDataPtr(rect)),
                           static_cast<int32_t>(uint32_t{GetObjectRecord(rect)->dataSize}), &line),
              1);
    LongPt a, b;
    LineDataPoints(&line, &a, &b);
    EXPECT_EQ(a.h, F(10));
    EXPECT_EQ(a.v, F(20));
    EXPECT_EQ(b.h, F(50));
    EXPECT_EQ(b.v, F(60));

    uint8_t arrows[32] = {};
    WriteArrowRecord(&kBuiltInArrowStyles[1], arrows);
    arrows[30] = kArrowAtEnd;
    SetObjectArrows(rect, arrows);
    ASSERT_NE(HasArrowheads(rect), 0);
    Records(rect, &before, &after);
    after.kindCode = kCodePolygon;
    EXPECT_EQ(ConvertObjectByRecord(&before, &after), 0);
    EXPECT_EQ(GetObjectRecord(rect)->kind, kKindPolygon);
    EXPECT_EQ(PointCount(rect), 2);
    EXPECT_NE(HasArrowheads(rect), 0);
    DisposeHandle(TheDocumentState().arrowheadTable);
    TheDocumentState().arrowheadTable = 0;
}

TEST_F(KindConversionTest, ConversionsThisProgramCannotMakeLeaveTheObject)
{
    int16_t rect = MakeShape(kKindRectangle, 0, 0, 40, 20);
    ConversionRecord before, after;
    Records(rect, &before, &after);
    for (uint8_t code : {uint8_t{18}, kCodeText, kCodePicture}) {
        after = before;
        after.kindCode = code;
        after.fillIndex = 33;
        EXPECT_EQ(ConvertObjectByRecord(&before, &after), -1) << int{code};
        EXPECT_EQ(GetObjectRecord(rect)->kind, kKindRectangle);
        EXPECT_NE(GetObjectRecord(rect)->fillPattern, 33);
    }

    // No memory for the line data: -108, and the object and record read as a
    // rectangle.
    after = before;
    after.kindCode = kCodeLine;
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(ConvertObjectByRecord(&before, &after), -108);
    WinplatResetMemoryTesting();
    EXPECT_EQ(after.kindCode, kCodeRectangle);
    EXPECT_EQ(GetObjectRecord(rect)->kind, kKindRectangle);
}

}  // namespace
