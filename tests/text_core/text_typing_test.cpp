// The key handler: inserting, deleting, the typing style and framed text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/byte_order.h"
#include "tests/text_core/text_fixture.h"
#include "text/text_layout.h"
#include "text/text_styles.h"
#include "text/text_typing.h"
#include "win/testing/memory.h"

namespace {

class TextTyping : public TextPortTest {
protected:
    std::unique_ptr<RecordBuilder> Make(const std::string& text, int32_t start, int32_t end)
    {
        auto b = std::make_unique<RecordBuilder>(text, RECT{0, 0, 300, 20});
        b->Styles({PlainStyle(mono_, 10)});
        TERecalcFrom(b->handle(), 0);
        b->record()->selStart = start;
        b->record()->selEnd = end;
        return b;
    }
    int16_t Key(RecordBuilder& b, int16_t key) { return TEKey(key, b.handleRef()); }
};

TEST_F(TextTyping, KeysInsertAndDeleteAtTheSelection)
{
    struct Case {
        const char* what;
        std::string text;
        int32_t start;
        int32_t end;
        int16_t key;
        std::string after;
        int32_t caret;
    } cases[] = {
        {"a character at the caret", "abcd", 2, 2, 'X', "abXcd", 3},
        {"a character at the end", "ab", 2, 2, 'c', "abc", 3},
        {"a character replaces the selection", "abcdef", 1, 4, 'X', "aXef", 2},
        {"backspace", "abcd", 2, 2, kKeyBackspace, "acd", 1},
        {"escape deletes backwards", "abcd", 2, 2, kKeyEscape, "acd", 1},
        {"backspace at the start does nothing", "abcd", 0, 0, kKeyBackspace, "abcd", 0},
        {"delete", "abcd", 2, 2, kKeyDelete, "abd", 2},
        {"delete at the end does nothing", "abcd", 4, 4, kKeyDelete, "abcd", 4},
        {"backspace removes the selection", "abcdef", 1, 4, kKeyBackspace, "aef", 1},
        {"delete removes the selection", "abcdef", 1, 4, kKeyDelete, "aef", 1},
        {"backspace in an empty text", "", 0, 0, kKeyBackspace, "", 0},
    };
    for (const Case& c : cases) {
        auto b = Make(c.text, c.start, c.end);
        EXPECT_EQ(Key(*b, c.key), 0) << c.what;
        EXPECT_EQ(b->TextNow(), c.after) << c.what;
        EXPECT_EQ(+b->record()->selStart, c.caret) << c.what;
        EXPECT_EQ(+b->record()->selEnd, c.caret) << c.what;
        EXPECT_EQ(+b->record()->selectionAnchor, c.start) << c.what;
        // The runs still cover the text.
        std::vector<StyleRun> runs = b->RunsNow();
        EXPECT_EQ(+runs.back().start, static_cast<uint32_t>(c.after.size() + 1)) << c.what;
        // The lines were laid out again.
        EXPECT_EQ(b->LineStartsNow().back(), static_cast<int32_t>(c.after.size())) << c.what;
    }
}

TEST_F(TextTyping, BackspacingOverTheFirstCharacterOfARunKeepsItsStyle)
{
    auto b = Make("abCd", 3, 3);
    TextStyle plain = PlainStyle(mono_, 10), bold = PlainStyle(mono_, 10);
    bold.face = 1;
    b->Styles({plain, bold});
    b->Runs({{0, 0}, {2, 1}, {3, 0}});
    TERecountStyles(b->handle());
    Key(*b, kKeyBackspace);
    EXPECT_EQ(b->TextNow(), "abd");
    // Typing again brings the bold style back for the new character.
    Key(*b, 'Q');
    EXPECT_EQ(b->TextNow(), "abQd");
    TextStyle at{};
    TEGetStyleAt(3, &at, b->handle());
    EXPECT_EQ(+at.face, 1);
    TEGetStyleAt(2, &at, b->handle());
    EXPECT_EQ(+at.face, 0);
    // The kept style is used once.
    Key(*b, 'R');
    TEGetStyleAt(4, &at, b->handle());
    EXPECT_EQ(+at.face, 1);  // typed after a bold character, it takes its style
}

TEST_F(TextTyping, DeletingAWholeRunKeepsItsStyle)
{
    auto b = Make("abCCd", 2, 4);
    TextStyle plain = PlainStyle(mono_, 10), big = PlainStyle(mono_, 20);
    b->Styles({plain, big});
    b->Runs({{0, 0}, {2, 1}, {4, 0}});
    TERecountStyles(b->handle());
    TextStyle run{};
    EXPECT_EQ(TEGetStyleOfRunAt(&run, b->handle()), 1);
    EXPECT_EQ(+run.size, 20);
    Key(*b, kKeyDelete);
    EXPECT_EQ(b->TextNow(), "abd");
    EXPECT_TRUE(SameRuns(b->RunsNow(), {{0, 0}, {2, 0}, {4, 0xFFFF}}));
    auto* typing = static_cast<uint8_t*>(HLock(b->record()->typingStyle));
    EXPECT_EQ(ReadLE16(typing), 1);
    EXPECT_EQ(static_cast<int16_t>(ReadLE16(typing + 2 + 10)), 20);

    // A selection that is not exactly one run keeps nothing.
    b->record()->selStart = 0;
    b->record()->selEnd = 1;
    EXPECT_EQ(TEGetStyleOfRunAt(&run, b->handle()), 0);
}

TEST_F(TextTyping, TypingInsideAParagraphKeepsTheOtherLines)
{
    std::string words;
    for (int i = 0; i < 20; ++i)
        words += "word ";
    auto b = std::make_unique<RecordBuilder>(words, RECT{0, 0, static_cast<int16_t>(11 * MonoAdvance(10) + 2), 20});
    b->Styles({PlainStyle(mono_, 10)});
    TERecalcFrom(b->handle(), 0);
    std::vector<int32_t> before = b->LineStartsNow();
    b->record()->selStart = b->record()->selEnd = 12;
    Key(*b, 'x');
    std::vector<int32_t> after = b->LineStartsNow();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 2; i < after.size(); ++i)
        EXPECT_EQ(after[i], before[i] + 1) << "line " << i;
    // Taking it out again brings every line back.
    Key(*b, kKeyBackspace);
    EXPECT_EQ(b->LineStartsNow(), before);
    EXPECT_EQ(b->TextNow(), words);
}

TEST_F(TextTyping, AKeyIsDroppedWhenTheTextCannotGrow)
{
    auto b = Make("abc", 1, 1);
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(Key(*b, 'X'), memFullErr);
    WinplatResetMemoryTesting();
    EXPECT_EQ(b->TextNow(), "abc");
    EXPECT_EQ(+b->record()->selStart, 1);
}

} // namespace
