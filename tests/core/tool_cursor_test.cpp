// The tool cursor: modifier overrides before the tool's choice, the cursor of
// each tool that needs nothing under the pointer, and nothing while the
// cursor is suspended.
#include <gtest/gtest.h>

#include <initializer_list>

#include "core/app_globals.h"
#include "core/cursors.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

HCURSOR ProgramCursor(int number)
{
    return LoadCursor(GetModuleHandle(nullptr), MAKEINTRESOURCE(number));
}

class ToolCursor : public testing::Test {
protected:
    void SetUp() override
    {
        SetAppGlobalShort(46, -1); // no text edited
        SetAppGlobalShort(43, -1); // nothing selected
        SetAppGlobalByte(242, 0);
    }
    void TearDown() override
    {
        for (BYTE key : {VK_SPACE, VK_TAB, VK_CONTROL, VK_MENU, VK_SHIFT})
            WinplatTestKey(key, FALSE, 0);
        SetAppGlobalShort(6, 0);
        SetAppGlobalShort(46, 0);
        SetAppGlobalShort(43, 0);
    }

    // The cursor number shown after SetToolCursor with the tool and keys, 0
    // when the shown cursor was left as it was (the arrow of InitCursor).
    static int Shown(int16_t tool, std::initializer_list<BYTE> keys)
    {
        SetAppGlobalShort(6, tool);
        SetCursorShape(LoadCursor(0, IDC_ARROW));
        for (BYTE key : keys)
            WinplatTestKey(key, TRUE, 0);
        SetToolCursor(0x00140014);
        for (BYTE key : keys)
            WinplatTestKey(key, FALSE, 0);
        HCURSOR shown = GetCursor();
        for (int n = 1; n <= 51; ++n) {
            if (ProgramCursor(n) != 0 && ProgramCursor(n) == shown)
                return n;
        }
        return 0;
    }
};

TEST_F(ToolCursor, EachToolAndModifierChoosesItsCursor)
{
    struct Case {
        int16_t tool;
        std::initializer_list<BYTE> keys;
        int cursor;
    };
    const Case cases[] = {
        {3, {}, 5},     {10, {}, 5},   {18, {}, 5},  {38, {}, 5},  {15, {}, 30},
        {17, {}, 29},   {19, {}, 3},   {25, {}, 17}, {26, {}, 21}, {26, {VK_SHIFT}, 20},
        {16, {}, 28},   {16, {VK_CONTROL}, 27},     {16, {VK_MENU}, 19},
        {1, {}, 1},     // the selection tool over nothing
        {99, {}, 0},    // a tool without a cursor of its own
        // Overrides, whatever the tool.
        {3, {VK_SPACE}, 17},
        {3, {VK_TAB, VK_CONTROL, VK_MENU}, 21},
        {3, {VK_TAB, VK_CONTROL, VK_MENU, VK_SHIFT}, 20},
        {3, {VK_SHIFT, VK_CONTROL, VK_MENU}, 19},
    };
    for (const Case& c : cases) {
        int keys = static_cast<int>(c.keys.size());
        EXPECT_EQ(Shown(c.tool, c.keys), c.cursor) << "tool " << c.tool << " with " << keys << " keys";
    }
    // Space is the hand only while no text is edited.
    SetAppGlobalShort(46, 5);
    EXPECT_EQ(Shown(3, {VK_SPACE}), 5);
}

TEST_F(ToolCursor, ASuspendedCursorStays)
{
    SuspendCursorSpin();
    EXPECT_EQ(Shown(26, {}), 0);
    ResumeCursorSpin();
    EXPECT_EQ(Shown(26, {}), 21);
}

} // namespace
