// Hiding the pointer while typing: only with the focus in the active view,
// once however often it is asked, and shown again at the next mouse move.
#include <gtest/gtest.h>

#include "core/cursors.h"
#include "shell/document/document_window.h"
#include "tests/shell_document/shell_document_fixture.h"
#include "win/user.h"

namespace {

// The platform's show count, read without changing it.
int ShowCount()
{
    ShowCursor(TRUE);
    return ShowCursor(FALSE);
}

TEST_F(ShellDocumentTest, ObscureCursorHidesThePointerOnceUntilTheMouseMoves)
{
    RevealObscuredCursor(WM_MOUSEMOVE);
    int shown = ShowCount();

    // No document: the keyboard cannot be in a view.
    ObscureCursor();
    EXPECT_FALSE(CursorObscured());
    EXPECT_EQ(ShowCount(), shown);

    NewDocument();
    HWND view = GetActiveView();
    ASSERT_NE(view, 0);
    SetFocus(0);
    ASSERT_NE(GetFocus(), view);
    ObscureCursor();
    EXPECT_FALSE(CursorObscured()) << "the focus is elsewhere";

    SetFocus(view);
    ASSERT_EQ(GetFocus(), view);
    ObscureCursor();
    ObscureCursor();
    EXPECT_TRUE(CursorObscured());
    EXPECT_EQ(ShowCount(), shown - 1) << "hidden once, not twice";

    RevealObscuredCursor(WM_KEYDOWN);
    EXPECT_TRUE(CursorObscured()) << "typing keeps it hidden";
    RevealObscuredCursor(WM_MOUSEMOVE);
    EXPECT_FALSE(CursorObscured());
    EXPECT_EQ(ShowCount(), shown);

    ObscureCursor();
    RevealObscuredCursor(WM_NCMOUSEMOVE);
    EXPECT_FALSE(CursorObscured()) << "a move over the frame shows it too";
    EXPECT_EQ(ShowCount(), shown);
}

} // namespace
