// The document window: its children and their places, the swap of document
// states as windows are created, activated and closed, focus and the
// mouse-activation rule.
#include <cstring>

#include "tests/shell_document/shell_document_fixture.h"

#include "core/active_document.h"
#include "core/app_globals.h"
#include "document/document_windows.h"
#include "shell/document/document_window.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

std::string ClassOf(HWND hwnd)
{
    char name[64] = "";
    GetClassName(hwnd, name, sizeof name);
    return name;
}

TEST_F(ShellDocumentTest, CreationMakesTheChildrenAndRegistersTheDocument)
{
    HWND window = NewDocument();
    ASSERT_NE(window, 0);
    EXPECT_EQ(ClassOf(window), "DocClass");
    EXPECT_EQ(ClassOf(GetDlgItem(window, kViewId)), "ViewClass");
    HWND vertical = GetDlgItem(window, kVerticalScrollBarId);
    HWND horizontal = GetDlgItem(window, kHorizontalScrollBarId);
    EXPECT_EQ(ClassOf(vertical), "DocumentScrollBar");
    EXPECT_EQ(ClassOf(horizontal), "DocumentScrollBar");
    EXPECT_TRUE(GetWindowLong(vertical, GWL_STYLE) & SBS_VERT);
    EXPECT_FALSE(GetWindowLong(horizontal, GWL_STYLE) & SBS_VERT);

    // Registered, counted, active, with the bars' handles in its state.
    EXPECT_EQ(OpenDocumentCount(), 1);
    ASSERT_NE(GetDocumentWindowEntry(0), nullptr);
    EXPECT_EQ(GetDocumentWindowEntry(0)->window, window);
    EXPECT_NE(GetWindowLong(window, 0), 0);
    EXPECT_EQ(GetActiveDocWindow(), window);
    EXPECT_EQ(GetActiveView(), GetDlgItem(window, kViewId));
    EXPECT_EQ(TheDocumentState().verticalScrollBar, vertical);
    EXPECT_EQ(TheDocumentState().horizontalScrollBar, horizontal);
    EXPECT_EQ(GetDocumentStatePtr(window, 1)->verticalScrollBar, vertical);
    EXPECT_EQ(GetFocus(), GetDlgItem(window, kViewId));
    // The first document comes maximised.
    EXPECT_TRUE(IsZoomed(window));
}

struct LayoutCase {
    uint8_t rulers;
    uint8_t infoBar;
    int16_t width, height;
    RECT view, vertical, horizontal;
};

TEST_F(ShellDocumentTest, LayoutPlacesTheChildrenAfterTheSwitches)
{
    const int v = GetSystemMetrics(SM_CXVSCROLL);
    const int s = GetSystemMetrics(SM_CYHSCROLL);
    auto R = [](int l, int t, int r, int b) {
        return RECT{static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
                    static_cast<int16_t>(b)};
    };
    const int x = 400 - v + 1;
    const int y = 300 - s + 1;
    const LayoutCase cases[] = {
        // Both hidden: the view starts at (0, 0), the bar after the layer box.
        {0, 0, 400, 300, R(0, 0, x, y), R(x, -1, x + v, 300 - s + 2), R(120, y, x + 1, y + s)},
        // Rulers move the view in by 16 on both sides.
        {1, 0, 400, 300, R(16, 16, x, y), R(x, -1, x + v, 300 - s + 2), R(120, y, x + 1, y + s)},
        // The information bar pushes the horizontal bar 155 further.
        {0, 1, 400, 300, R(0, 0, x, y), R(x, -1, x + v, 300 - s + 2), R(275, y, x + 1, y + s)},
        // Too narrow for layer box and information bar: both end at the right
        // edge and the horizontal bar is one pixel wide.
        {0, 1, 200, 300, R(0, 0, 200 - v + 1, y), R(200 - v + 1, -1, 201, 300 - s + 2),
         R(200 - v + 1, y, 200 - v + 2, y + s)},
    };
    HWND window = NewDocument();
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "rulers " << int(c.rulers) << " info " << int(c.infoBar)
                                        << " width " << c.width);
        DocumentState* state = GetDocumentStatePtr(window, 1);
        state->rulersShown = c.rulers;
        state->displayFlag238 = c.infoBar;
        LayoutDocumentWindow(window, c.width, c.height);
        RECT view = ChildRect(window, kViewId);
        RECT vertical = ChildRect(window, kVerticalScrollBarId);
        RECT horizontal = ChildRect(window, kHorizontalScrollBarId);
        EXPECT_EQ(std::memcmp(&view, &c.view, sizeof view), 0)
            << view.left << "," << view.top << "," << view.right << "," << view.bottom;
        EXPECT_EQ(std::memcmp(&vertical, &c.vertical, sizeof vertical), 0)
            << vertical.left << "," << vertical.top << "," << vertical.right << "," << vertical.bottom;
        EXPECT_EQ(std::memcmp(&horizontal, &c.horizontal, sizeof horizontal), 0)
            << horizontal.left << "," << horizontal.top << "," << horizontal.right << ","
            << horizontal.bottom;
    }
}

