// Scroll bars: ranges and positions, and what tracking them sends.
#include "tests/user/user_fixture.h"

#include "win/system.h"

namespace {

using ScrollBarTest = UserTest;

struct ScrollNote {
    UINT message;
    WPARAM code;
    int pos;
    HWND bar;
};

std::vector<ScrollNote> ScrollNotes(const MessageLog& log, HWND hwnd)
{
    std::vector<ScrollNote> notes;
    for (const LoggedMessage& entry : log.entries) {
        if (entry.hwnd == hwnd && (entry.message == WM_VSCROLL || entry.message == WM_HSCROLL))
            notes.push_back({entry.message, entry.wParam, static_cast<int16_t>(LOWORD(entry.lParam)),
                             static_cast<HWND>(HIWORD(entry.lParam))});
    }
    return notes;
}

TEST_F(ScrollBarTest, RangesClampPositionsAndEmptyRangesHideWindowBars)
{
    HWND hwnd = MakeTopLevel(0, 0, 200, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_VSCROLL);
    RECT before, after;
    GetClientRect(hwnd, &before);
    SetScrollRange(hwnd, SB_VERT, 10, 50, FALSE);
    EXPECT_EQ(SetScrollPos(hwnd, SB_VERT, 80, FALSE), 10);
    EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 50);
    int16_t low = 0, high = 0;
    GetScrollRange(hwnd, SB_VERT, &low, &high);
    EXPECT_EQ(low, 10);
    EXPECT_EQ(high, 50);
    SetScrollRange(hwnd, SB_VERT, 0, 0, TRUE);
    EXPECT_FALSE(GetWindowLong(hwnd, GWL_STYLE) & WS_VSCROLL);
    GetClientRect(hwnd, &after);
    EXPECT_GT(after.right, before.right);  // the bar's width went to the client area
    ShowScrollBar(hwnd, SB_HORZ, TRUE);
    EXPECT_TRUE(GetWindowLong(hwnd, GWL_STYLE) & WS_HSCROLL);
    EXPECT_EQ(GetScrollPos(0x7777, SB_VERT), 0);
    EXPECT_EQ(SetScrollPos(hwnd, 9, 1, FALSE), 0);
}

TEST_F(ScrollBarTest, TrackingAControlSendsLinePageAndThumbNotifications)
{
    HWND parent = MakeTopLevel(0, 0, 300, 300);
    HWND bar = CreateWindow("ScrollBar", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 100, 0, 17, 200,
                            parent, 5, kInstance, nullptr);
    ASSERT_NE(bar, 0);
    SetScrollRange(bar, SB_CTL, 0, 100, FALSE);
    SetScrollPos(bar, SB_CTL, 0, FALSE);
    WinplatTestRunUntilIdle();
    POINT origin{0, 0};
    ClientToScreen(bar, &origin);
    DWORD t = GetTickCount();

    // The down arrow: a line now, repeats while held (after a first pause).
    log.Clear();
    WinplatTestMouseMove(origin.x + 8, origin.y + 195, t);
    WinplatTestMouseButton(0, TRUE, t);
    int repeats = 0;
    WinplatTestSetIdleProc(nullptr);
    // Let the button go after 500 ms: the first repeat comes at 400 ms.
    static DWORD releaseAt;
    releaseAt = t + 500;
    WinplatTestSetIdleProc([]() -> BOOL {
        if (GetTickCount() < releaseAt)
            return FALSE;
        WinplatTestMouseButton(0, FALSE, 0);
        WinplatTestSetIdleProc(nullptr);
        return TRUE;
    });
    WinplatTestRunUntilIdle();
    for (const ScrollNote& note : ScrollNotes(log, parent)) {
        EXPECT_EQ(note.bar, bar);
        EXPECT_EQ(note.message, static_cast<UINT>(WM_VSCROLL));
        repeats += note.code == SB_LINEDOWN;
    }
    EXPECT_GE(repeats, 2);
    ASSERT_FALSE(ScrollNotes(log, parent).empty());
    EXPECT_EQ(ScrollNotes(log, parent).back().code, SB_ENDSCROLL);

    // The thumb follows the mouse with SB_THUMBTRACK and lands with SB_THUMBPOSITION.
    log.Clear();
    t = GetTickCount() + 1000;
    int thumbY = origin.y + 17 + 8;  // the thumb sits just below the up arrow at 0
    WinplatTestMouseMove(origin.x + 8, thumbY, t);
    WinplatTestMouseButton(0, TRUE, t);
    WinplatTestMouseMove(origin.x + 8, thumbY + 40, t + 10);
    WinplatTestMouseButton(0, FALSE, t + 30);
    WinplatTestRunUntilIdle();
    std::vector<ScrollNote> notes = ScrollNotes(log, parent);
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].code, SB_THUMBTRACK);
    // 40 of the 149 pixels the thumb can travel.
    EXPECT_EQ(notes[0].pos, (40 * 100 + 74) / 149);
    EXPECT_EQ(notes[1].code, SB_THUMBPOSITION);
    EXPECT_EQ(notes[1].pos, notes[0].pos);
    EXPECT_EQ(notes[2].code, SB_ENDSCROLL);
    // Tracking does not move the bar: the owner sets the position.
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);

    // A click in the shaft below the thumb pages down.
    log.Clear();
    t += 1000;
    WinplatTestMouseMove(origin.x + 8, origin.y + 150, t);
    WinplatTestMouseButton(0, TRUE, t);
    WinplatTestMouseButton(0, FALSE, t + 10);
    WinplatTestRunUntilIdle();
    notes = ScrollNotes(log, parent);
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.front().code, SB_PAGEDOWN);
}

TEST_F(ScrollBarTest, DraggingTheCaptionMovesTheWindow)
{
    HWND hwnd = MakeTopLevel(100, 100, 200, 150, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    WinplatTestRunUntilIdle();
    RECT rect;
    GetWindowRect(hwnd, &rect);
    DWORD t = GetTickCount() + 10;
    int x = (rect.left + rect.right) / 2;
    WinplatTestMouseMove(x, rect.top + 8, t);
    WinplatTestMouseButton(0, TRUE, t);
    WinplatTestMouseMove(x + 30, rect.top + 8 + 20, t + 10);
    WinplatTestMouseButton(0, FALSE, t + 20);
    WinplatTestRunUntilIdle();
    RECT moved;
    GetWindowRect(hwnd, &moved);
    EXPECT_EQ(moved.left, rect.left + 30);
    EXPECT_EQ(moved.top, rect.top + 20);
    EXPECT_EQ(moved.right - moved.left, 200);
    EXPECT_EQ(GetCapture(), 0);

    // The bottom-right corner sizes it.
    t += 100;
    WinplatTestMouseMove(moved.right - 2, moved.bottom - 2, t);
    WinplatTestMouseButton(0, TRUE, t);
    WinplatTestMouseMove(moved.right + 48, moved.bottom + 8, t + 10);
    WinplatTestMouseButton(0, FALSE, t + 20);
    WinplatTestRunUntilIdle();
    RECT sized;
    GetWindowRect(hwnd, &sized);
    EXPECT_EQ(sized.left, moved.left);
    EXPECT_EQ(sized.right - sized.left, 250);
    EXPECT_EQ(sized.bottom - sized.top, 160);
}

} // namespace
