// The selection tool's clicks in a real view: selecting, Shift adding and
// toggling, a click on empty space, groups, and the marquee.
#include "tests/shell_interaction/interaction_fixture.h"

#include <algorithm>

#include <gmock/gmock.h>

#include "core/app_globals.h"
#include "document/groups.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "shell/document/mouse_down.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Starts each test with three rectangles that do not overlap, so a click point belongs to one of
// them or to none.
class SelectionClick : public InteractionTest {
protected:
    void SetUp() override
    {
        InteractionTest::SetUp();
        a = MakeRect(20, 20, 100, 80);
        b = MakeRect(150, 40, 220, 120);
        c = MakeRect(260, 200, 300, 260);
        // The rectangles were put straight into the object table, so the view is repainted here
        // before a test clicks or reads pixels.
        InvalidateRect(view, nullptr, TRUE);
        WinplatTestRunUntilIdle();
    }
    int16_t a = 0, b = 0, c = 0;
};

// (50, 50) and (60, 40) lie in a, (180, 60) lies in b, and (400, 20) is empty. The Shift click
// therefore adds a to a selection that holds only b.
TEST_F(SelectionClick, AClickSelectsShiftAddsAndEmptySpaceClears)
{
    Click(50, 50);
    EXPECT_THAT(Selected(), ElementsAre(a));
    EXPECT_EQ(GetSelectionState(), kSelectionObjects);

    Click(180, 60);
    EXPECT_THAT(Selected(), ElementsAre(b)) << "without Shift the click replaces the selection";

    Click(60, 40, {VK_SHIFT});
    EXPECT_THAT(Selected(), UnorderedElementsAre(a, b));
    WinplatTestSaveScreen(PicturePath("shell_two_selected.png").c_str());

    Click(400, 20);
    EXPECT_THAT(Selected(), IsEmpty());
    EXPECT_EQ(GetSelectionState(), kSelectionNone);
}

// Commands outside any drawing (the toolbox's selection button deselects)
// must still take the handles off the screen.
TEST_F(SelectionClick, DeselectingOutsideADrawingRemovesTheHandles)
{
    auto handlePixel = [&] {
        POINT p{18, 18};  // inside the top-left handle, outside the frame
        ClientToScreen(view, &p);
        return WinplatTestScreenPixel(p.x, p.y);
    };
    Click(50, 50);
    ASSERT_THAT(Selected(), ElementsAre(a));
    // Shows that a handle really was on the screen; without this the white pixel at the end would
    // prove nothing.
    EXPECT_NE(handlePixel(), RGB(255, 255, 255));
    DeselectAll();
    // No messages are pumped after DeselectAll, so the handles must be gone by the time it
    // returns.
    EXPECT_EQ(handlePixel(), RGB(255, 255, 255));
}

TEST_F(SelectionClick, AQuickShiftClickOnOneOfSeveralTakesItOut)
{
    Click(50, 50);
    Click(180, 60, {VK_SHIFT});
    ASSERT_THAT(Selected(), UnorderedElementsAre(a, b));
    Click(50, 50, {VK_SHIFT});
    EXPECT_THAT(Selected(), ElementsAre(b));
    // The last selected object stays when Shift-clicked alone.
    Click(180, 60, {VK_SHIFT});
    EXPECT_THAT(Selected(), ElementsAre(b));
}

// (190, 100) lies in b, which is now a member, but the click selects the container. The selection
// is cleared first, so the group cannot simply be left over from the grouping.
TEST_F(SelectionClick, ClickingAMemberOfAGroupSelectsTheGroup)
{
    Click(50, 50);
    Click(180, 60, {VK_SHIFT});
    GroupCommand();
    ASSERT_EQ(CountSelected(), 1);
    int16_t group = GetSelectedObject(0);
    ASSERT_EQ(GetObjectRecord(group)->kind, kKindContainer);
    Click(400, 20);
    ASSERT_THAT(Selected(), IsEmpty());
    Click(190, 100);
    EXPECT_THAT(Selected(), ElementsAre(group));
}

// a spans 20 to 100 by 20 to 80, wholly inside the marquee. b begins at column 150 and reaches in
// by only 10 points, so it counts only with Ctrl. c begins at column 260 and is never met.
TEST_F(SelectionClick, TheMarqueeTakesWhatLiesWithinOrWithCtrlWhatItTouches)
{
    const struct {
        std::vector<BYTE> keys;
        std::vector<int16_t> expected;
        const char* what;
    } cases[] = {
        {{}, {a}, "only the rectangle wholly inside"},
        {{VK_CONTROL}, {a, b}, "every rectangle it meets"},
    };
    for (const auto& k : cases) {
        // Drops the selection of the case before, so that each marquee starts from nothing.
        Click(400, 20);
        ASSERT_THAT(Selected(), IsEmpty());
        // From (10, 10) to (160, 90): a lies inside, b is touched.
        PressWaiting(10, 10, {{60, 50, -1}, {120, 80, -1}, {160, 90, -1}, {160, 90, 0}}, k.keys);
        std::vector<int16_t> got = Selected();
        // The order in which the marquee selects does not matter here. The expected lists are in
        // ascending order, which relies on a having a lower id than b.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, k.expected) << k.what;
    }
}

// Short 6 holds the current tool, with 1 for the selection tool, and short 126 the keep-tool
// setting. An argument of 0 lets FinishViewMouseDown decide from the tool and the settings.
TEST_F(SelectionClick, ToolsComeBackToTheSelectionToolUnlessTheyStay)
{
    const struct {
        int16_t tool;
        int16_t keep;
        int16_t after;
    } cases[] = {
        {4, 0, 1},   // rectangle
        {4, 1, 4},   // rectangle with the keep-tool setting
        {10, 0, 10}, // Bezier curve
        {2, 0, 2},   // text
        {9, 0, 9},   // polygon without the option
        {98, 0, 1},  // the rectangle stand-in
    };
    for (const auto& k : cases) {
        SetAppGlobalShort(6, k.tool);
        SetAppGlobalShort(126, k.keep);
        FinishViewMouseDown(0);
        EXPECT_EQ(GetAppGlobalShort(6), k.after) << "tool " << k.tool << " keep " << k.keep;
    }
    SetAppGlobalShort(126, 0);
    // Bit 0x04 is the polygon option: tool 9 stayed in the table above and now gives way to tool
    // 1.
    SetAppGlobalByte(230, 0x04);
    SetAppGlobalShort(6, 9);
    FinishViewMouseDown(0);
    EXPECT_EQ(GetAppGlobalShort(6), 1) << "the polygon tool returns with the option";
    SetAppGlobalShort(6, 4);
    // The rectangle tool went back to 1 in the first case, so only the argument 1 can be what
    // keeps it here.
    FinishViewMouseDown(1);
    EXPECT_EQ(GetAppGlobalShort(6), 4) << "a tool that asked to stay";
}

} // namespace
