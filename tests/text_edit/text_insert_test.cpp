// Replacing, inserting and laying out the characters of a record.
#include <gtest/gtest.h>

#include "core/app_globals.h"
#include "tests/text_core/text_fixture.h"
#include "text/text_insert.h"
#include "text/text_layout.h"
#include "text/text_styles.h"

namespace {

class TextInsertTest : public TextPortTest {
protected:
    void SetUp() override
    {
        TextPortTest::SetUp();
        SetAppGlobalShort(kAppGlobalLayoutSuppressed, 0);
        builder_ = std::make_unique<RecordBuilder>("");
        TextStyle plain = PlainStyle(mono_, 12);
        plain.referenceCount = 1;
        builder_->Styles({plain});
    }
    void TearDown() override
    {
        builder_.reset();
        TextPortTest::TearDown();
    }
    std::unique_ptr<RecordBuilder> builder_;
};

TEST_F(TextInsertTest, SetTextReplacesEverythingWithOneRun)
{
    builder_->Text("old text");
    builder_->Runs({{0, 0}, {4, 0}});
    TESetText("hello world", 11, builder_->handleRef());
    TextEditRecord* r = builder_->record();
    EXPECT_EQ(builder_->TextNow(), "hello world");
    std::vector<StyleRun> runs = builder_->RunsNow();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(+runs[0].start, 0u);
    EXPECT_EQ(+runs[1].start, 12u);
    EXPECT_EQ(+runs[1].styleIndex, kStyleRunSentinel);
    EXPECT_EQ(+r->selStart, 11);
    EXPECT_EQ(+r->selEnd, 11);
    EXPECT_GE(+r->lineCount, 1);

    TESetText("", 0, builder_->handleRef());
    EXPECT_EQ(builder_->TextNow(), "");
    EXPECT_EQ(builder_->RunsNow().size(), 2u) << "one run and the sentinel";
}

TEST_F(TextInsertTest, InsertGoesToTheSelectionStartAndLeavesTheCaretAfterIt)
{
    TESetText("held", 4, builder_->handleRef());
    TextEditRecord* r = builder_->record();
    r->selStart = r->selEnd = 2;
    int16_t changes = GetAppGlobalShort(58);
    TEInsert("llo wor", 7, builder_->handleRef());
    r = builder_->record();
    EXPECT_EQ(builder_->TextNow(), "hello world");
    EXPECT_EQ(+r->selStart, 9);
    EXPECT_EQ(+r->selEnd, 9);
    EXPECT_EQ(GetAppGlobalShort(58), changes + 2);
    EXPECT_EQ(+builder_->RunsNow().back().start, 12u);
    EXPECT_EQ(GetAppGlobalShort(300), 0) << "the layout hint is cleared";

    TEInsert(nullptr, 3, builder_->handleRef());
    EXPECT_EQ(builder_->TextNow(), "hello world");
}

TEST_F(TextInsertTest, APendingTypingStyleGoesToTheInsertedCharacters)
{
    TESetText("ab", 2, builder_->handleRef());
    TextEditRecord* r = builder_->record();
    r->selStart = r->selEnd = 1;
    TextStyle big = PlainStyle(mono_, 30);
    TEKeepTypingStyle(builder_->handle(), &big);
    TEInsert("XY", 2, builder_->handleRef());
    r = builder_->record();
    EXPECT_EQ(builder_->TextNow(), "aXYb");
    EXPECT_EQ(+r->selStart, 3);
    EXPECT_EQ(+r->selEnd, 3);
    std::vector<StyleRun> runs = builder_->RunsNow();
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(+runs[1].start, 1u);
    EXPECT_EQ(+runs[2].start, 3u);
    const auto* table = static_cast<const TextStyle*>(HLock(r->styleTable));
    EXPECT_EQ(+table[runs[1].styleIndex].size, 30);
    EXPECT_EQ(+table[runs[2].styleIndex].size, 12);
    uint16_t count = 1;
    std::memcpy(&count, HLock(r->typingStyle), sizeof count);
    EXPECT_EQ(count, 0) << "the typing style is consumed";
}

TEST_F(TextInsertTest, CalTextLaysOutAgainAndAnEmptyTextHasNoLines)
{
    builder_->Text("one two three four five six seven eight nine ten eleven twelve");
    builder_->Lines({0, 5});
    TECalText(builder_->handleRef());
    std::vector<int32_t> starts = builder_->LineStartsNow();
    EXPECT_GT(starts.size(), 2u) << "a 200-point box breaks the text";
    EXPECT_EQ(starts.front(), 0);
    EXPECT_EQ(starts.back(), 62);

    builder_->Text("");
    builder_->record()->lineCount = 1;
    builder_->Lines({0, 1});
    TECalText(builder_->handleRef());
    EXPECT_EQ(+builder_->record()->lineCount, 0);
}

} // namespace
