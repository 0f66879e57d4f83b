// Each open drawing is a client document of its own for the OLE library:
// a second untitled drawing is registered as well as the first, every close
// hands its own document back, and so the next start of the program (in the
// same process, as here) opens its drawing as the first one did.
#include <gtest/gtest.h>

#include "document/file_commands_ole.h"
#include "shell/document/document_window.h"
#include "tests/scenario/scenario.h"
#include "win/testing/dialog.h"
#include "win/user.h"
#include "win/user_mdi.h"

using namespace scenario;

namespace {

constexpr UINT kNew = 257;
constexpr UINT kClose = 261;

HWND NextDocumentWindow()
{
    HWND client = GetParent(GetActiveDocWindow());
    SendMessage(client, WM_MDINEXT, 0, 0);
    return GetActiveDocWindow();
}

TEST(OleDocumentsScenario, EveryDrawingIsItsOwnClientDocumentAndANewStartOpensItsDrawing)
{
    int32_t first = 0, second = 0, firstAgain = 0, secondAgain = 0;
    Script user;
    user.Do([&] { first = OleGetClientDocHandle(); });
    user.Menu(kNew);
    user.Do([&] {
        second = OleGetClientDocHandle();
        NextDocumentWindow();
        firstAgain = OleGetClientDocHandle();
        NextDocumentWindow();
        secondAgain = OleGetClientDocHandle();
    });
    user.Menu(kClose);
    user.Menu(kClose);
    user.Quit();
    ASSERT_EQ(user.Run(), 0);
    EXPECT_NE(first, 0);
    EXPECT_NE(second, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(firstAgain, first) << "the first drawing's document is current again when it is active";
    EXPECT_EQ(secondAgain, second);

    // Every start opens its drawing and registers it anew.
    for (int start = 0; start < 2; ++start) {
        bool view = false;
        int32_t handle = 0;
        Script again;
        again.Do([&] {
            view = GetActiveView() != 0;
            handle = OleGetClientDocHandle();
        });
        again.Quit();
        ASSERT_EQ(again.Run(), 0);
        EXPECT_TRUE(view) << "start " << start;
        EXPECT_NE(handle, 0) << "start " << start;
    }
}

} // namespace
