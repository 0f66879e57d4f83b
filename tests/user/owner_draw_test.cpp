#include <vector>

#include "tests/user/user_fixture.h"
#include "win/user.h"

namespace {

constexpr WORD kId = 5;

class OwnerDrawButtonTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        RegisterLoggedClass("Parent");
        parent = CreateWindow("Parent", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, 0, 0, kInstance,
                              nullptr);
        log.handler = [this](HWND hwnd, UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
            if (hwnd != parent || message != WM_DRAWITEM)
                return false;
            draws.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
            *result = TRUE;
            return true;
        };
        button = CreateWindow("Button", "Draw", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10, 10, 60,
                              24, parent, static_cast<HMENU>(kId), kInstance, nullptr);
        WinplatTestRunUntilIdle();
    }
    void Press(bool down, DWORD time)
    {
        POINT point{20, 12};
        ClientToScreen(button, &point);
        WinplatTestMouseMove(point.x, point.y, time);
        WinplatTestMouseButton(0, down, time);
        WinplatTestRunUntilIdle();
    }
    int Notified(int code) const
    {
        int count = 0;
        for (const LoggedMessage& entry : log.entries)
            if (entry.hwnd == parent && entry.message == WM_COMMAND && entry.wParam == kId &&
                HIWORD(entry.lParam) == code)
                count++;
        return count;
    }
    HWND parent = 0, button = 0;
    std::vector<DRAWITEMSTRUCT> draws;
};

TEST_F(OwnerDrawButtonTest, TheParentDrawsEachChange)
{
    ASSERT_EQ(draws.size(), 1u);
    const DRAWITEMSTRUCT& first = draws[0];
    EXPECT_EQ(first.CtlType, ODT_BUTTON);
    EXPECT_EQ(first.CtlID, kId);
    EXPECT_EQ(first.itemID, 0);
    EXPECT_EQ(first.itemAction, ODA_DRAWENTIRE);
    EXPECT_EQ(first.itemState, 0);
    EXPECT_EQ(first.hwndItem, button);
    EXPECT_NE(first.hDC, 0);
    EXPECT_EQ(first.rcItem.right, 60);
    EXPECT_EQ(first.rcItem.bottom, 24);
    EXPECT_EQ(SendMessage(button, WM_GETDLGCODE, 0, 0), DLGC_BUTTON);

    draws.clear();
    log.Clear();
    Press(true, 1000);
    Press(false, 1000);
    struct Expected {
        UINT action, state;
    } expected[] = {
        {ODA_FOCUS, ODS_FOCUS},                  // the click takes the focus first
        {ODA_SELECT, ODS_SELECTED | ODS_FOCUS},  // then pushes
        {ODA_SELECT, ODS_FOCUS},                 // and lets go
    };
    ASSERT_EQ(draws.size(), std::size(expected));
    for (size_t i = 0; i < draws.size(); i++) {
        EXPECT_EQ(draws[i].itemAction, expected[i].action) << i;
        EXPECT_EQ(draws[i].itemState, expected[i].state) << i;
    }
    EXPECT_EQ(Notified(BN_CLICKED), 1);
    Press(true, 1000);  // a second press at once: a double click
    Press(false, 1000);
    EXPECT_EQ(Notified(BN_DOUBLECLICKED), 1);

    draws.clear();
    SetFocus(parent);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].itemAction, ODA_FOCUS);
    EXPECT_EQ(draws[0].itemState, 0);
    draws.clear();
    EnableWindow(button, FALSE);
    WinplatTestRunUntilIdle();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].itemAction, ODA_DRAWENTIRE);
    EXPECT_EQ(draws[0].itemState, ODS_DISABLED);
}

}  // namespace
