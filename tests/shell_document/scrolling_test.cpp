// Document scroll bars and scrolling: ranges, positions and steps from the
// document extent and the view, scroll-bar actions, the pixels and areas a
// scroll leaves, auto-scrolling and the hand.
#include "tests/shell_document/shell_document_fixture.h"

#include "print/page_grid.h"
#include "render/draw_port.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "shell/document/document_scroll_bar.h"
#include "shell/document/document_scrolling.h"
#include "shell/document/document_window.h"
#include "win/gdi.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

struct BarState {
    int16_t minimum, maximum, position, line, page;
};

BarState Read(HWND bar)
{
    BarState state{};
    GetScrollRange(bar, SB_CTL, &state.minimum, &state.maximum);
    state.position = static_cast<int16_t>(GetScrollPos(bar, SB_CTL));
    state.line = GetLineStep(bar);
    state.page = GetPageStep(bar);
    return state;
}

LongPt Origin()
{
    LongPt origin{0, 0};
    LivePortProcs()->getOrigin(&origin);
    return origin;
}

void SetScale(Fixed scale)
{
    LivePortProcs()->setScale(scale, scale);
}

// A document of 2 x 2 letter pages (1080 x 1440 points) in a window whose
// view is 400 x 300 pixels.
class ScrollingTest : public ShellDocumentTest {
protected:
    void SetUp() override
    {
        ShellDocumentTest::SetUp();
        window = NewDocument(2, 2);
        SetClientSize(window, 400 + GetSystemMetrics(SM_CXVSCROLL) - 1, 300 + GetSystemMetrics(SM_CYHSCROLL) - 1);
        horizontal = GetDlgItem(window, kHorizontalScrollBarId);
        vertical = GetDlgItem(window, kVerticalScrollBarId);
        view = GetDlgItem(window, kViewId);
        WinplatTestRunUntilIdle();
    }

    void Scroll(HWND bar, int16_t code, int16_t thumb = 0)
    {
        SendMessage(window, bar == vertical ? WM_VSCROLL : WM_HSCROLL, code, MAKELPARAM(thumb, bar));
    }

    HWND window = 0, horizontal = 0, vertical = 0, view = 0;
};

TEST_F(ScrollingTest, RangesAndStepsFollowTheExtentAndTheView)
{
    ASSERT_EQ(ViewSize(window).x, 400);
    ASSERT_EQ(ViewSize(window).y, 300);
    // 1080 + 160 - 400 across, 1440 + 135 - 300 down; a sixth of the view and
    // the view less 10 pixels.
    BarState h = Read(horizontal);
    BarState v = Read(vertical);
    EXPECT_EQ(h.minimum, 0);
    EXPECT_EQ(h.maximum, 840);
    EXPECT_EQ(h.position, 0);
    EXPECT_EQ(h.line, 67);
    EXPECT_EQ(h.page, 390);
    EXPECT_EQ(v.maximum, 1275);
    EXPECT_EQ(v.line, 50);
    EXPECT_EQ(v.page, 290);

    // At 200 % the view shows half as many points and the margins are half as
    // long in points: 1080 + 80 - 200; 1440 + 67.5 - 150 rounds away from 0.
    SetScale(2 << 16);
    UpdateDocumentScrollBars(window);
    h = Read(horizontal);
    v = Read(vertical);
    EXPECT_EQ(h.maximum, 960);
    EXPECT_EQ(v.maximum, 1358);
    EXPECT_EQ(h.line, 33);
    EXPECT_EQ(v.page, 145);
}

TEST_F(ScrollingTest, ZoomingOutNeverForcesTheViewBack)
{
    Scroll(horizontal, SB_BOTTOM);
    ASSERT_EQ(Read(horizontal).position, 840);
    // At 50 % the computed maximum would be 1080 + 320 - 800 = 600.
    SetScale(1 << 15);
    UpdateDocumentScrollBars(window);
    EXPECT_EQ(Read(horizontal).maximum, 840);
    EXPECT_EQ(Read(horizontal).position, 840);
    EXPECT_EQ(Origin().h, 840 << 16);
}

struct ActionCase {
    bool vertical;
    int16_t code;
    int16_t thumb;
    int16_t position; // after the action
};

