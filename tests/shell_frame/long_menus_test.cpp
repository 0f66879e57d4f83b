// Long menus: the visible limit, "More...", the sorted font list, the More
// dialog's answer; the task hook services; centring a dialog.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "shell/dialogs/dialog_geometry.h"
#include "shell/frame/long_menus.h"
#include "shell/frame/menu_numbers.h"
#include "tests/shell_frame/frame_fixture.h"
#include "win/gdi.h"
#include "win/testing/dialog.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

constexpr UINT kFontMenu = 7;
constexpr int kMoreList = 20996;

UINT FontCommand(int i)
{
    return (kFontMenu << 8) | static_cast<UINT>(i);
}

std::string MenuText(HMENU popup, int position)
{
    char text[64] = "";
    GetMenuString(popup, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
    return text;
}

// The limit the rule gives for a pop-up with `fixed` items before its list.
int ExpectedLimit(int fixed)
{
    HWND desktop = GetDesktopWindow();
    HDC dc = GetDC(desktop);
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    ReleaseDC(desktop, dc);
    RECT screen{};
    GetWindowRect(desktop, &screen);
    return ((screen.bottom - screen.top) / metrics.tmHeight - fixed) * 3 / 4;
}

class LongMenusTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        MakeFrame();
        // The program's own Font menu, built at start, would answer for the
        // Font menu's number: the test's pop-up stands in for it.
        RemoveMenuRecord(CachedMenuHandle(kFontMenu), 0);
        popup = CreatePopupMenu();
    }
    void TearDown() override
    {
        WinplatTestSetIdleProc(nullptr);
        FreeLongMenus();
        DestroyMenu(popup);
        FrameTest::TearDown();
    }
    // A hundred fonts queued in reverse order, then sorted into the pop-up.
    void MakeFontMenu()
    {
        for (int i = 99; i >= 0; --i) {
            char name[16];
            snprintf(name, sizeof name, "Font %03d", i);
            QueueLongMenuItem(popup, FontCommand(100 - i), name);
        }
        ASSERT_EQ(GetMenuItemCount(popup), 0) << "queued items are not inserted";
        EXPECT_EQ(InsertSortedLongMenu(popup), 1);
    }
    HMENU popup = 0;
};

TEST_F(LongMenusTest, AFontMenuShowsItsLimitThenMore)
{
    MakeFontMenu();
    int limit = ExpectedLimit(1);
    ASSERT_GT(limit, 0);
    ASSERT_LT(limit, 100);
    EXPECT_EQ(GetLongMenuLimit(popup), limit);
    ASSERT_EQ(GetMenuItemCount(popup), limit + 1);
    EXPECT_EQ(MenuText(popup, 0), "Font 000");
    EXPECT_EQ(GetMenuItemID(popup, 0), FontCommand(1));
    EXPECT_EQ(MenuText(popup, limit - 1), "Font " + std::string(3 - std::to_string(limit - 1).size(), '0') +
                                             std::to_string(limit - 1));
    EXPECT_EQ(MenuText(popup, limit), "More...");
    EXPECT_EQ(GetMenuItemID(popup, limit), FontCommand(0xFF));

    // Every entry, shown or not, is in the record in sorted order.
    EXPECT_EQ(FindLongMenuItem(popup, 0, "Font 050", 50, kFindLongMenuByText), 51);
    EXPECT_EQ(FindLongMenuItem(popup, FontCommand(90), nullptr, 0, 0), 90);
    char text[64];
    GetLongMenuItemText(popup, FontCommand(96), text, sizeof text, 0);
    EXPECT_STREQ(text, "Font 095");
    EXPECT_EQ(FindLongMenuItem(popup, 0, "Missing", 50, kFindLongMenuByText), -1);
}

