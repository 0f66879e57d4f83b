// Tracked pop-up menus: the chosen item's position comes back, Escape
// leaves, and the opener's record and the event are put right afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/events.h"
#include "shell/frame/popup_menus.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

constexpr HINSTANCE kInstance = 0x0042;

std::vector<std::function<void()>> gScript;
size_t gStep = 0;

// Plays one action each time the program waits. The step count moves on before the action runs,
// and the finished actions stay in the list, so a new script needs gStep set back to 0.
BOOL RunScript()
{
    if (gStep >= gScript.size())
        return FALSE;
    gScript[gStep++]();
    return TRUE;
}

void Key(BYTE key)
{
    WinplatTestKey(key, TRUE, 0);
    WinplatTestKey(key, FALSE, 0);
}

LRESULT CALLBACK OpenerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class PopupMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASS wc{};
        wc.lpfnWndProc = OpenerProc;
        wc.hInstance = kInstance;
        wc.lpszClassName = "PopupOpener";
        ASSERT_NE(RegisterClass(&wc), 0);
        opener = CreateWindow("PopupOpener", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, 0, 0, kInstance, nullptr);
        ASSERT_NE(opener, 0);
        popup = CreatePopupMenu();
        for (UINT id : {101u, 102u, 103u, 104u})
            AppendMenu(popup, MF_STRING, id, "Item");
        record.window = opener;
        // The opener stands at the screen's origin, so its own coordinates and the screen's are
        // the same.
        record.openAt = POINT{40, 40};
        record.cellRect = RECT{10, 30, 40, 50};
        record.windowRect = RECT{0, 0, 300, 200};
        gScript.clear();
        gStep = 0;
        WinplatTestSetIdleProc(RunScript);
    }
    void TearDown() override
    {
        WinplatTestSetIdleProc(nullptr);
        WinplatTestResetUser();
    }
    HWND opener = 0;
    HMENU popup = 0;
    PaletteTrackRecord record{};
};

// With nothing highlighted at first, three Downs reach the third item and Return chooses it. The
// result 0x8003 carries that position, counted from 1, in its low bits, while leaving with Escape
// gives 0x4000 and no position.
TEST_F(PopupMenu, TheChosenItemsPositionComesBackAndEscapeLeaves)
{
    EventRecord event{};
    event.modifiers = 0x0001;
    gScript = {[] { Key(VK_DOWN); }, [] { Key(VK_DOWN); }, [] { Key(VK_DOWN); }, [] { Key(VK_RETURN); }};
    EXPECT_EQ(TrackMenuPopup(popup, &event, &record), 0x8003);
    EXPECT_EQ(record.window, opener) << "the record gets its window back";
    // The event went in with bit 0x01 set, so a zero here means that the tracking cleared it.
    EXPECT_EQ(event.modifiers & 0x13, 0) << "the buttons are taken off the event";

    gScript = {[] { Key(VK_ESCAPE); }};
    // The first script left the count at 4. Without this reset the one-step script would look
    // finished and Escape would never be typed.
    gStep = 0;
    EXPECT_EQ(TrackMenuPopup(popup, &event, &record), 0x4000);
}

} // namespace
