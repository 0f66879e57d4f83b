#include <cstring>

#include "tests/user/user_fixture.h"
#include "win/testing/dialog.h"
#include "win/user.h"

namespace {

class MessageBoxTest : public UserTest {};

TEST_F(MessageBoxTest, EachTypeAnswersThePressedButton)
{
    HWND owner = MakeTopLevel(0, 0, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    struct Case {
        UINT type;
        int press;
        int expected;
    } cases[] = {
        {MB_OK, IDOK, IDOK},
        {MB_OK, IDCANCEL, IDOK},  // Esc on a lone OK button
        {MB_OKCANCEL, IDCANCEL, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDNO, IDNO},
        {MB_YESNOCANCEL | MB_ICONEXCLAMATION, IDYES, IDYES},
        {MB_RETRYCANCEL | MB_ICONHAND, IDRETRY, IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_SYSTEMMODAL, IDIGNORE, IDIGNORE},
    };
    for (const Case& c : cases) {
        WinplatTestPressInNextDialog(c.press);
        EXPECT_EQ(MessageBox(owner, "Save changes?", "Mardel", c.type), c.expected) << c.type;
        EXPECT_EQ(WinplatTestPendingDialogPresses(), 0);
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
    char text[64], caption[64];
    UINT type = 0;
    ASSERT_TRUE(WinplatTestLastMessageBox(text, sizeof(text), caption, sizeof(caption), &type));
    EXPECT_STREQ(text, "Save changes?");
    EXPECT_STREQ(caption, "Mardel");
    EXPECT_EQ(type, static_cast<UINT>(MB_ABORTRETRYIGNORE | MB_SYSTEMMODAL));
    EXPECT_EQ(MessageBox(owner, "x", "y", 0x0F), 0);  // no such type
}

// The default button is the one Enter presses; a button beyond the type's
// count falls back to the first.
TEST_F(MessageBoxTest, EnterPressesTheDefaultButton)
{
    struct Case {
        UINT type;
        int expected;
    } cases[] = {
        {MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON3, IDOK},
    };
    static int stage;
    for (const Case& c : cases) {
        stage = 0;
        WinplatTestSetIdleProc([]() -> BOOL {
            if (stage >= 2)
                return FALSE;
            WinplatTestKey(VK_RETURN, stage == 0, 0);
            stage++;
            return TRUE;
        });
        EXPECT_EQ(MessageBox(0, "Question", nullptr, c.type), c.expected) << c.type;
    }
    WinplatTestSetIdleProc(nullptr);
    char caption[16];
    WinplatTestLastMessageBox(nullptr, 0, caption, sizeof(caption), nullptr);
    EXPECT_STREQ(caption, "Error");  // no caption given
}

// Headless, only the test's hooks can answer a box. One left waiting with
// nothing more from them stops the program, naming it, even while a timer
// keeps the queue busy; an answer that does not end the box does the same.
TEST_F(MessageBoxTest, ABoxNobodyAnswersStopsTheProgramInsteadOfWaiting)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    HWND owner = MakeTopLevel(0, 0, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_NE(SetTimer(owner, 1, 10, nullptr), 0u);
    EXPECT_DEATH(MessageBox(owner, "Nobody answers", "Mardel", MB_OKCANCEL),
                 "the message box \"Mardel\": \"Nobody answers\" waits for an answer that cannot come");
    EXPECT_DEATH(
        {
            WinplatTestPressInNextDialog(IDNO);
            MessageBox(owner, "No such button", "Mardel", MB_OKCANCEL);
        },
        "\"No such button\" waits for an answer that cannot come");
    KillTimer(owner, 1);
}

}  // namespace
