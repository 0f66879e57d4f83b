// Edit > Again and the Undo item's text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/app_globals.h"
#include "document/undo_record.h"
#include "shell/frame/again_command.h"
#include "shell/frame/frame_window.h"
#include "shell/frame/menu_dispatch.h"
#include "shell/frame/menu_numbers.h"
#include "tests/shell_frame/frame_fixture.h"
#include "win/user.h"

namespace {

constexpr int32_t kVarUndoKind = 74;
constexpr int32_t kVarGridStep = 140;
constexpr int32_t kVarLayoutSpacing = 143;
constexpr UINT kUndo = 769;
constexpr UINT kAgain = 770;
constexpr uint16_t kSnapToGrid = 4623;

class AgainCommandTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        MakeFrame();
        OpenDocuments(1);
        ForgetLastCommand();
        long double spacing = 18;
        AccessAppGlobal(kVarLayoutSpacing, &spacing, kAppGlobalSet);
        SetGridStep(0);
    }
    void TearDown() override
    {
        ForgetLastCommand();
        SetUndoItemText(nullptr);
        SetAppGlobalShort(kVarUndoKind, kUndoNone);
        FrameTest::TearDown();
    }
    static void SetGridStep(long double step) { AccessAppGlobal(kVarGridStep, &step, kAppGlobalSet); }
    static long double GridStep()
    {
        long double step = 0;
        AccessAppGlobal(kVarGridStep, &step, kAppGlobalGet);
        return step;
    }
};

TEST(CleanMenuText, DropsMnemonicsAndTheAcceleratorText)
{
    struct Case {
        const char* text;
        const char* clean;
    };
    const Case cases[] = {
        {"Bring To &Front\tCtrl+F", "Bring To Front"},
        {"Snap &To Grid\tCtrl+Shift+F9", "Snap To Grid"},
        {"Copy && &Paste", "Copy & Paste"},
        {"&&&Both", "&Both"},
        {"\tCtrl+Z", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        char text[64];
        strcpy(text, c.text);
        CleanMenuText(text);
        EXPECT_STREQ(text, c.clean) << c.text;
    }
}

TEST_F(AgainCommandTest, AgainNamesAndRepeatsTheLastCommand)
{
    Update(kMenuEdit);
    EXPECT_EQ(ItemText(kMenuEdit, kAgain), "A&gain\tAlt+Enter");
    EXPECT_FALSE(Enabled(kMenuEdit, kAgain));

    DoMenuCommand(kSnapToGrid, MenuEventState());
    EXPECT_EQ(GridStep(), 18);
    Update(kMenuEdit);
    EXPECT_EQ(ItemText(kMenuEdit, kAgain), "Snap To Grid A&gain\tAlt+Enter");
    EXPECT_TRUE(Enabled(kMenuEdit, kAgain));

    // Undo is not remembered: Again still repeats the command before it.
    DoMenuCommand(kUndo, MenuEventState());
    DoMenuCommand(kAgain, MenuEventState());
    EXPECT_EQ(GridStep(), 0) << "Again ran Snap To Grid a second time";
    Update(kMenuEdit);
    EXPECT_EQ(ItemText(kMenuEdit, kAgain), "Snap To Grid A&gain\tAlt+Enter");
}

TEST_F(AgainCommandTest, SendToLayerLeavesNothingToRepeat)
{
    DoMenuCommand(kSnapToGrid, MenuEventState());
    DoMenuCommand(MenuCommandId(kMenuSendToLayer, 1), MenuEventState());
    Update(kMenuEdit);
    EXPECT_EQ(ItemText(kMenuEdit, kAgain), "A&gain\tAlt+Enter");
    EXPECT_FALSE(Enabled(kMenuEdit, kAgain));
    long double before = GridStep();
    DoAgainCommand();
    EXPECT_EQ(GridStep(), before);
}

TEST_F(AgainCommandTest, AgainIsEnabledOnlyWhileTheCommandWouldBe)
{
    // Bring To Front with nothing selected: remembered, but its item is
    // disabled now, and so is Again.
    DoMenuCommand(3585, MenuEventState());
    Update(kMenuEdit);
    EXPECT_EQ(ItemText(kMenuEdit, kAgain), "Bring To Front A&gain\tAlt+Enter");
    EXPECT_FALSE(Enabled(kMenuEdit, kAgain));
}

TEST_F(AgainCommandTest, UndoItemNamesTheKindOrTheCustomText)
{
    struct Case {
        int16_t kind;
        const char* custom;
        const char* text;
        bool enabled;
    };
    const Case cases[] = {
        {kUndoNone, nullptr, "&Undo \tCtrl+Z", false},
        {kUndoGroup, nullptr, "&Undo Group\tCtrl+Z", true},
        {kUndoDuplicate, nullptr, "&Undo Painting\tCtrl+Z", true},
        {kUndoReordered, nullptr, "&Undo Reordering\tCtrl+Z", true},
        {kUndoReplace, nullptr, "&Undo \tCtrl+Z", true},  // a kind without a word
        {kUndoTool, "Blur", "&Undo Blur\tCtrl+Z", true},
        // A custom text does not bring back a step that is gone.
        {kUndoNone, "Blur", "&Undo \tCtrl+Z", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        SetUndoItemText(c.custom);
        SetAppGlobalShort(kVarUndoKind, c.kind);
        Update(kMenuEdit);
        EXPECT_EQ(ItemText(kMenuEdit, kUndo), c.text);
        EXPECT_EQ(Enabled(kMenuEdit, kUndo), c.enabled);
    }
}

TEST(UndoItemText, IsCutToTheItemsFortyNineCharacters)
{
    SetUndoItemText("a text much longer than the forty-nine characters of the menu item");
    EXPECT_EQ(std::strlen(GetUndoItemText()), 49u);
    EXPECT_EQ(std::string(GetUndoItemText()).rfind("&Undo a text", 0), 0u);
    SetUndoItemText(nullptr);
    EXPECT_STREQ(GetUndoItemText(), "");
}

} // namespace
