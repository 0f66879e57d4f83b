// The MDI client's own scroll bars: hidden while every child fits and while a
// child is maximised, shown with a range reaching every child otherwise, and
// scrolling moves the children.
#include "tests/user/user_fixture.h"

#include "win/user_controls.h"

namespace {

class MdiScrollTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        RegisterLoggedClass("Doc");
        log.handler = [this](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
            if (client && hwnd == frame) {
                *result = DefFrameProc(hwnd, client, message, wParam, lParam);
                return true;
            }
            if (client && GetParent(hwnd) == client) {
                *result = DefMDIChildProc(hwnd, message, wParam, lParam);
                return true;
            }
            return false;
        };
        frame = MakeTopLevel(0, 0, 640, 480, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        CLIENTCREATESTRUCT ccs{0, 0x2000};
        client = CreateWindow("MDIClient", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL,
                              0, 0, 600, 400, frame, static_cast<HMENU>(3244), kInstance, &ccs);
        ASSERT_NE(client, 0);
    }

    HWND NewChildAt(int16_t x, int16_t y, int16_t width, int16_t height)
    {
        MDICREATESTRUCT mcs{"Doc", "Doc", kInstance, x, y, width, height, 0, 0};
        return static_cast<HWND>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    }

    bool Shows(DWORD bar) const { return (GetWindowLong(client, GWL_STYLE) & bar) != 0; }

    POINT ChildCorner(HWND child) const
    {
        RECT r{};
        GetWindowRect(child, &r);
        POINT corner{r.left, r.top};
        ScreenToClient(client, &corner);
        return corner;
    }

    HWND frame = 0;
    HWND client = 0;
};

TEST_F(MdiScrollTest, BarsShowOnlyWhileAChildLiesOutside)
{
    HWND child = NewChildAt(10, 10, 200, 150);
    ASSERT_NE(child, 0);
    EXPECT_FALSE(Shows(WS_HSCROLL));
    EXPECT_FALSE(Shows(WS_VSCROLL));

    MoveWindow(child, 500, 20, 200, 150, TRUE);
    EXPECT_TRUE(Shows(WS_HSCROLL));
    EXPECT_FALSE(Shows(WS_VSCROLL));
    int16_t low = 0;
    int16_t high = 0;
    GetScrollRange(client, SB_HORZ, &low, &high);
    RECT area{};
    GetClientRect(client, &area);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 700 - area.right);

    // A maximised child fills the client: nothing to scroll.
    SendMessage(client, WM_MDIMAXIMIZE, child, 0);
    EXPECT_FALSE(Shows(WS_HSCROLL));
    EXPECT_FALSE(Shows(WS_VSCROLL));
    SendMessage(client, WM_MDIRESTORE, child, 0);
    EXPECT_TRUE(Shows(WS_HSCROLL));

    MoveWindow(child, 10, 10, 200, 150, TRUE);
    EXPECT_FALSE(Shows(WS_HSCROLL));
}

TEST_F(MdiScrollTest, ScrollingMovesTheChildren)
{
    HWND child = NewChildAt(10, 300, 200, 150);
    ASSERT_NE(child, 0);
    ASSERT_TRUE(Shows(WS_VSCROLL));
    SendMessage(client, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(ChildCorner(child).y, 300 - 16);
    SendMessage(client, WM_VSCROLL, SB_BOTTOM, 0);
    SendMessage(client, WM_VSCROLL, SB_ENDSCROLL, 0);
    RECT area{};
    GetClientRect(client, &area);
    EXPECT_EQ(ChildCorner(child).y + 150, area.bottom) << "the child's bottom edge comes into view";
    EXPECT_FALSE(Shows(WS_VSCROLL)) << "it fits now";
}

} // namespace
