// Kind tests, the paint-zoom pen scaling and the small utilities.
#include <cstring>

#include "document/object_attributes.h"
#include "render/draw_port.h"
#include "tests/document/object_fixture.h"

using ObjectAttributes = ObjectDocument;

TEST_F(ObjectAttributes, KindTestsAnswerByKindAndFlags)
{
    struct Case {
        uint8_t kind;
        int16_t dash;
        bool path;
    };
    const Case cases[] = {
        {kKindText, 0, false},     {kKindLine, 1, true},     {kKindRectangle, 1, false},
        {kKindRoundRect, 1, false}, {kKindOval, 1, false},   {kKindArc, 1, true},
        {kKindPolygon, 1, true},    {kKindBezier, 1, true},  {kKindPolygonVariant, 1, false},
        {kKindContainer, 0, false}, {kKindExternal, 0, false}, {kKindPaint, 0, false},
    };
    for (const Case& c : cases) {
        int16_t id = MakeObject(c.kind);
        EXPECT_EQ(AcceptsDash(id), c.dash) << int(c.kind);
        EXPECT_EQ(IsPathObject(id), c.path ? id : 0) << int(c.kind);
        EXPECT_EQ(IsObjectDashed(id), 0) << int(c.kind);
        GetObjectRecord(id)->flags |= kObjectHasDash;
        EXPECT_EQ(IsObjectDashed(id), c.dash) << int(c.kind);
    }
    int16_t line = MakeObject(kKindLine);
    GetObjectRecord(line)->param2 = 0x40;
    EXPECT_EQ(IsObjectDashed(line), 1);
}

TEST_F(ObjectAttributes, PointEditNeedsTheFlagAndADrawingObjectId)
{
    int16_t poly = MakeObject(kKindPolygon);
    EXPECT_EQ(IsObjectInPointEdit(poly), 0);
    GetObjectRecord(poly)->flags |= kObjectPointEdit;
    EXPECT_EQ(IsObjectInPointEdit(poly), 1);
    GetObjectRecord(kSelectionObject)->flags |= kObjectPointEdit;
    EXPECT_EQ(IsObjectInPointEdit(kSelectionObject), 0);
    EXPECT_EQ(IsObjectInPointEdit(ObjectCount()), 0);

    // Never while printing.
    alignas(8) uint8_t block[kDrawPortSize + 1] = {};
    auto* printer = reinterpret_cast<DrawPort*>(block + 1);
    OpenDrawPort(printer, 0);
    printer->deviceKind = 1;
    DrawPort* previous = CurrentPort();
    SetCurrentPort(printer);
    EXPECT_EQ(IsObjectInPointEdit(poly), 0);
    SetCurrentPort(previous);
    EXPECT_EQ(IsObjectInPointEdit(poly), 1);
}

TEST_F(ObjectAttributes, SpecialPatternsStartAt154)
{
    for (int16_t p : {0, 1, 153})
        EXPECT_EQ(IsSpecialPattern(p), 0) << p;
    for (int16_t p : {154, 255})
        EXPECT_EQ(IsSpecialPattern(p), 1) << p;
}

TEST_F(ObjectAttributes, PowerOfTwoFloorKeepsTheSignAndThree)
{
    const int16_t cases[][2] = {{0, 1}, {1, 1}, {3, 3}, {-3, -3}, {5, 4}, {6, 4}, {-7, -4}, {32767, 16384}, {-32768, -32768}};
    for (const auto& c : cases)
        EXPECT_EQ(PowerOfTwoFloor(c[0]), c[1]) << c[0];
}

TEST_F(ObjectAttributes, PenScalesToTheReductionOfThePaintObjectBeingEdited)
{
    int16_t paint = MakeObject(kKindPaint);
    int16_t rect = MakeObject(kKindRectangle);
    ObjectRecord* r = GetObjectRecord(rect);
    r->penWidth = 1;
    r->penWidthFrac = 128;
    r->penHeight = 3;
    r->penHeightFrac = 0;
    SetAppGlobalShort(35, paint);
    GetObjectRecord(paint)->param3 = -2;
    SetAppGlobalShort(29, 29);
    ScalePenToPaintZoom(rect);
    EXPECT_EQ(GetObjectRecord(rect)->penWidth, 1);
    SetAppGlobalShort(29, 30);
    ScalePenToPaintZoom(rect);
    r = GetObjectRecord(rect);
    EXPECT_EQ(r->penWidth, 0);
    EXPECT_EQ(r->penWidthFrac, 192);
    EXPECT_EQ(r->penHeight, 1);
    EXPECT_EQ(r->penHeightFrac, 128);
    GetObjectRecord(paint)->param3 = 1;
    ScalePenToPaintZoom(rect);
    EXPECT_EQ(GetObjectRecord(rect)->penWidthFrac, 192);
}

TEST_F(ObjectAttributes, SwapBytesExchangesBuffers)
{
    uint8_t a[5] = {1, 2, 3, 4, 5};
    uint8_t b[5] = {9, 8, 7, 6, 5};
    EXPECT_EQ(SwapBytes(a, b, 4), 0);
    EXPECT_EQ(a[0], 9);
    EXPECT_EQ(b[3], 4);
    EXPECT_EQ(a[4], 5);
    EXPECT_EQ(b[4], 5);
}
