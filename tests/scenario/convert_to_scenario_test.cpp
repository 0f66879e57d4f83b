// Object > Convert To as a user chooses it: each kind that may become a
// Bezier curve or a polygon becomes one in its place, Undo brings it back,
// the converted drawing is saved and reopens the same; items the selection
// does not allow stay grey and nothing changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "document/object_table.h"
#include "document/selection.h"
#include "tests/scenario/scenario.h"
#include "tests/support/temp_dir.h"
#include "win/system.h"
#include "win/testing/display.h"
#include "win/user.h"

using namespace scenario;

namespace {

constexpr UINT kToBezier = 9473;
constexpr UINT kToPolygon = 9474;
constexpr UINT kToGroup = 9476;
constexpr UINT kLock = 3341;

struct ConversionCase {
    const char* name;
    int tool;
    uint8_t kind;
    UINT command;
    bool allowed;
    uint8_t result;
};

const ConversionCase kCases[] = {
    {"LineToBezier", kLineTool, kKindLine, kToBezier, true, kKindBezier},
    {"LineToPolygon", kLineTool, kKindLine, kToPolygon, true, kKindPolygon},
    {"RectangleToBezier", kRectangleTool, kKindRectangle, kToBezier, true, kKindBezier},
    {"RectangleToPolygon", kRectangleTool, kKindRectangle, kToPolygon, true, kKindPolygon},
    {"RoundRectToBezier", kRoundRectTool, kKindRoundRect, kToBezier, true, kKindBezier},
    {"RoundRectToPolygon", kRoundRectTool, kKindRoundRect, kToPolygon, false, 0},
    {"OvalToBezier", kOvalTool, kKindOval, kToBezier, true, kKindBezier},
    {"OvalToPolygon", kOvalTool, kKindOval, kToPolygon, false, 0},
    {"ArcToBezier", kArcTool, kKindArc, kToBezier, true, kKindBezier},
    {"ArcToPolygon", kArcTool, kKindArc, kToPolygon, false, 0},
    {"RectangleToGroup", kRectangleTool, kKindRectangle, kToGroup, false, 0},
};

void PrintTo(const ConversionCase& c, std::ostream* out)
{
    *out << c.name;
}

class ConvertTo : public ::testing::TestWithParam<ConversionCase> {};

// Each edge of the bounds as the user drew it, within a pen's width.
void ExpectNearBounds(const ObjectRecord* record, const int16_t (&drawn)[4])
{
    for (int i = 0; i < 4; ++i)
        EXPECT_LE(std::abs(record->bounds[i] - drawn[i]), 2) << "edge " << i;
}

TEST_P(ConvertTo, TheObjectBecomesTheKindInItsPlaceAndUndoBringsItBack)
{
    const ConversionCase& c = GetParam();
    std::vector<int16_t> drawn;
    std::vector<std::string> before, converted, undone;
    int16_t bounds[4] = {};
    uint8_t kindAfter = 0, kindUndone = 0;
    bool enabled = false;

    Script user;
    user.Tool(c.tool);
    user.Drag({100, 100}, {200, 160});
    user.Tool(kSelectionTool);
    user.Menu(kSelectAll);
    user.Do([&] {
        drawn = TopLevelObjects();
        ASSERT_EQ(drawn.size(), 1u);
        ASSERT_EQ(GetObjectRecord(drawn[0])->kind, c.kind);
        for (int i = 0; i < 4; ++i)
            bounds[i] = GetObjectRecord(drawn[0])->bounds[i];
        before = DescribeDocument();
        enabled = ViewMenuItem(c.command).enabled;
    });
    if (c.allowed) {
        user.Menu(c.command);
        user.Do([&] {
            ASSERT_EQ(TopLevelObjects(), drawn) << "the object keeps its id and place";
            kindAfter = GetObjectRecord(drawn[0])->kind;
            ExpectNearBounds(GetObjectRecord(drawn[0]), bounds);
            converted = DescribeDocument();
        });
        Hover(user, {300, 300});
        user.ExpectStableRepaint(std::string("convert_to_") + c.name);
        user.Menu(kUndo);
        user.Do([&] {
            kindUndone = GetObjectRecord(drawn[0])->kind;
            undone = DescribeDocument();
        });
    }
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);

