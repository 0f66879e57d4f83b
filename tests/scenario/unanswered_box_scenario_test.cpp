// A script that leaves a box of the program unanswered fails at once, naming
// the box, instead of waiting for an answer that cannot come.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "tests/scenario/scenario.h"

using namespace scenario;

namespace {

TEST(UnansweredBoxScenario, ABoxNoStepAnswersFailsTheRunNamingTheBox)
{
    struct Case {
        const char* what;
        std::function<void(Script&)> script;
        std::string caption;
        std::string text; // "" for the last message box's own text
    };
    const Case cases[] = {
        // The changed document's question as the program ends.
        {"message box", [](Script& user) { user.Quit(); }, "Mardel", ""},
        // The file dialog of Save As, answered by nobody.
        {"dialog", [](Script& user) { user.Menu(kSaveAs); }, "Save As", "File &Name:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script user;
        user.Tool(kRectangleTool);
        user.Drag({100, 100}, {200, 160});
        c.script(user);

        testing::TestPartResultArray failures;
        int result = 0;
        const auto start = std::chrono::steady_clock::now();
        {
            testing::ScopedFakeTestPartResultReporter reporter(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            result = user.Run();
        }
        const auto took = std::chrono::steady_clock::now() - start;

        EXPECT_EQ(result, -1);
        EXPECT_LT(took, std::chrono::seconds(60));
        ASSERT_EQ(failures.size(), 1);
        const std::string message = failures.GetTestPartResult(0).message();
        EXPECT_NE(message.find("the box \"" + c.caption + "\""), std::string::npos) << message;
        const std::string text = c.text.empty() ? LastMessageBoxText() : c.text;
        ASSERT_FALSE(text.empty());
        EXPECT_NE(message.find(text), std::string::npos) << message;
    }
}

} // namespace
