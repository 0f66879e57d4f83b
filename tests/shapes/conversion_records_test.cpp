// Conversion records: objects described for the effects, the point lists a
// converted record receives, exchanged records, auxiliary objects, and the
// combine tool's point lists when the tool is missing.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/app_globals.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "render/draw_port.h"
#include "render/port_procs.h"
#include "shapes/kinds/conversion_records.h"
#include "shapes/kinds/line_objects.h"
#include "shell/app/about_panel.h"
#include "tests/shapes/blocks.h"
#include "tests/shapes/port_document.h"
#include "win/module.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

class ConversionRecordTest : public PortDocument {
protected:
    static int32_t Count(Handle list)
    {
        PointBlock* block = LockCheckedPointBlock(list);
        return block ? BlockCount(block) : -1;
    }
};

TEST(ConversionKindCodes, AreTheKindLessOneSaveFour)
{
    struct Case {
        uint8_t kind, code;
    } cases[] = {{kKindText, 1},     {kKindLine, 2},    {kKindRectangle, 3},  {kKindRoundRect, 4},
                 {kKindOval, 5},     {kKindArc, 6},     {kKindPolygon, 8},    {kKindPolygonVariant, 8},
                 {kKindBezier, 9},   {kKindPicture, 10}, {kKindContainer, 11}, {kKindMetafile, 18},
                 {kKindExternal, 51}, {kKindPaint, 54}};
    for (const Case& c : cases)
        EXPECT_EQ(ConversionKindCode(c.kind), c.code) << int{c.kind};
}

TEST_F(ConversionRecordTest, FilledRecordsDescribeEachKind)
{
    int16_t rounded = MakeShape(kKindRoundRect, 10, 20, 50, 80);
    ObjectRecord* r = GetObjectRecord(rounded);
    r->param1 = 12;
    r->param2 = 6;
    r->penWidth = 2;
    r->penWidthFrac = 0x80;
    r->penHeight = 1;
    r->drawMode = 8;
    r->fillPattern = 7;
    r->penPattern = 3;
    ConversionRecord c;
    std::memset(&c, 0x5A, sizeof c);
    ASSERT_EQ(FillConversionRecord(&c, rounded), 0);
    EXPECT_EQ(+c.kindCode, kCodeRoundRect);
    EXPECT_EQ(+c.penWidth, F(2.5));
    EXPECT_EQ(+c.penHeight, F(1));
    LongRect frame = ConversionFrame(&c);
    EXPECT_EQ(frame.top, F(20));
    EXPECT_EQ(frame.left, F(10));
    EXPECT_EQ(frame.bottom, F(60));  // the height
    EXPECT_EQ(frame.right, F(40));   // the width
    EXPECT_EQ(+c.radiusH, F(12));
    EXPECT_EQ(+c.radiusV, F(6));
    EXPECT_EQ(+c.startAngle, 0);
    EXPECT_EQ(+c.secondAngle, F(90));
    EXPECT_EQ(+c.drawMode, 1);  // (8 & 7) + 1
    EXPECT_EQ(+c.fillIndex, 7);
    EXPECT_EQ(+c.penIndex, 3);
    EXPECT_EQ(+c.object, rounded);
    EXPECT_EQ(+c.resample, 1);
    EXPECT_EQ(+c.scale, 0);
    EXPECT_EQ(+c.points, 0u);
    EXPECT_EQ(+c.resolution, 72);

    int16_t arc = MakeShape(kKindArc, 0, 0, 40, 40);
    GetObjectRecord(arc)->param1 = 30;
    GetObjectRecord(arc)->param2 = -75;
    ASSERT_EQ(FillConversionRecord(&c, arc), 0);
    EXPECT_EQ(+c.kindCode, kCodeArc);
    EXPECT_EQ(+c.startAngle, F(30));
    EXPECT_EQ(+c.secondAngle, F(-75));
    EXPECT_EQ(+c.radiusH, F(16));

    // A line's frame is its two ends in stored order, made relative.
    int16_t line = MakeObject(kKindLine);
    LineData data = {};
    LongPt a = P(50, 40), b = P(10, 15);
    SetLineDataPoints(&data, &a, &b);
    uint8_t bytes[46];
    WriteLineData(&data, bytes);
    ASSERT_EQ(SetObjectData(line, bytes, sizeof bytes), 1);
    ASSERT_EQ(FillConversionRecord(&c, line), 0);
    frame = ConversionFrame(&c);
    EXPECT_EQ(frame.top, F(40));
    EXPECT_EQ(frame.left, F(50));
    EXPECT_EQ(frame.bottom, F(-25));
    EXPECT_EQ(frame.right, F(-40));

    // Raw PostScript text, and the text flag from word +28.
    int16_t text = MakeObject(kKindText, 38);
    static_cast<uint8_t*>(GetObjectDataPtr(text))[22] = 35;
    GetObjectRecord(text)->param2 = 1;
    ASSERT_EQ(FillConversionRecord(&c, text), 0);
    EXPECT_EQ(+c.kindCode, kCodeText);
    EXPECT_EQ(+c.rawPostScript, 1);
    EXPECT_EQ(+c.textFlag, 1);
}