TEST_F(ScrollingTest, ScrollBarActionsMoveTheOrigin)
{
    const ActionCase actions[] = {
        {true, SB_LINEDOWN, 0, 50},      {true, SB_PAGEDOWN, 0, 340},
        {true, SB_THUMBTRACK, 700, 340}, {true, SB_THUMBPOSITION, 700, 700},
        {true, SB_ENDSCROLL, 0, 700},    {true, SB_BOTTOM, 0, 1275},
        {true, SB_LINEDOWN, 0, 1275},    {true, SB_PAGEUP, 0, 985},
        {true, SB_TOP, 0, 0},            {true, SB_LINEUP, 0, 0},
        {false, SB_PAGEDOWN, 0, 390},    {false, SB_PAGEDOWN, 0, 780},
        {false, SB_PAGEDOWN, 0, 840},    {false, SB_LINEUP, 0, 773},
    };
    for (const ActionCase& a : actions) {
        SCOPED_TRACE(testing::Message() << (a.vertical ? "vertical" : "horizontal") << " code " << a.code);
        HWND bar = a.vertical ? vertical : horizontal;
        Scroll(bar, a.code, a.thumb);
        EXPECT_EQ(Read(bar).position, a.position);
        LongPt origin = Origin();
        EXPECT_EQ(a.vertical ? origin.v : origin.h, a.position << 16);
    }
    EXPECT_EQ(Origin().v, 0);
}

TEST_F(ScrollingTest, ScrollingMovesThePixelsAndInvalidatesTheUncoveredStrip)
{
    // A black mark at (10, 100) of the view.
    HDC dc = GetDC(view);
    RECT mark{10, 100, 20, 110};
    FillRect(dc, &mark, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(view, dc);
    ValidateRect(view, nullptr);

    LongPt target{30 << 16, 0};
    EXPECT_EQ(ScrollViewTo(window, &target, 0), 1);
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(view, &update, FALSE));
    EXPECT_EQ(update.left, 0);
    EXPECT_EQ(update.top, 270);
    EXPECT_EQ(update.right, 400);
    EXPECT_EQ(update.bottom, 300);
    POINT at{12, 72};
    ClientToScreen(view, &at);
    EXPECT_EQ(WinplatTestScreenPixel(at.x, at.y), RGB(0, 0, 0));

    ValidateRect(view, nullptr);
    target = LongPt{30 << 16, -(20 << 16)};
    ScrollViewTo(window, &target, 0);
    EXPECT_TRUE(GetUpdateRect(view, &update, FALSE));
    EXPECT_EQ(update.left, 0);
    EXPECT_EQ(update.right, 20);
    EXPECT_EQ(update.bottom, 300);

    // The same origin again moves nothing.
    EXPECT_EQ(ScrollViewTo(window, &target, 0), 0);
}

TEST_F(ScrollingTest, TheOriginStaysOnWholePixels)
{
    SetScale(3 << 16);
    // 10.2 points are 30.6 pixels: the view moves 31 pixels, 31 / 3 points.
    LongPt target{0, static_cast<Fixed>(10.2 * 65536)};
    ASSERT_EQ(ScrollViewTo(window, &target, 1), 1);
    EXPECT_EQ(target.h, WindowLengthToDocH(31));
    EXPECT_EQ(Origin().h, target.h);
    EXPECT_EQ(DocToWindowH(Origin().h), 0);
}

TEST_F(ScrollingTest, AutoScrollStepsOrJumpsTowardsThePoint)
{
    // Inside the area nothing moves.
    AutoScrollView(POINT{200, 150}, 1);
    EXPECT_EQ(Origin().h, 0);
    // Left of the area at the range's start: clamped, nothing moves.
    AutoScrollView(POINT{-20, 150}, 0);
    EXPECT_EQ(Origin().h, 0);
    // Right of it by a line step.
    AutoScrollView(POINT{420, 150}, 0);
    EXPECT_EQ(Origin().h, 67 << 16);
    EXPECT_EQ(Read(horizontal).position, 67);
    // With jump the point ends a sixth of the width (66 pixels) inside the
    // edge: 30 + 66 points further.
    AutoScrollView(POINT{430, 150}, 1);
    EXPECT_EQ(Origin().h, (67 + 96) << 16);
    // Below: the vertical jump adds the same width-based sixth.
    AutoScrollView(POINT{200, 310}, 1);
    EXPECT_EQ(Origin().v, (10 + 66) << 16);
    EXPECT_EQ(Read(vertical).position, 76);
}

