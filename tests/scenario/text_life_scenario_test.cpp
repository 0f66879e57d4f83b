#include <gtest/gtest.h>

#include "document/object_table.h"
#include "tests/scenario/scenario.h"
#include "tests/support/temp_dir.h"

using namespace scenario;

namespace {

TEST(TextLife, Explore)
{
    TempDir folder;
    const std::string path = folder.file("typed.mrs");
    std::vector<std::string> before;
    Script user;
    user.Tool(kTextTool);
    user.Click({100, 100});
    user.Type("Hello");
    user.Do([&] { before = DescribeDocument(); for (auto& l : before) printf("%s\n", l.c_str()); });
    user.Snapshot("explore1");
    user.SaveAs(path);
    user.Do([&] { before = DescribeDocument(); for (auto& l : before) printf("%s\n", l.c_str()); });
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
    for (auto& l : ReopenInFreshProgram(path)) printf("reopen %s\n", l.c_str());
}

} // namespace