TEST_F(ShellDocumentTest, ResizingTheWindowLaysOutTheView)
{
    HWND window = NewDocument();
    SetClientSize(window, 300, 200);
    POINT size = ViewSize(window);
    EXPECT_EQ(size.x, 300 - GetSystemMetrics(SM_CXVSCROLL) + 1);
    EXPECT_EQ(size.y, 200 - GetSystemMetrics(SM_CYHSCROLL) + 1);
}

// Each document keeps its own state: creating, activating and closing
// windows swaps the copies without mixing them.
TEST_F(ShellDocumentTest, ActivationSwapsTheDocumentStates)
{
    HWND first = NewDocument();
    TheDocumentState().toolNumber = 11;
    HWND second = NewDocument();
    // Creating the second did not write its new state into the first's copy.
    EXPECT_EQ(GetDocumentStatePtr(first, 0)->toolNumber, 11);
    EXPECT_EQ(GetActiveDocWindow(), second);
    EXPECT_EQ(OpenDocumentCount(), 2);
    TheDocumentState().toolNumber = 22;

    SendMessage(client, WM_MDIACTIVATE, first, 0);
    EXPECT_EQ(GetActiveDocWindow(), first);
    EXPECT_EQ(TheDocumentState().toolNumber, 11);
    EXPECT_EQ(GetDocumentStatePtr(second, 0)->toolNumber, 22);
    EXPECT_EQ(GetActiveView(), GetDlgItem(first, kViewId));

    TheDocumentState().toolNumber = 12;
    SendMessage(client, WM_MDIACTIVATE, second, 0);
    EXPECT_EQ(TheDocumentState().toolNumber, 22);
    EXPECT_EQ(GetDocumentStatePtr(first, 0)->toolNumber, 12);

    // Closing the active window leaves its copy as it was and brings the
    // other document's state back.
    TheDocumentState().toolNumber = 23;
    SendMessage(second, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(second));
    EXPECT_EQ(GetActiveDocWindow(), first);
    EXPECT_EQ(TheDocumentState().toolNumber, 12);
    EXPECT_EQ(DocumentClosingFlag(), 0);
}

TEST_F(ShellDocumentTest, DeactivationWithoutAnotherDocumentClearsTheActiveWindow)
{
    HWND window = NewDocument();
    SendMessage(window, WM_MDIACTIVATE, FALSE, MAKELPARAM(0, window));
    EXPECT_EQ(GetActiveDocWindow(), 0);
    EXPECT_EQ(GetActiveView(), 0);
}

// An icon keeps the focus itself; a window that is not iconic hands it to its
// view.
TEST_F(ShellDocumentTest, FocusGoesToTheViewUnlessTheWindowIsAnIcon)
{
    HWND window = NewDocument();
    HWND view = GetDlgItem(window, kViewId);
    SendMessage(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(IsIconic(window));
    SetFocus(window);
    EXPECT_EQ(GetFocus(), window);
    // Return on the icon restores the active document window.
    SendMessage(window, WM_CHAR, 13, 0);
    EXPECT_FALSE(IsIconic(window));
    SetFocus(frame);
    SetFocus(window);
    EXPECT_EQ(GetFocus(), view);
}

TEST_F(ShellDocumentTest, MouseActivationSwallowsTheClickThatActivates)
{
    HWND first = NewDocument();
    HWND second = NewDocument();
    const LPARAM clientClick = MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN);
    // Another top-level window is being activated: activate and eat.
    EXPECT_EQ(SendMessage(first, WM_MOUSEACTIVATE, 0, clientClick), MA_ACTIVATEANDEAT);
    // Activating the second made the first, which it replaced, the window
    // last met: a click there passes, a click into the second's client area
    // only activates.
    EXPECT_EQ(SendMessage(first, WM_MOUSEACTIVATE, frame, clientClick), MA_ACTIVATE);
    EXPECT_EQ(SendMessage(second, WM_MOUSEACTIVATE, frame, clientClick), MA_ACTIVATEANDEAT);
    EXPECT_EQ(SendMessage(second, WM_MOUSEACTIVATE, frame, MAKELPARAM(HTCAPTION, WM_LBUTTONDOWN)),
              MA_ACTIVATE);
    // Once the pointer met it (WM_SETCURSOR), the second passes clicks on.
    SendMessage(second, WM_SETCURSOR, second, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(SendMessage(second, WM_MOUSEACTIVATE, frame, clientClick), MA_ACTIVATE);
}

TEST_F(ShellDocumentTest, NextDocumentWindowSkipsOwnedWindows)
{
    HWND first = NewDocument();
    HWND second = NewDocument();
    // The second is on top; the first follows it.
    EXPECT_EQ(NextDocumentWindow(second), first);
    EXPECT_EQ(NextDocumentWindow(0), 0);
}

TEST_F(ShellDocumentTest, StatePointerOfWindowsWithoutCopyIsTheActiveRecord)
{
    HWND window = NewDocument();
    EXPECT_EQ(GetDocumentStatePtr(0, 0), &TheDocumentState());
    EXPECT_EQ(GetDocumentStatePtr(window, 0), &TheDocumentState());
    EXPECT_NE(GetDocumentStatePtr(window, 1), &TheDocumentState());
    EXPECT_EQ(GetDocumentStatePtr(frame, 1), &TheDocumentState());
}

} // namespace
