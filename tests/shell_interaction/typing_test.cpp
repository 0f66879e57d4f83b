// Keys typed into a document view: a character typed over a selected shape
// starts a new text that takes it, and later keys go into the text being
// edited.
#include "tests/shell_interaction/interaction_fixture.h"

#include <string>

#include "core/app_globals.h"
#include "core/memory.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "text/text_edit.h"
#include "text/text_layout.h"
#include "text/text_record.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

class Typing : public InteractionTest {
protected:
    void Type(const char* text)
    {
        for (const char* c = text; *c != 0; ++c)
            PostMessage(view, WM_CHAR, static_cast<WPARAM>(*c), 0);
        WinplatTestRunUntilIdle();
    }
    static std::string EditedText()
    {
        TextEditRecord* r = TERecordPtr(TEGlobalRecord());
        if (r == nullptr || r->text == 0)
            return "";
        return std::string(static_cast<const char*>(HLock(r->text)), static_cast<size_t>(r->textLength));
    }
};

TEST_F(Typing, ACharacterOverASelectedShapeStartsATextThatTakesTheKeys)
{
    int16_t shape = MakeRect(20, 20, 140, 80);
    Click(60, 20);
    ASSERT_EQ(GetSelectionState(), kSelectionObjects);
    Type("Hi there");
    int16_t text = TEEditedObject();
    ASSERT_GT(text, 1);
    EXPECT_NE(text, shape);
    EXPECT_EQ(GetObjectRecord(text)->kind, kKindText);
    EXPECT_EQ(GetAppGlobalShort(6), 2) << "the text tool is current";
    EXPECT_EQ(EditedText(), "Hi there");
    LongRect bounds{};
    GetObjectLongRect(&bounds, text);
    EXPECT_GE(bounds.left, 20 << 16);
    EXPECT_LE(bounds.right, 140 << 16);
    WinplatTestSaveScreen(PicturePath("typed_text.png").c_str());

    PostMessage(view, WM_CHAR, 8, 0);  // Backspace goes into the text
    WinplatTestRunUntilIdle();
    EXPECT_EQ(EditedText(), "Hi ther");
    EXPECT_TRUE(IsObjectIdInUse(shape)) << "Backspace while editing deletes no object";
}

// A text begun by a click of the text tool does not wrap: its frame widens
// with the typed line.
TEST_F(Typing, ATextBegunByAClickGrowsWithItsLine)
{
    SetAppGlobalShort(6, 2);
    Click(60, 60);
    int16_t text = TEEditedObject();
    ASSERT_GT(text, 1);
    EXPECT_EQ(GetObjectRecord(text)->param2, 1) << "the no-wrap word";
    Type("A line of several words");
    TextEditRecord* r = TERecordPtr(TEGlobalRecord());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(EditedText(), "A line of several words");
    EXPECT_GT(r->destination.right - r->destination.left, 60) << "wider than the 10-unit frame it began with";
}

} // namespace
