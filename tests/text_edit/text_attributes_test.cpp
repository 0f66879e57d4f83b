// Text attributes: the change-of-case commands and the attribute records.
#include <gtest/gtest.h>

#include <string>

#include "tests/text_edit/text_edit_fixture.h"
#include "text/text_attributes.h"

namespace {

class TextAttributesTest : public TextEditDocument {};

TEST_F(TextAttributesTest, CaseCommandsChangeOnlyTheSelectedLetters)
{
    struct Case {
        const char* text;
        int32_t start, end;
        int16_t code;
        const char* expected;
    } cases[] = {
        {"hello WORLD", 0, 11, 14, "hello World"},  // the first letter is not raised
        {"x hello WORLD", 1, 13, 14, "x Hello World"},
        {"ab\rcd\tef", 0, 8, 14, "ab\rCd\tEf"},
        {"MiXeD 42!", 0, 9, 12, "mixed 42!"},
        {"MiXeD 42!", 2, 5, 13, "MiXED 42!"},
        {"\xC4\xE4 aZ", 0, 5, 13, "\xC4\xE4 AZ"},   // only A-Z and a-z change
        {"abc", 2, 1, 13, "abc"},                   // a reversed selection is empty
    };
    for (const Case& c : cases) {
        int16_t id = MakeHeadOnlyText();
        ASSERT_EQ(BeginTextEdit(id), id);
        SetRecordText(c.text);
        Record()->selStart = c.start;
        Record()->selEnd = c.end;
        TEChangeCase(c.code);
        EXPECT_EQ(RecordText(), c.expected) << c.text << " code " << c.code;
        EndTextEdit();
    }
}

TEST_F(TextAttributesTest, CaseCommandsNeedAnEditedText)
{
    int16_t id = MakeHeadOnlyText();
    ASSERT_EQ(BeginTextEdit(id), id);
    SetRecordText("abc");
    Record()->selEnd = 3;
    SetAppGlobalShort(46, -1);
    TEChangeCase(13);
    EXPECT_EQ(RecordText(), "abc");
}

TEST_F(TextAttributesTest, AlignmentIsStoredInTheRecord)
{
    TESetAlignment(-1, TEGlobalRecord());
    EXPECT_EQ(+Record()->justification, -1);
    TESetAlignment(4, 0);
    EXPECT_EQ(+Record()->justification, -1);
}

} // namespace