TEST_F(ConversionRecordTest, PathRecordsOwnACopyOfThePoints)
{
    int16_t polygon = MakePath(kKindPolygon, {P(0, 0), P(30, 10), P(20, 40)}, kObjectSmoothed);
    ConversionRecord c;
    ASSERT_EQ(FillConversionRecord(&c, polygon), 0);
    EXPECT_EQ(+c.kindCode, kCodePolygon);
    EXPECT_EQ(+c.smoothing, -1);
    ASSERT_NE(+c.points, 0u);
    EXPECT_EQ(Count(c.points), 3);
    EXPECT_NE(HLock(c.points), GetObjectDataPtr(polygon));
    EXPECT_EQ(std::memcmp(HLock(c.points), GetObjectDataPtr(polygon), 32), 0);
    DisposeHandle(c.points);

    // No memory for the copy: -1.
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(FillConversionRecord(&c, polygon), -1);
    WinplatResetMemoryTesting();
}

TEST_F(ConversionRecordTest, ConvertedRecordsReceivePointLists)
{
    ConversionRecord before, after;
    // A rectangle to a smoothed polygon: its five points, not reduced.
    int16_t rect = MakeShape(kKindRectangle, 0, 0, 40, 20);
    ASSERT_EQ(FillConversionRecord(&before, rect), 0);
    after = before;
    after.kindCode = kCodeSmoothedPolygon;
    ASSERT_EQ(RecordToPolygonPoints(&before, &after), 1);
    EXPECT_EQ(Count(after.points), 5);
    EXPECT_EQ(+after.smoothing, 1);
    DisposeHandle(after.points);

    // An oval to a smoothed polygon: its flattened outline thinned, the count
    // agreeing with the handle.
    int16_t oval = MakeShape(kKindOval, 0, 0, 200, 100);
    ASSERT_EQ(FillConversionRecord(&before, oval), 0);
    after = before;
    after.kindCode = kCodeSmoothedPolygon;
    ASSERT_EQ(RecordToPolygonPoints(&before, &after), 1);
    int32_t reduced = Count(after.points);
    EXPECT_EQ(PointBlockSize(reduced), GetHandleSize(after.points));
    after.kindCode = kCodePolygon;
    Handle smoothedList = after.points;
    ASSERT_EQ(RecordToPolygonPoints(&before, &after), 1);
    EXPECT_LT(reduced, Count(after.points));
    DisposeHandle(smoothedList);
    DisposeHandle(after.points);

    // Bezier points; none for text.
    ASSERT_EQ(RecordToBezierPoints(&before, &after), 1);
    EXPECT_EQ(Count(after.points), 16);
    DisposeHandle(after.points);
    int16_t text = MakeObject(kKindText, 38);
    ASSERT_EQ(FillConversionRecord(&before, text), 0);
    EXPECT_EQ(RecordToBezierPoints(&before, &after), 0);
    EXPECT_EQ(RecordToPolygonPoints(&before, &after), 0);
}