int gHandStep = 0;
POINT gHandStart{0, 0};

BOOL MoveTheHand()
{
    switch (gHandStep++) {
    case 0: WinplatTestMouseMove(gHandStart.x - 50, gHandStart.y - 30, 0); return TRUE;
    case 1: WinplatTestMouseMove(gHandStart.x + 150, gHandStart.y - 30, 0); return TRUE;
    case 2: WinplatTestMouseButton(0, FALSE, 0); return TRUE;
    default: return FALSE;
    }
}

TEST_F(ScrollingTest, TheDrawingFollowsTheHandWithinTheRanges)
{
    gHandStart = POINT{200, 150};
    ClientToScreen(view, &gHandStart);
    WinplatTestMouseMove(gHandStart.x, gHandStart.y, 0);
    WinplatTestMouseButton(0, TRUE, 0);
    gHandStep = 0;
    WinplatTestSetIdleProc(MoveTheHand);
    HandScroll();
    WinplatTestSetIdleProc(nullptr);
    // 50 and 30 points, then 200 back to the right: clamped at the range's
    // start.
    EXPECT_EQ(Origin().v, 30 << 16);
    EXPECT_EQ(Origin().h, 0);
    EXPECT_EQ(Read(horizontal).position, 0);
    EXPECT_EQ(Read(vertical).position, 30);
}

// A drawing smaller than the view: the bars stay, empty, framed, with grey
// arrows, and take no clicks.
TEST_F(ScrollingTest, AnEmptyRangeShowsAnEmptyBarThatIgnoresClicks)
{
    TheDocumentState().pageLayoutFlags |= kPageCountsFromSize;
    LongRect small{0, 0, 50 << 16, 50 << 16};
    SetDocumentSize(&small);
    EXPECT_EQ(Read(horizontal).maximum, 0);
    EXPECT_EQ(Read(vertical).maximum, 0);
    WinplatTestRunUntilIdle();

    RECT bar;
    GetWindowRect(vertical, &bar);
    EXPECT_TRUE(IsWindowVisible(vertical));
    EXPECT_EQ(WinplatTestScreenPixel(bar.left, bar.top + 5), RGB(0, 0, 0));
    // The top arrow is the system's greyed arrow: a dark grey triangle on the
    // button face.
    RECT client;
    GetClientRect(vertical, &client);
    POINT centre{static_cast<int16_t>(client.right / 2), static_cast<int16_t>(client.right / 2)};
    ClientToScreen(vertical, &centre);
    EXPECT_EQ(WinplatTestScreenPixel(centre.x, centre.y), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(WinplatTestScreenPixel(bar.left + 3, bar.top + 3), GetSysColor(COLOR_BTNFACE));
    // Between the arrows the shaft has the 3-D background.
    POINT shaft{static_cast<int16_t>(client.right / 2), static_cast<int16_t>(client.bottom / 2)};
    ClientToScreen(vertical, &shaft);
    EXPECT_EQ(WinplatTestScreenPixel(shaft.x, shaft.y), GetSysColor(COLOR_SCROLLBAR));

    SendMessage(vertical, WM_LBUTTONDOWN, 0, MAKELPARAM(5, client.bottom - 5));
    EXPECT_EQ(Origin().v, 0);
}

TEST_F(ScrollingTest, ScrollBarsGetTheSharedBrushAndColours)
{
    HDC dc = GetDC(vertical);
    LRESULT brush = SendMessage(window, WM_CTLCOLOR, dc, MAKELPARAM(vertical, CTLCOLOR_SCROLLBAR));
    EXPECT_EQ(static_cast<HBRUSH>(brush), background);
    EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_CAPTIONTEXT));
    EXPECT_EQ(GetTextColor(dc), GetSysColor(COLOR_WINDOWFRAME));
    ReleaseDC(vertical, dc);
}

TEST_F(ScrollingTest, TheBarsGiveTheFocusToTheView)
{
    SetFocus(vertical);
    EXPECT_EQ(GetFocus(), view);
    EXPECT_EQ(GetLineStep(0), 0);
    SetLineStep(0, 5);
    EXPECT_EQ(GetPageStep(view), 0);
}

} // namespace
