// The dialog that asks where the tools are: its prompt line, and "No Tools"
// taken as the answer for later starts.
#include "tests/tool_host/tool_host_fixture.h"

#include "win/commdlg.h"
#include "win/dos.h"
#include "win/testing/dialog.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

using LocateDialog = ToolHostTest;

struct Seen {
    bool dialogUp = false;
    int promptPixels = 0; // dark pixels of the line below the type combo
};
Seen gSeen;

bool IsDark(COLORREF c)
{
    return GetRValue(c) < 0x60 && GetGValue(c) < 0x60 && GetBValue(c) < 0x60;
}

// While the dialog waits: counts the dark pixels in the band where the prompt
// belongs (below the combo, across the dialog), then presses "No Tools".
BOOL LookAndLeave()
{
    HWND dialog = GetActiveWindow();
    HWND combo = dialog ? GetDlgItem(dialog, cmb1) : 0;
    if (!combo)
        return FALSE;
    gSeen.dialogUp = true;
    UpdateWindow(dialog);
    RECT box;
    GetWindowRect(combo, &box);
    RECT frame;
    GetWindowRect(dialog, &frame);
    for (int y = box.bottom + 1; y < frame.bottom - 2; ++y) {
        for (int x = box.left; x < frame.right - 4; ++x)
            gSeen.promptPixels += IsDark(WinplatTestScreenPixel(x, y)) ? 1 : 0;
    }
    WinplatTestSetIdleProc(nullptr);
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
}

TEST_F(LocateDialog, ShowsItsPromptAndRemembersNoTools)
{
    WriteProfileString(kProfileSection, kToolDirKey, nullptr);
    char current[256] = "";
    ASSERT_NE(_getcwd(current, sizeof current), nullptr);
    gSeen = Seen{};
    WinplatTestSetIdleProc(LookAndLeave);
    EXPECT_EQ(LocateToolDir(1), 0) << "No Tools";
    WinplatTestSetIdleProc(nullptr);
    ASSERT_TRUE(gSeen.dialogUp);
    // "Please locate Mardel Tools by opening a tool." in the grown part.
    EXPECT_GT(gSeen.promptPixels, 100);

    // The answer stays: the directory that stayed current is the tool
    // directory, and the next start does not ask.
    char dir[256] = "";
    GetToolDir(dir, sizeof dir);
    EXPECT_STREQ(dir, current);
    WinplatTestPressInNextDialog(IDCANCEL);
    EXPECT_EQ(LocateToolDir(1), 1);
    EXPECT_EQ(WinplatTestPendingDialogPresses(), 1) << "no dialog came";
    WinplatTestResetUser();
}

} // namespace
