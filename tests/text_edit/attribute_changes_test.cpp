// Applying the palettes' current attributes to the selected objects.
#include <gtest/gtest.h>

#include <cstring>

#include "core/app_globals.h"
#include "document/groups.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/selection.h"
#include "shapes/kinds/line_objects.h"
#include "shapes/kinds/object_arrows.h"
#include "tests/editing/editing_fixture.h"
#include "text/attribute_changes.h"

namespace {

class AttributeChangesTest : public EditingDocument {
protected:
    // The values the palettes would have set, given after the objects are
    // made (new objects take the current values).
    static void SetCurrentValues()
    {
        SetAppGlobalShort(153, 33); // fill
        SetAppGlobalShort(37, 4);   // pen width
        SetAppGlobalShort(36, 5);   // pen height
        SetAppGlobalShort(122, 0x40);
        SetAppGlobalShort(121, 0x80);
        SetAppGlobalShort(4, 7);    // pen pattern
        SetAppGlobalShort(3, 10);   // drawing mode
        const uint16_t red[3] = {0xFFFF, 0, 0};
        std::memcpy(AppGlobalAddress(155), red, 6);
    }

    static ObjectRecord* R(int16_t id) { return GetObjectRecord(id); }

    // Groups the rectangles and marks the group a composite path: the first
    // child is the joined path, the others its members.
    int16_t MakeComposite(int n)
    {
        for (int i = 0; i < n; ++i)
            AddToSelection(MakeShape(kKindRectangle, 10 * i, 0, 10 * i + 8, 8));
        GroupCommand();
        int16_t g = GetSelectedObject(0);
        R(g)->flags = static_cast<uint16_t>(R(g)->flags | kObjectCompositePath);
        return g;
    }
    static int16_t Child(int16_t g, int16_t i) { return GetChildObject(g, i); }
};

TEST_F(AttributeChangesTest, EachCodeWritesItsField)
{
    struct Case {
        int16_t code;
        int (*field)(const ObjectRecord*);
        int expected;
    } cases[] = {
        {kAttributeFill, [](const ObjectRecord* r) { return int{r->fillPattern}; }, 33},
        {kAttributePenSize, [](const ObjectRecord* r) { return r->penWidth * 1000 + r->penHeight; }, 4005},
        {kAttributePenSize, [](const ObjectRecord* r) { return r->penWidthFrac * 1000 + r->penHeightFrac; }, 64128},
        {kAttributePenPattern, [](const ObjectRecord* r) { return int{r->penPattern}; }, 7},
        {kAttributeDrawMode, [](const ObjectRecord* r) { return int{r->drawMode}; }, 10},
        {kAttributeForeColor, [](const ObjectRecord* r) { return r->foreColor[0] - r->foreColor[1]; }, 0xFFFF},
        {kAttributeBackColor, [](const ObjectRecord* r) { return r->backColor[0] - r->backColor[2]; }, 0xFFFF},
    };
    for (const Case& c : cases) {
        int16_t id = MakeShape(kKindRectangle, 0, 0, 20, 20);
        int16_t other = MakeShape(kKindRectangle, 30, 30, 40, 40);
        R(id)->colorPair = 3;
        int before = c.field(R(other));
        AddToSelection(id);
        SetCurrentValues();
        ApplyToSelection(c.code);
        EXPECT_EQ(c.field(R(id)), c.expected) << c.code;
        EXPECT_EQ(c.field(R(other)), before) << "unselected, code " << c.code;
        if (c.code == kAttributeForeColor || c.code == kAttributeBackColor) {
            EXPECT_EQ(R(id)->colorPair, 0);
        }
        DeselectAll();
    }
}

TEST_F(AttributeChangesTest, CompositePathsTakeFillOnTheJoinedPathAndPenOnTheMembers)
{
    int16_t g = MakeComposite(3);
    SetCurrentValues();
    ApplyToSelection(kAttributeFill);
    EXPECT_EQ(R(Child(g, 0))->fillPattern, 33);
    EXPECT_NE(R(Child(g, 1))->fillPattern, 33);
    EXPECT_NE(R(Child(g, 2))->fillPattern, 33);

    ApplyToSelection(kAttributePenSize);
    EXPECT_NE(R(Child(g, 0))->penWidth, 4);
    EXPECT_EQ(R(Child(g, 1))->penWidth, 4);
    EXPECT_EQ(R(Child(g, 2))->penHeight, 5);
    EXPECT_EQ(R(g)->penWidth, 4);
    EXPECT_EQ(R(g)->penHeight, 5);

    ApplyToSelection(kAttributePenPattern);
    EXPECT_NE(R(Child(g, 0))->penPattern, 7);
    EXPECT_EQ(R(Child(g, 1))->penPattern, 7);
}

TEST_F(AttributeChangesTest, GroupsPassTheChangeToEveryMember)
{
    AddToSelection(MakeShape(kKindRectangle, 0, 0, 8, 8));
    AddToSelection(MakeShape(kKindOval, 10, 0, 18, 8));
    GroupCommand();
    int16_t g = GetSelectedObject(0);
    SetCurrentValues();
    ApplyToSelection(kAttributeFill);
    EXPECT_EQ(R(Child(g, 0))->fillPattern, 33);
    EXPECT_EQ(R(Child(g, 1))->fillPattern, 33);
}

TEST_F(AttributeChangesTest, RefusingObjectsKeepTheirValues)
{
    // A 1-bit paint object takes no fill; an object in point editing keeps
    // its pen; a locked object takes nothing.
    int16_t mono = MakeObject(kKindPaint, 40);
    const int16_t depth = 1;
    std::memcpy(static_cast<uint8_t*>(GetObjectDataPtr(mono)) + 26, &depth, 2);
    R(mono)->fillPattern = 2;
    SetCurrentValues();
    ApplyAttributeToObject(kAttributeFill, mono);
    EXPECT_EQ(R(mono)->fillPattern, 2);

    int16_t color = MakeObject(kKindPaint, 40);
    const int16_t deep = 8;
    std::memcpy(static_cast<uint8_t*>(GetObjectDataPtr(color)) + 26, &deep, 2);
    int16_t changes = GetAppGlobalShort(58);
    ApplyAttributeToObject(kAttributeFill, color);
    EXPECT_EQ(R(color)->fillPattern, 33);
    EXPECT_EQ(GetAppGlobalShort(58), changes + 2);

    int16_t edited = MakeShape(kKindPolygon, 0, 0, 10, 10);
    R(edited)->flags = static_cast<uint16_t>(R(edited)->flags | kObjectPointEdit);
    R(edited)->penWidth = 1;
    R(edited)->penPattern = 1;
    ApplyAttributeToObject(kAttributePenSize, edited);
    EXPECT_EQ(R(edited)->penWidth, 1);
    ApplyAttributeToObject(kAttributePenPattern, edited);
    EXPECT_EQ(R(edited)->penPattern, 7);

    int16_t locked = MakeShape(kKindRectangle, 0, 0, 10, 10);
    R(locked)->flags = static_cast<uint16_t>(R(locked)->flags | kObjectLocked);
    R(locked)->fillPattern = 4;
    uint8_t before = R(locked)->fillPattern;
    ExpectLockWarning();
    ApplyAttributeToObject(kAttributeFill, locked);
    EXPECT_EQ(R(locked)->fillPattern, before);
    CheckLockWarningShown();

    int16_t plain = MakeShape(kKindRectangle, 0, 0, 10, 10);
    R(plain)->fillPattern = 3;
    uint8_t fill = R(plain)->fillPattern;
    for (int16_t code : {int16_t{0}, int16_t{6}, int16_t{7}, int16_t{13}})
        ApplyAttributeToObject(code, plain);
    EXPECT_EQ(R(plain)->fillPattern, fill);
}

TEST_F(AttributeChangesTest, LineEndsGoToTheLineFlagsAndArrowheadsKeepTheLabelFont)
{
    int16_t line = MakeObject(kKindLine, sizeof(LineData));
    auto* data = static_cast<LineData*>(GetObjectDataPtr(line));
    data->h2 = 40;
    data->v2 = 10;
    data->arrows.labelFont = 7;
    data->arrows.labelSize = 14;
    R(line)->param2 = kLineLabel;
    SetAppGlobalShort(106, 3);
    ApplyAttributeToObject(kAttributeLineEnds, line);
    EXPECT_EQ(R(line)->param2, 3);

    R(line)->param2 = 0;
    SetAppGlobalShort(106, 0);
    ApplyAttributeToObject(kAttributeArrowheads, line);
    EXPECT_EQ(R(line)->param2 & 7, 1) << "no ends: a head at the second end";
    data = static_cast<LineData*>(GetObjectDataPtr(line));
    EXPECT_EQ(data->arrows.labelFont, 7);
    EXPECT_EQ(data->arrows.labelSize, 14);

    R(line)->param2 = 0;
    SetAppGlobalShort(106, -1);
    ApplyAttributeToObject(kAttributeArrowheads, line);
    EXPECT_EQ(R(line)->param2 & 7, 0);
}

TEST_F(AttributeChangesTest, DashIndexZeroMakesALineSolid)
{
    int16_t line = MakeObject(kKindLine, sizeof(LineData));
    R(line)->param2 = kLineDashed | kLineArrowAtFirst;
    SetAppGlobalShort(96, 0);
    ApplyAttributeToObject(kAttributeDash, line);
    EXPECT_EQ(R(line)->param2, kLineArrowAtFirst);
}

TEST_F(AttributeChangesTest, TopGroupBoundsFollowAMovedMember)
{
    int16_t a = MakeShape(kKindRectangle, 0, 0, 10, 10);
    int16_t b = MakeShape(kKindRectangle, 20, 0, 30, 10);
    AddToSelection(a);
    AddToSelection(b);
    GroupCommand();
    int16_t inner = GetSelectedObject(0);
    int16_t c = MakeShape(kKindRectangle, 40, 0, 50, 10);
    AddToSelection(c);
    GroupCommand();
    int16_t outer = GetSelectedObject(0);
    ASSERT_EQ(R(inner)->parent, outer);

    LongRect moved{Pts(0), Pts(20), Pts(90), Pts(30)};
    SetObjectLongRect(&moved, b);
    RecalcTopGroupBounds(b);
    EXPECT_EQ(BoundsOf(outer).bottom, Pts(90));
    EXPECT_EQ(BoundsOf(inner).bottom, Pts(90));

    // A loop in the parent links ends the climb (at the loop's last link).
    R(outer)->parent = inner;
    RecalcTopGroupBounds(a);
    R(outer)->parent = 0;
    EXPECT_EQ(BoundsOf(inner).bottom, Pts(90));
}

} // namespace