TEST_F(ConversionRecordTest, SwappedRecordsKeepTheirPlaces)
{
    int16_t a = MakeShape(kKindRectangle, 0, 0, 10, 10);
    int16_t b = MakeShape(kKindOval, 5, 5, 50, 50);
    GetObjectRecord(a)->parent = 7;
    GetObjectRecord(a)->zIndex = 3;
    GetObjectRecord(b)->parent = 9;
    GetObjectRecord(b)->zIndex = 4;
    SwapObjectRecords(a, b);
    EXPECT_EQ(GetObjectRecord(a)->kind, kKindOval);
    EXPECT_EQ(GetObjectRecord(b)->kind, kKindRectangle);
    EXPECT_EQ(GetObjectRecord(a)->bounds[2], 50);
    EXPECT_EQ(GetObjectRecord(a)->parent, 7);
    EXPECT_EQ(GetObjectRecord(a)->zIndex, 3);
    EXPECT_EQ(GetObjectRecord(b)->parent, 9);
    EXPECT_EQ(GetObjectRecord(b)->zIndex, 4);
    SwapObjectRecords(a, 30000);  // outside the table: nothing
    EXPECT_EQ(GetObjectRecord(a)->kind, kKindOval);
}

TEST_F(ConversionRecordTest, AuxiliaryObjectsGoUnlessKept)
{
    struct Case {
        uint8_t kind;
        uint16_t flags;
        int16_t force;
        bool released;
    } cases[] = {{kKindRectangle, 0, 0, true},  {kKindBezier, 0, 0, false},
                 {kKindPolygon, kObjectSmoothed, 0, false}, {kKindPolygon, 0, 0, true},
                 {kKindBezier, 0, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.kind});
        int16_t object = MakeObject(c.kind);
        GetObjectRecord(object)->flags |= c.flags;
        int16_t aux = MakeObject(kKindRectangle);
        GetObjectRecord(object)->companion = aux;
        ReleaseAuxiliaryObject(object, c.force);
        EXPECT_EQ(GetObjectRecord(object)->companion == 0, c.released);
        EXPECT_EQ(GetObjectRecord(aux)->kind == kKindFree, c.released);
    }
}

int gMessageBoxes;
int gIdleStage;

// Counts the message dialogs shown and closes each with Enter.
BOOL CloseDialogs()
{
    if (gIdleStage == 0) {
        ++gMessageBoxes;
        WinplatTestKey(VK_RETURN, TRUE, 0);
        gIdleStage = 1;
        return TRUE;
    }
    WinplatTestKey(VK_RETURN, FALSE, 0);
    gIdleStage = 0;
    return FALSE;
}

TEST_F(ConversionRecordTest, MissingCombineToolIsReportedOnce)
{
    WinplatTestResetUser();
    ASSERT_TRUE(RegisterSaveBitsDialogClass(GetModuleHandle(nullptr)));
    WinplatTestSetIdleProc(CloseDialogs);
    struct {
        PointBlock header;
        LongPt points[3];
    } first = {{0, 3}, {P(0, 0), P(10, 0), P(10, 10)}}, second = {{0, 2}, {P(5, 5), P(20, 20)}};
    int16_t objectsBefore = ObjectCount();
    EXPECT_EQ(CombinePointLists(&first.header, &second.header, kKindPolygon), 0);
    EXPECT_EQ(CombinePointLists(&first.header, &second.header, kKindPolygon), 0);
    WinplatTestSetIdleProc(nullptr);
    EXPECT_EQ(gMessageBoxes, 1);
    // The temporary objects are gone again.
    int live = 0;
    for (int16_t id = 2; id < ObjectCount(); ++id)
        live += GetObjectRecord(id)->kind != kKindFree;
    EXPECT_EQ(live, objectsBefore - 2);
    // Only polygons and curves are made.
    EXPECT_EQ(CombinePointLists(&first.header, &second.header, kKindOval), 0);
}

}  // namespace