TEST_F(LongMenusTest, TheMoreDialogAnswersTheChosenEntry)
{
    MakeFontMenu();
    int limit = GetLongMenuLimit(popup);
    static int sSelected = -1;
    static int sListCount = 0;
    WinplatTestSetIdleProc([]() -> BOOL {
        HWND dialog = GetActiveWindow();
        HWND list = GetDlgItem(dialog, kMoreList);
        if (list == 0)
            return FALSE;
        sListCount = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
        sSelected = static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0));
        SendMessage(list, LB_SETCURSEL, 60, 0);
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
        WinplatTestSetIdleProc(nullptr);
        return TRUE;
    });
    int32_t chosen = ChooseFromMoreList(FontCommand(0xFF));
    EXPECT_EQ(sListCount, 100);
    EXPECT_EQ(sSelected, limit) << "the first entry the pop-up could not show";
    EXPECT_EQ(chosen, (int32_t{kFontMenu} << 16) | 61);

    WinplatTestPressInNextDialog(IDCANCEL);
    EXPECT_EQ(ChooseFromMoreList(FontCommand(0xFF)), 0);
}

TEST_F(LongMenusTest, ItemsAddedOneByOneStopAtMore)
{
    AppendMenu(popup, MF_STRING, 0x1601, "&Hide Others");
    AppendMenu(popup, MF_STRING, 0x1602, "&Show Others");
    // The fixed count is the item number of the first entry.
    int limit = ExpectedLimit(3);
    ASSERT_GT(limit, 0);
    for (int i = 0; i < limit + 5; ++i) {
        char name[16];
        snprintf(name, sizeof name, "Layer %d", i);
        InsertMenuItemAt(popup, MF_STRING, (22u << 8) | static_cast<UINT>(i + 3), name, static_cast<int16_t>(i + 3));
    }
    EXPECT_EQ(GetMenuItemCount(popup), 2 + limit + 1);
    EXPECT_EQ(MenuText(popup, 2), "Layer 0");
    EXPECT_EQ(MenuText(popup, 2 + limit), "More...");
    CheckLongMenuItem(popup, 3, TRUE);
    EXPECT_TRUE(GetMenuState(popup, 2, MF_BYPOSITION) & MF_CHECKED);
    CheckLongMenuItem(popup, 3, FALSE);
    EXPECT_FALSE(GetMenuState(popup, 2, MF_BYPOSITION) & MF_CHECKED);

    EXPECT_EQ(RemoveMenuRecord(popup, 0), 1);
    EXPECT_EQ(RemoveMenuRecord(popup, 0), 0);
    EXPECT_EQ(AddLongMenuItem(0, MF_STRING, 1, "nowhere"), FALSE);
}

LRESULT CountingHook(int code, WPARAM wParam, LPARAM lParam)
{
    return CallNextHookEx(0, code, wParam, lParam);
}

TEST(TaskHooks, InstallAndRemoveTheProgramsHook)
{
    HHOOK hook = 0;
    ASSERT_EQ(InstallTaskHook(CountingHook, WH_GETMESSAGE, &hook), 1);
    EXPECT_NE(hook, 0);
    EXPECT_EQ(RemoveTaskHook(CountingHook, WH_GETMESSAGE, hook), 1);
    EXPECT_EQ(RemoveTaskHook(CountingHook, WH_GETMESSAGE, hook), 0);
    EXPECT_EQ(RemoveTaskHook(CountingHook, WH_GETMESSAGE, 0), 0);
}

TEST_F(LongMenusTest, CenterWindowCentresOnTheReferenceKeepingTheSize)
{
    HWND window = CreateWindow("STATIC", "", WS_POPUP, 3, 4, 100, 50, 0, 0, 0, nullptr);
    ASSERT_NE(window, 0);
    CenterWindow(window, 0);
    RECT desktop{};
    RECT placed{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    GetWindowRect(window, &placed);
    EXPECT_EQ(placed.left, (desktop.left + desktop.right - 100) / 2);
    EXPECT_EQ(placed.top, (desktop.top + desktop.bottom - 50) / 2);
    EXPECT_EQ(placed.right - placed.left, 100);
    EXPECT_EQ(placed.bottom - placed.top, 50);
    DestroyWindow(window);
}

} // namespace
