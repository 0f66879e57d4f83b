// Layout > Display: the drawing mode flags the commands set and the menu shows.
#include <gtest/gtest.h>

#include "core/app_globals.h"
#include "shell/frame/frame_window.h"
#include "shell/frame/menu_dispatch.h"
#include "shell/frame/menu_numbers.h"
#include "tests/shell_frame/frame_fixture.h"

namespace {

constexpr int32_t kVarWireFrame = 51;
constexpr int32_t kVarPostScript = 53;
constexpr int32_t kVarHitTestStamp = 244;

using DisplayCommandsTest = FrameTest;

TEST_F(DisplayCommandsTest, EachModeSetsItsFlagsAndTheMenuChecksIt)
{
    MakeFrame();
    OpenDocuments(1);
    struct Case {
        uint16_t command;
        int16_t wireFrame;
        int16_t postScript;
    };
    const Case cases[] = {{5121, 1, 0}, {5122, 0, 1}, {5123, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.command);
        SetAppGlobalShort(kVarHitTestStamp, 7);
        DoMenuCommand(c.command, MenuEventState());
        EXPECT_EQ(GetAppGlobalShort(kVarWireFrame), c.wireFrame);
        EXPECT_EQ(GetAppGlobalShort(kVarPostScript), c.postScript);
        EXPECT_EQ(GetAppGlobalShort(kVarHitTestStamp), -1) << "a refresh forgets the hit-test cache";
        Update(kMenuDisplay);
        for (const Case& other : cases)
            EXPECT_EQ(Checked(kMenuDisplay, other.command), other.command == c.command);
    }
}

} // namespace
