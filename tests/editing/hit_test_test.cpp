// Pixel-exact hit testing and the searches of a layer's list.
#include <gtest/gtest.h>

#include "document/groups.h"
#include "document/hit_test.h"
#include "document/object_data.h"
#include "document/selection.h"
#include "shapes/kinds/line_objects.h"
#include "tests/render_objects/render_fixture.h"

namespace {

class HitTest : public RenderDocument {
protected:
    int Width() const override { return 120; }
    int Height() const override { return 100; }
    void SetUp() override
    {
        RenderDocument::SetUp();
        SetSelectionState(kSelectionNone);
        SetAppGlobalByte(230, 0); // the current layer only
    }
    int16_t Frame(int left, int top, int right, int bottom)
    {
        int16_t id = Make(kKindRectangle, left, top, right, bottom);
        GetObjectRecord(id)->fillPattern = 0;
        return id;
    }
};

TEST_F(HitTest, AnUnfilledRectangleIsHitOnItsOutlineOnly)
{
    int16_t r = Frame(20, 20, 60, 50);
    EXPECT_NE(HitTestObject(20, 35, r), 0);
    EXPECT_NE(HitTestObject(40, 20, r), 0);
    EXPECT_NE(HitTestObject(21, 35, r), 0) << "the probe pen is 4 pixels wider";
    EXPECT_EQ(HitTestObject(40, 35, r), 0) << "the middle is empty";
    EXPECT_EQ(HitTestObject(27, 35, r), 0);
    EXPECT_EQ(HitTestObject(90, 90, r), 0);
    EXPECT_TRUE(canvas().NotWhite().empty()) << "the probe draws nowhere else";
}

TEST_F(HitTest, AFilledShapeIsHitInside)
{
    int16_t r = Make(kKindRectangle, 20, 20, 60, 50);
    int16_t oval = Make(kKindOval, 70, 20, 110, 60);
    EXPECT_NE(HitTestObject(40, 35, r), 0);
    EXPECT_NE(HitTestObject(90, 40, oval), 0);
    EXPECT_EQ(HitTestObject(72, 22, oval), 0) << "outside the oval's curve";
}

TEST_F(HitTest, AThinLineIsHitAlongItsLength)
{
    int16_t line = Make(kKindLine, 10, 10, 90, 10, 46);
    LineData data = {};
    data.h1 = 10, data.v1 = 10, data.h2 = 90, data.v2 = 10;
    uint8_t bytes[46];
    WriteLineData(&data, bytes);
    std::memcpy(GetObjectDataPtr(line), bytes, 46);
    GetObjectRecord(line)->penWidth = 0;
    GetObjectRecord(line)->penWidthFrac = 0x40; // a quarter point
    EXPECT_NE(HitTestObject(50, 10, line), 0);
    EXPECT_NE(HitTestObject(50, 11, line), 0);
    EXPECT_EQ(HitTestObject(50, 16, line), 0);
}

TEST_F(HitTest, TextIsHitAnywhereInItsBounds)
{
    int16_t text = MakeObject(kKindText);
    LongRect b = LRect(30, 30, 70, 45);
    SetObjectLongRect(&b, text);
    EXPECT_NE(HitTestObject(31, 44, text), 0);
    EXPECT_NE(HitTestObject(70, 45, text), 0) << "edges included";
    EXPECT_EQ(HitTestObject(71, 40, text), 0);
}

TEST_F(HitTest, AGroupAnswersTheMemberHit)
{
    int16_t a = Make(kKindRectangle, 10, 10, 30, 30);
    int16_t b = Make(kKindRectangle, 60, 10, 80, 30);
    AddToSelection(a);
    AddToSelection(b);
    GroupCommand();
    int16_t g = GetSelectedObject(0);
    ClearSelection();
    EXPECT_EQ(HitTestObject(20, 20, g), 1);
    EXPECT_EQ(HitTestObject(70, 20, g), 2);
    EXPECT_EQ(HitTestObject(45, 20, g), 0);
}

TEST_F(HitTest, SearchesFindTheTopmostAndThenTheObjectBelowTheSelection)
{
    int16_t bottom = Make(kKindRectangle, 10, 10, 60, 60);
    int16_t middle = Make(kKindRectangle, 20, 20, 70, 70);
    int16_t top = Make(kKindRectangle, 30, 30, 80, 80);
    (void)bottom;
    EXPECT_EQ(FindObjectAtPoint(40, 40), 3);
    EXPECT_EQ(FindObjectAtPoint(15, 15), 1);
    EXPECT_EQ(FindObjectAtPoint(100, 95), -1);

    int16_t layer = -1;
    AddToSelection(top);
    ASSERT_EQ(GetObjectRecord(top)->zIndex, 3);
    ASSERT_NE(HitTestObject(40, 40, top), 0);
    EXPECT_EQ(FindNextObjectAtPoint(40, 40, &layer), 2) << "the object below the selected one";
    EXPECT_EQ(layer, 0);
    ClearSelection();
    AddToSelection(middle);
    EXPECT_EQ(FindNextObjectAtPoint(40, 40, &layer), 1);
    ClearSelection();
    AddToSelection(bottom);
    EXPECT_EQ(FindNextObjectAtPoint(40, 40, &layer), 3) << "below the bottom one: the topmost again";
    EXPECT_EQ(GetAppGlobalShort(92), 0) << "the start marker is cleared";
}

} // namespace
