// The Effects menu's rotate and flip commands on the selection.
#include <gtest/gtest.h>

#include "document/selection.h"
#include "shell/frame/effects_menu.h"
#include "tests/effects/effects_fixture.h"
#include "win/testing/dialog.h"
#include "win/user.h"

namespace {

using EffectsMenu = EffectsDocument;

TEST_F(EffectsMenu, RotateRightNinetyTurnsExactlyAndFortyFiveThroughTheSource)
{
    int16_t rect = Make(kKindRectangle, 20, 30, 80, 50);
    AddToSelection(rect);
    EventRecord state = {};
    DoRotateCommand(1, -1, &state); // Rotate Right > 90
    EXPECT_EQ(GetObjectRecord(rect)->kind, kKindRectangle);
    EXPECT_TRUE(Bounds(rect) == LRect(40, 10, 60, 70));
    EXPECT_EQ(GetObjectRecord(rect)->linked, 0);
    DoRotateCommand(3, -1, &state); // Rotate Right > 45
    EXPECT_EQ(GetObjectRecord(rect)->kind, kKindPolygon);
    EXPECT_EQ(GetObjectRecord(rect)->rotation, -45);
    EXPECT_NE(GetObjectRecord(rect)->linked, 0);
    DeselectAll();
}

TEST_F(EffectsMenu, PicturesStopTheRotationWithNothingChanged)
{
    int16_t rect = Make(kKindRectangle, 20, 30, 80, 50);
    int16_t picture = Make(kKindMetafile, 90, 30, 100, 50);
    AddToSelection(rect);
    AddToSelection(picture);
    // Each refusal shows the "Meta Objects" warning.
    WinplatTestPressInNextDialog(IDOK);
    EXPECT_EQ(CheckCanRotate(kSelectionObject), 1);
    EXPECT_EQ(CheckCanRotate(-1), 1);
    EventRecord state = {};
    WinplatTestPressInNextDialog(IDOK);
    DoRotateCommand(1, 1, &state);
    EXPECT_EQ(WinplatTestPendingDialogPresses(), 0);
    EXPECT_TRUE(Bounds(rect) == LRect(20, 30, 80, 50));
    DeselectAll();
}

} // namespace

#include <cstdlib>
#include <functional>
#include <string>

#include "win/testing/display.h"
#include "shell/app/interface_drawing.h"
#include "shell/dialogs/fancy_dialog.h"
#include "win/user_dialog.h"

namespace {

// The idle hook answers the rotation dialog once it is up: it notes the
// label, types the text and presses the button.
struct DialogAnswer {
    std::string typed;
    int button = IDOK;
    std::string label;
    bool answered = false;
};
DialogAnswer g_answer;

BOOL AnswerRotationDialog()
{
    HWND dialog = GetActiveWindow();
    if (g_answer.answered || !dialog || !GetDlgItem(dialog, 101))
        return FALSE;
    g_answer.answered = true;
    char label[64] = {};
    GetDlgItemText(dialog, 100, label, sizeof label);
    g_answer.label = label;
    if (std::getenv("MARDEL_KEEP_PICTURES")) {
        WinplatTestRunUntilIdle();
        WinplatTestSaveScreen("rotation_dialog.png");
    }
    SetDlgItemText(dialog, 101, g_answer.typed.c_str());
    PostMessage(dialog, WM_COMMAND, static_cast<WPARAM>(g_answer.button), 0);
    return TRUE;
}

TEST_F(EffectsMenu, OtherAsksForTheAngleAndRotateRightTurnsTheOtherWay)
{
    ASSERT_TRUE(RegisterFancyDialogClass(ProgramResourceInstance()));
    WinplatTestSetIdleProc(AnswerRotationDialog);
    struct Case {
        int16_t direction;
        const char* typed;
        int button;
        const char* label;
        int16_t rotation;
    } cases[] = {
        {1, "35", IDOK, "Rotate Left:", 35},
        {-1, "20", IDOK, "Rotate Right:", -20},
        {1, "50", IDCANCEL, "Rotate Left:", 0},
    };
    for (const Case& c : cases) {
        int16_t rect = Make(kKindRectangle, 20, 30, 80, 50);
        AddToSelection(rect);
        g_answer = DialogAnswer{c.typed, c.button, {}, false};
        EventRecord state = {};
        DoRotateCommand(7, c.direction, &state); // Other...
        EXPECT_TRUE(g_answer.answered) << c.typed;
        EXPECT_EQ(g_answer.label, c.label);
        EXPECT_EQ(GetObjectRecord(rect)->rotation, c.rotation) << c.typed;
        DeselectAll();
    }
    g_answer = DialogAnswer{"-45", IDOK, {}, false};
    EXPECT_EQ(AskRotationAngleFixed(1), -45 * 65536);
    WinplatTestSetIdleProc(nullptr);
}

} // namespace
