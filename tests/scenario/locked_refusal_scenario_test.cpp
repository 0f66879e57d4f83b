// A locked selection refuses clearing, arranging and rotating with the
// warning "The selection is locked.", and nothing in the document changes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/selection.h"
#include "tests/scenario/scenario.h"
#include "win/testing/dialog.h"
#include "win/user.h"

using namespace scenario;

namespace {

constexpr UINT kLock = 3341;

// Each command gets its own script and run, so a command that did alter the drawing could not
// affect the next one's result.
TEST(LockedRefusal, ClearArrangeAndRotateWarnAndChangeNothing)
{
    const struct {
        const char* name;
        UINT command;
    } commands[] = {
        {"clear", 775},       {"bring to front", 3585}, {"send to back", 3586},
        {"rotate right 90", 6145}, {"rotate left 45", 6403}, {"free rotate", 5891},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> before, after;
        char text[128] = "", caption[64] = "";
        BOOL shown = FALSE;
        int16_t selected = 0;
        Script user;
        user.Tool(kRectangleTool);
        user.Drag({100, 100}, {200, 160});
        user.Tool(kOvalTool);
        user.Drag({250, 100}, {330, 160});
        user.Tool(kSelectionTool);
        // The point lies on the rectangle's left edge, x = 100 and halfway between y = 100 and
        // 160. The oval starts at x = 250, so only the rectangle is selected and then locked.
        user.Click({100, 130});
        user.Menu(kLock);
        // The snapshot follows the lock, so locking itself never counts as a change. The OK press
        // must be armed before the command, because the modal warning holds up the steps after it.
        user.Do([&] {
            before = DescribeDocument();
            WinplatTestPressInNextDialog(IDOK);
        });
        user.Menu(c.command);
        user.Do([&] {
            shown = WinplatTestLastMessageBox(text, sizeof text, caption, sizeof caption, nullptr);
            after = DescribeDocument();
            selected = CountSelected();
        });
        user.Quit({IDNO});
        EXPECT_EQ(user.Run(), 0);

        ASSERT_TRUE(shown) << "no warning came";
        EXPECT_STREQ(text, "The selection is locked.");
        EXPECT_STREQ(caption, "Mardel ");
        // Zero means the armed OK was used up by a dialog.
        EXPECT_EQ(WinplatTestPendingDialogPresses(), 0) << "the warning was answered";
        EXPECT_EQ(after, before);
        EXPECT_EQ(selected, 1);
    }
}

} // namespace
