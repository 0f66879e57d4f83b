// The selection list, its walkers and the selection handles.
#include <initializer_list>

#include <gtest/gtest.h>

#include "document/object_data.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "shapes/kinds/line_objects.h"
#include "tests/editing/editing_fixture.h"

namespace {

class SelectionTest : public EditingDocument {};

int32_t CountVisits(int16_t, intptr_t counter, intptr_t)
{
    ++*reinterpret_cast<int*>(counter);
    return 7;
}

int8_t StopAtKindOval(int16_t child, int32_t)
{
    return GetObjectRecord(child)->kind == kKindOval ? 1 : 0;
}

TEST_F(SelectionTest, MembersFollowStackingOrderWhateverTheOrderOfAdding)
{
    int16_t a = MakeShape(kKindRectangle, 0, 0, 10, 10);
    int16_t b = MakeShape(kKindOval, 0, 0, 10, 10);
    int16_t c = MakeShape(kKindRectangle, 0, 0, 10, 10);
    AddToSelection(c);
    AddToSelection(a);
    AddToSelection(b);
    EXPECT_EQ(GetSelectionState(), kSelectionObjects);
    EXPECT_EQ(SelectedIds(), (std::vector<int16_t>{a, b, c}));
    EXPECT_EQ(GetObjectRecord(a)->parent, 0) << "object 1 is nobody's parent";
    EXPECT_EQ(IsSelectedObjectKind(1, kKindOval), 1);
    EXPECT_EQ(IsSelectedObjectKind(0, kKindOval), 0);
    EXPECT_EQ(GetSelectedObject(3), 0);
    EXPECT_EQ(GetSelectedObject(-1), 0);

    int visits = 0;
    EXPECT_EQ(ForEachSelected(CountVisits, reinterpret_cast<intptr_t>(&visits)), 7);
    EXPECT_EQ(visits, 3);
    EXPECT_EQ(ForEachSelectedUntil(StopAtKindOval, 0, 0), 1);

    DeselectObject(b);
    EXPECT_EQ(SelectedIds(), (std::vector<int16_t>{a, c}));
}

TEST_F(SelectionTest, WalkersDoNothingWithoutASelection)
{
    int16_t a = MakeShape(kKindOval, 0, 0, 10, 10);
    AddToSelection(a);
    SetSelectionState(kSelectionNone);
    int visits = 0;
    EXPECT_EQ(ForEachSelected(CountVisits, reinterpret_cast<intptr_t>(&visits)), 0);
    EXPECT_EQ(ForEachSelectedUntil(StopAtKindOval, 0, 0), 0);
    EXPECT_EQ(visits, 0);
}

TEST_F(SelectionTest, ClearSelectionEmptiesTheListAndForgetsTheDuplicate)
{
    int16_t path = MakeShape(kKindPolygon, 0, 0, 10, 10);
    GetObjectRecord(path)->flags |= kObjectPointEdit;
    AddToSelection(path);
    SetMultiLayerSelection(true);
    SetInteractiveEffectActive(true);
    SetRememberedDuplicate(path);
    ClearSelection();
    EXPECT_EQ(CountSelected(), 0);
    EXPECT_EQ(GetSelectionState(), kSelectionNone);
    EXPECT_EQ(RememberedDuplicate(), 0);
    EXPECT_FALSE(MultiLayerSelection());
    EXPECT_FALSE(InteractiveEffectActive());
    EXPECT_EQ(GetObjectRecord(path)->flags & kObjectPointEdit, 0);
}

// The handle boxes of a rectangle, as pixels.
PixelSet BoxPixels(std::initializer_list<std::pair<int, int>> centres)
{
    PixelSet set;
    for (auto [x, y] : centres)
        for (int v = y - 3; v < y + 3; ++v)
            for (int h = x - 3; h < x + 3; ++h)
                set.insert({h, v});
    return set;
}

TEST_F(SelectionTest, HandlesAreInvertedBoxesThatASecondDrawingRemoves)
{
    int16_t r = MakeShape(kKindRectangle, 20, 20, 60, 50);
    AddToSelection(r);
    RedrawSelectionHandles();
    EXPECT_EQ(canvas().NotWhite(), BoxPixels({{20, 20}, {60, 20}, {60, 50}, {20, 50}, {20, 35}, {60, 35},
                                              {40, 20}, {40, 50}}));
    RedrawSelectionHandles();
    EXPECT_TRUE(canvas().NotWhite().empty());

    // No side handles while an interactive effect runs.
    SetInteractiveEffectActive(true);
    RedrawSelectionHandles();
    EXPECT_EQ(canvas().NotWhite(), BoxPixels({{20, 20}, {60, 20}, {60, 50}, {20, 50}}));
}

TEST_F(SelectionTest, DeselectAllWithNothingSelectedTouchesNoHandles)
{
    int16_t r = MakeShape(kKindRectangle, 20, 20, 60, 50);
    AddToSelection(r);
    SetSelectionState(kSelectionNone);
    DeselectAll();
    EXPECT_TRUE(canvas().NotWhite().empty());
    EXPECT_EQ(CountSelected(), 1) << "state -1: nothing to clear";

    SetSelectionState(kSelectionObjects);
    DeselectAll();
    EXPECT_EQ(CountSelected(), 0);
    EXPECT_EQ(canvas().NotWhite(), BoxPixels({{20, 20}, {60, 20}, {60, 50}, {20, 50}, {20, 35}, {60, 35}, {40, 20}, {40, 50}}))
        << "DeselectAll inverts the handles it takes to be shown";
}

TEST_F(SelectionTest, RoundRectAndArcShowDiamondsAndUndoThemExactly)
{
    int16_t round = MakeShape(kKindRoundRect, 20, 20, 40, 40);
    AddToSelection(round);
    RedrawSelectionHandles();
    // The diamond at (50, 50): rows of half width 1, 2, 3, 3, 3, 2, 1.
    EXPECT_EQ(canvas().At(50, 47), RGB(0, 0, 0));
    EXPECT_EQ(canvas().At(51, 47), RGB(0, 0, 0));
    EXPECT_EQ(canvas().At(52, 47), RGB(255, 255, 255));
    EXPECT_EQ(canvas().At(53, 50), RGB(0, 0, 0));
    EXPECT_EQ(canvas().At(54, 50), RGB(255, 255, 255));
    EXPECT_EQ(canvas().At(50, 53), RGB(0, 0, 0));
    EXPECT_EQ(canvas().At(50, 54), RGB(255, 255, 255));
    RedrawSelectionHandles();
    EXPECT_TRUE(canvas().NotWhite().empty());
}

struct HitCase {
    int x, y;
    int16_t code;
};

TEST_F(SelectionTest, BoxHandleHitCodes)
{
    int16_t r = MakeShape(kKindRectangle, 20, 20, 60, 50);
    const HitCase cases[] = {
        // The test box of a click at x is (x - 2, x + 4), right edge excluded.
        {20, 20, kHandleTopLeft},   {18, 18, kHandleTopLeft}, {17, 17, kHandleTopLeft},
        {16, 20, kHandleNone},      {22, 20, kHandleTopLeft}, {23, 20, kHandleNone},
        {24, 20, kHandleNone},      {20, 22, kHandleTopLeft}, {20, 23, kHandleNone},
        {60, 20, kHandleTopRight},
        {60, 50, kHandleBottomRight}, {20, 50, kHandleBottomLeft}, {40, 20, kHandleTop},
        {60, 35, kHandleRight},     {40, 50, kHandleBottom},  {20, 35, kHandleLeft},
        {40, 35, kHandleNone},
    };
    for (const HitCase& c : cases) {
        POINT p = {static_cast<int16_t>(c.x), static_cast<int16_t>(c.y)};
        EXPECT_EQ(HitSelectionHandle(r, p), c.code) << c.x << "," << c.y;
    }
}

TEST_F(SelectionTest, OverlappingHandlesOfATinyObjectGoToTheLastVisited)
{
    int16_t r = MakeShape(kKindRectangle, 30, 30, 32, 32);
    EXPECT_EQ(HitSelectionHandle(r, POINT{32, 32}), kHandleBottom);
}

TEST_F(SelectionTest, CornerSizeHandleOfARoundedRectangle)
{
    int16_t round = MakeShape(kKindRoundRect, 20, 20, 40, 40);
    EXPECT_EQ(HitSelectionHandle(round, POINT{50, 50}), kHandleCornerSize);
    EXPECT_EQ(HitSelectionHandle(round, POINT{47, 47}), kHandleCornerSize);
    EXPECT_EQ(HitSelectionHandle(round, POINT{53, 50}), kHandleNone);
    int16_t plain = MakeShape(kKindRectangle, 20, 20, 40, 40);
    EXPECT_EQ(HitSelectionHandle(plain, POINT{50, 50}), kHandleNone);
}

TEST_F(SelectionTest, HittingAnArcsStartHandleTurnsTheArcRound)
{
    // Start 30, extent 90: the bounds are the right half of the oval
    // (20, 20, 80, 80), the start handle lies at (70, 10), the end at (90, 70).
    int16_t arc = MakeShape(kKindArc, 50, 20, 80, 80);
    ASSERT_EQ(AllocObjectData(arc, 48), 1);
    std::memset(GetObjectDataPtr(arc), 0, 48);
    uint16_t ends = 1;
    std::memcpy(static_cast<uint8_t*>(GetObjectDataPtr(arc)) + 30, &ends, 2);
    GetObjectRecord(arc)->param1 = 30;
    GetObjectRecord(arc)->param2 = 90;

    EXPECT_EQ(HitSelectionHandle(arc, POINT{90, 70}), kHandleArcEnd);
    EXPECT_EQ(GetObjectRecord(arc)->param1, 30) << "the end handle leaves the arc as it is";

    EXPECT_EQ(HitSelectionHandle(arc, POINT{70, 10}), kHandleArcEnd);
    EXPECT_EQ(GetObjectRecord(arc)->param1, 120);
    EXPECT_EQ(GetObjectRecord(arc)->param2, -90);
    std::memcpy(&ends, static_cast<uint8_t*>(GetObjectDataPtr(arc)) + 30, 2);
    EXPECT_EQ(ends, 2) << "the arrowhead moves to the other end";
    EXPECT_EQ(HitSelectionHandle(arc, POINT{30, 30}), kHandleNone);
}

TEST_F(SelectionTest, LineEndsAreItsOnlyHandles)
{
    int16_t line = MakeShape(kKindLine, 10, 10, 50, 40);
    LineData data = {};
    data.h1 = 10, data.v1 = 40, data.h2 = 50, data.v2 = 10;
    uint8_t bytes[46];
    WriteLineData(&data, bytes);
    ASSERT_EQ(SetObjectData(line, bytes, 46), 1);
    EXPECT_EQ(HitLineHandle(line, POINT{10, 40}), 1);
    EXPECT_EQ(HitSelectionHandle(line, POINT{50, 10}), 0);
    EXPECT_EQ(HitSelectionHandle(line, POINT{10, 10}), kHandleNone) << "no box corner";
    AddToSelection(line);
    RedrawSelectionHandles();
    EXPECT_EQ(canvas().NotWhite(), BoxPixels({{10, 40}, {50, 10}}));
    EXPECT_EQ(HitAnySelectionHandle(POINT{49, 11}), 1);
    EXPECT_EQ(FindObjectByHandleHit(kSelectionObject, POINT{49, 11}), line);
    EXPECT_EQ(FindObjectByHandleHit(kSelectionObject, POINT{30, 30}), -1);
}

} // namespace
