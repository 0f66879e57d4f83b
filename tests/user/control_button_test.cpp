#include "tests/user/user_fixture.h"
#include "win/user.h"

namespace {

class ButtonTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        RegisterLoggedClass("Parent");
        parent = CreateWindow("Parent", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, 0, 0, kInstance,
                              nullptr);
    }
    HWND Make(DWORD kind, WORD id, int y, DWORD extra = 0)
    {
        HWND button = CreateWindow("Button", "&Item", WS_CHILD | WS_VISIBLE | kind | extra, 10, y,
                                   100, 20, parent, static_cast<HMENU>(id), kInstance, nullptr);
        // Groups run in z-order: keep it the creation order, as a dialog does.
        SetWindowPos(button, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return button;
    }
    // A click in the middle of the button, in screen coordinates.
    void Click(HWND button)
    {
        RECT rect;
        GetWindowRect(button, &rect);
        int x = (rect.left + rect.right) / 2, y = (rect.top + rect.bottom) / 2;
        WinplatTestMouseMove(x, y, 0);
        WinplatTestMouseButton(0, TRUE, 0);
        WinplatTestMouseButton(0, FALSE, 0);
        WinplatTestRunUntilIdle();
    }
    int Clicks(WORD id)
    {
        int count = 0;
        for (const LoggedMessage& entry : log.entries)
            if (entry.hwnd == parent && entry.message == WM_COMMAND && entry.wParam == id &&
                HIWORD(entry.lParam) == BN_CLICKED)
                count++;
        return count;
    }
    HWND parent = 0;
};

TEST_F(ButtonTest, ClicksChangeStateAndNotify)
{
    HWND push = Make(BS_PUSHBUTTON, 1, 0);
    HWND check = Make(BS_CHECKBOX, 2, 25);
    HWND autoCheck = Make(BS_AUTOCHECKBOX, 3, 50);
    HWND three = Make(BS_AUTO3STATE, 4, 75);
    Click(push);
    EXPECT_EQ(Clicks(1), 1);
    EXPECT_EQ(SendMessage(push, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessage(push, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);

    Click(check);  // a plain check box only notifies
    EXPECT_EQ(Clicks(2), 1);
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), 0);
    SendMessage(check, BM_SETCHECK, 1, 0);
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), 1);
    SendMessage(check, BM_SETCHECK, 2, 0);  // two states only
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), 1);

    Click(autoCheck);
    EXPECT_EQ(SendMessage(autoCheck, BM_GETCHECK, 0, 0), 1);
    Click(autoCheck);
    EXPECT_EQ(SendMessage(autoCheck, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(Clicks(3), 2);

    int states[3];
    for (int& state : states) {
        Click(three);
        state = static_cast<int>(SendMessage(three, BM_GETCHECK, 0, 0));
    }
    EXPECT_EQ(states[0], 1);
    EXPECT_EQ(states[1], 2);
    EXPECT_EQ(states[2], 0);
    EXPECT_EQ(GetFocus(), three);
    EXPECT_TRUE(SendMessage(three, BM_GETSTATE, 0, 0) & BST_FOCUS);
}

TEST_F(ButtonTest, ReleasingOutsideDoesNotClick)
{
    HWND push = Make(BS_PUSHBUTTON, 1, 0);
    RECT rect;
    GetWindowRect(push, &rect);
    WinplatTestMouseMove(rect.left + 5, rect.top + 5, 0);
    WinplatTestMouseButton(0, TRUE, 0);
    WinplatTestRunUntilIdle();
    EXPECT_TRUE(SendMessage(push, BM_GETSTATE, 0, 0) & BST_PUSHED);
    WinplatTestMouseMove(rect.right + 50, rect.bottom + 50, 0);
    WinplatTestRunUntilIdle();
    EXPECT_FALSE(SendMessage(push, BM_GETSTATE, 0, 0) & BST_PUSHED);
    WinplatTestMouseButton(0, FALSE, 0);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(Clicks(1), 0);
    EXPECT_EQ(GetCapture(), 0);
}

TEST_F(ButtonTest, AutoRadioButtonsClearTheirGroupAndSpaceClicks)
{
    HWND a = Make(BS_AUTORADIOBUTTON, 10, 0, WS_GROUP | WS_TABSTOP);
    HWND b = Make(BS_AUTORADIOBUTTON, 11, 25);
    HWND c = Make(BS_AUTORADIOBUTTON, 12, 50);
    HWND other = Make(BS_AUTORADIOBUTTON, 13, 75, WS_GROUP);
    SendMessage(other, BM_SETCHECK, 1, 0);
    Click(a);
    Click(c);
    EXPECT_EQ(SendMessage(a, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessage(other, BM_GETCHECK, 0, 0), 1);  // another group
    SetFocus(b);
    WinplatTestKey(VK_SPACE, TRUE, 0);
    WinplatTestKey(VK_SPACE, FALSE, 0);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(Clicks(11), 1);
}

TEST_F(ButtonTest, SetStyleTurnsAPushButtonIntoTheDefault)
{
    HWND push = Make(BS_PUSHBUTTON, 1, 0);
    SendMessage(push, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_EQ(GetWindowLong(push, GWL_STYLE) & 0x0F, BS_DEFPUSHBUTTON);
    EXPECT_EQ(SendMessage(push, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    HWND group = Make(BS_GROUPBOX, 5, 30);
    Click(group);
    EXPECT_EQ(Clicks(5), 0);
}

}  // namespace