    EXPECT_EQ(enabled, c.allowed);
    if (!c.allowed)
        return;
    EXPECT_EQ(kindAfter, c.result);
    EXPECT_NE(converted, before);
    EXPECT_EQ(kindUndone, c.kind);
    EXPECT_EQ(undone, before);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ConvertTo, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ConversionCase>& info) { return std::string(info.param.name); });

TEST(ConvertToScenario, AnOvalMadeABezierCurveIsSavedAndReopensAsOne)
{
    TempDir folder;
    const std::string path = folder.file("curve.mrs");
    std::vector<std::string> saved;
    Script user;
    user.Tool(kOvalTool);
    user.Drag({100, 100}, {200, 160});
    user.Tool(kSelectionTool);
    user.Menu(kSelectAll);
    user.Menu(kToBezier);
    user.SaveAs(path);
    user.Do([&] {
        saved = DescribeDocument();
        std::vector<int16_t> objects = TopLevelObjects();
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_EQ(GetObjectRecord(objects[0])->kind, kKindBezier);
    });
    user.Snapshot("convert_to_oval_as_bezier");
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(ReopenInFreshProgram(path), saved);
}

// Chosen with Ctrl held, Convert To converts a copy of the one selected
// object, which takes its place in the selection; the object stays as it was.
TEST(ConvertToScenario, WithCtrlHeldACopyIsConvertedAndTheObjectStays)
{
    std::vector<std::string> before, after;
    std::vector<int16_t> objects;
    std::vector<uint8_t> kinds;
    int16_t selected = 0;
    Script user;
    user.Tool(kRectangleTool);
    user.Drag({100, 100}, {200, 160});
    user.Tool(kSelectionTool);
    user.Menu(kSelectAll);
    user.Do([&] {
        before = DescribeDocument();
        WinplatTestKey(VK_CONTROL, TRUE, GetTickCount());
    });
    user.Menu(kToBezier);
    user.Do([&] {
        WinplatTestKey(VK_CONTROL, FALSE, GetTickCount());
        objects = TopLevelObjects();
        for (int16_t object : objects)
            kinds.push_back(GetObjectRecord(object)->kind);
        selected = CountSelected() == 1 ? GetSelectedObject(0) : 0;
        after = DescribeDocument();
    });
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);
    ASSERT_EQ(objects.size(), 2u) << "the object and its converted copy";
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(after[0], before[0]) << "the rectangle is as it was";
    EXPECT_EQ(kinds, std::vector<uint8_t>({kKindRectangle, kKindBezier}));
    EXPECT_EQ(selected, objects[1]) << "the copy is selected";
}

// A locked object and a text object cannot be converted: the items stay grey
// and the drawing is as it was.
TEST(ConvertToScenario, LockedObjectsAndTextsLeaveTheItemsGrey)
{
    std::vector<std::string> before, after;
    std::vector<bool> lockedItems, textItems;
    Script user;
    user.Tool(kRectangleTool);
    user.Drag({100, 100}, {200, 160});
    user.Tool(kSelectionTool);
    user.Menu(kSelectAll);
    user.Menu(kLock);
    user.Do([&] {
        before = DescribeDocument();
        for (UINT id : {kToBezier, kToPolygon, kToGroup})
            lockedItems.push_back(ViewMenuItem(id).enabled);
    });
    user.Tool(kTextTool);
    user.Click({100, 250});
    user.Type("Words");
    user.Tool(kSelectionTool);
    user.Do([&] {
        for (UINT id : {kToBezier, kToPolygon, kToGroup})
            textItems.push_back(ViewMenuItem(id).enabled);
        after = DescribeDocument();
    });
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);
    EXPECT_EQ(lockedItems, std::vector<bool>({false, false, false}));
    EXPECT_EQ(textItems, std::vector<bool>({false, false, false}));
    ASSERT_FALSE(before.empty());
    ASSERT_GT(after.size(), before.size()) << "the text was added";
    EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + before.size()), before)
        << "the locked rectangle is as it was";
}

} // namespace
