// Closing a drawing the user emptied: the objects are gone from every layer,
// but the drawing changed, so Exit asks before it loses the change; a new
// drawing that never held an object closes without a question, even when
// counted as changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_globals.h"
#include "tests/scenario/scenario.h"
#include "tests/support/temp_dir.h"
#include "win/user.h"

using namespace scenario;

namespace {

constexpr int32_t kVarChangeCounter = 58;

// The object lines of a description, without its layer headings.
std::vector<std::string> Objects(const std::vector<std::string>& description)
{
    std::vector<std::string> objects;
    for (const std::string& line : description)
        if (line.rfind("layer ", 0) != 0)
            objects.push_back(line);
    return objects;
}

TEST(ClosePrompt, AnEmptiedDrawingAsksAndYesSavesItEmpty)
{
    TempDir folder;
    const std::string path = folder.file("emptied.mrs");
    Script user;
    user.Tool(kRectangleTool);
    user.Drag({100, 100}, {200, 160});
    user.Tool(kSelectionTool);
    user.SaveAs(path);
    user.Menu(kSelectAll);
    user.Menu(kClear);
    user.Do([] { EXPECT_EQ(Objects(DescribeDocument()), std::vector<std::string>{}); });
    user.Quit({IDYES});
    EXPECT_EQ(user.Run(), 0);
    EXPECT_EQ(LastMessageBoxText().rfind("Save Changes To : ", 0), 0u) << LastMessageBoxText();
    EXPECT_EQ(Objects(ReopenInFreshProgram(path)), std::vector<std::string>{}) << "Yes saved the emptied drawing";
}

TEST(ClosePrompt, ANewDrawingWithNoObjectEverMadeClosesWithoutAsking)
{
    Script user;
    // No command of a new drawing changes it without making an object, so
    // the counter is moved on as a tool module may do.
    user.Do([] { SetAppGlobalShort(kVarChangeCounter, 2); });
    // An unanswered box would fail the run.
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
}

} // namespace
