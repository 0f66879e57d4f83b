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
#include "win/user_message.h"

namespace {

// Keys go into small hand-built records, one at a time through TEKey or buffered through
// TEKeyBuffered, and the tests read back the text, selection, style runs and line starts. Make
// lays the text out first and sets the selection after, so a key starts from finished lines. The
// message queue and the app globals outlive a record: tests that post a key message drain the
// queue before and after it, and the redraw test sets its globals back to 0. Modifier keys are
// likewise released before the results are checked.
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
        // The anchor keeps the start the selection had before the key, even when the caret moves
        // away from it: backspace at 2 in "abcd" leaves the caret at 1 and the anchor at 2.
        EXPECT_EQ(+b->record()->selectionAnchor, c.start) << c.what;
        // The runs still cover the text.
        std::vector<StyleRun> runs = b->RunsNow();
        // The run list ends with a closing entry that starts one past the text length, so "abXcd"
        // ends at 6 and an empty text at 1.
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
    // Each pair is a start offset and a style index: bold covers only the C at 2, and the d at 3
    // is plain again. Backspace at 3 therefore removes the whole bold run.
    b->Runs({{0, 0}, {2, 1}, {3, 0}});
    TERecountStyles(b->handle());
    Key(*b, kKeyBackspace);
    EXPECT_EQ(b->TextNow(), "abd");
    // Typing again brings the bold style back for the new character.
    Key(*b, 'Q');
    EXPECT_EQ(b->TextNow(), "abQd");
    TextStyle at{};
    // Judging by the expected faces, an offset answers for the character before it: 3 reads the
    // new Q at 2, and 2 reads the plain b at 1.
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
    // The selection 2 to 4 matches the second run exactly, which is what makes the call answer 1
    // and fill in the style.
    EXPECT_EQ(TEGetStyleOfRunAt(&run, b->handle()), 1);
    EXPECT_EQ(+run.size, 20);
    Key(*b, kKeyDelete);
    EXPECT_EQ(b->TextNow(), "abd");
    // The runs on both sides of the gap share style 0 but are not merged. The closing entry,
    // marked 0xFFFF, sits at 4 because "abd" has three characters.
    EXPECT_TRUE(SameRuns(b->RunsNow(), {{0, 0}, {2, 0}, {4, 0xFFFF}}));
    auto* typing = static_cast<uint8_t*>(HLock(b->record()->typingStyle));
    // The kept style is read as raw bytes: a little-endian word that is 1 here, then the style
    // record from byte 2, with its size field 10 bytes into it. A change to that layout breaks
    // these offsets.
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
    // Eleven advances hold two words with their blanks, ten characters, but not a third word. The
    // spare advance matters: with the x typed in, "woxrd word " is eleven characters and the break
    // stays where it was.
    auto b = std::make_unique<RecordBuilder>(words, RECT{0, 0, static_cast<int16_t>(11 * MonoAdvance(10) + 2), 20});
    b->Styles({PlainStyle(mono_, 10)});
    TERecalcFrom(b->handle(), 0);
    std::vector<int32_t> before = b->LineStartsNow();
    // Offset 12 is in the second line, which starts at 10. Line starts 0 and 1 lie before the key
    // and stay, so the loop below begins at 2.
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
    // The record is built before allocations start to fail, so the key itself is what runs out of
    // memory. The reset comes before the text is read back, which keeps the failure out of the
    // checks.
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(Key(*b, 'X'), memFullErr);
    WinplatResetMemoryTesting();
    EXPECT_EQ(b->TextNow(), "abc");
    EXPECT_EQ(+b->record()->selStart, 1);
}

} // namespace

#include "text/text_draw.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

// Handles every message waiting in the queue.
void DrainQueue()
{
    WinplatTestRunUntilIdle();
}

TEST_F(TextTyping, FastTypingGoesInTwentyCharactersAtATime)
{
    auto b = Make("", 0, 0);
    DrainQueue();
    // A key message stays waiting: the buffer only flushes when full.
    PostMessage(0, WM_KEYDOWN, 'A', 0);
    std::string typed;
    for (int i = 0; i < 25; ++i) {
        char c = static_cast<char>('a' + i);
        typed += c;
        TEKeyBuffered(c, b->handleRef());
        // Index 19 is the twentieth key. It fills the buffer, so all twenty characters reach the
        // text within that call, and the five keys after it wait again.
        if (i == 19) {
            EXPECT_EQ(b->TextNow(), typed) << "twenty characters went in together";
        }
    }
    EXPECT_EQ(b->TextNow(), typed.substr(0, 20));
    EXPECT_EQ(TETypeAheadCount(), 5);
    EXPECT_EQ(GetAppGlobalShort(kAppGlobalTypeAheadCount), 5);
    // A backspace takes the last buffered character back, leaving the text.
    TEKeyBuffered(kKeyBackspace, b->handleRef());
    EXPECT_EQ(TETypeAheadCount(), 4);
    EXPECT_EQ(b->TextNow(), typed.substr(0, 20));
    EXPECT_EQ(TEFlushTyping(b->handleRef()), 0);
    EXPECT_EQ(b->TextNow(), typed.substr(0, 24));
    EXPECT_EQ(+b->record()->selStart, 24);
    EXPECT_EQ(TETypeAheadCount(), 0);

    // Takes the posted key message out of the queue; while it waited, the keys below would have
    // been buffered too.
    DrainQueue();

    // With nothing waiting every key goes in at once; an editing key goes
    // straight through.
    TEKeyBuffered('!', b->handleRef());
    EXPECT_EQ(b->TextNow(), typed.substr(0, 24) + "!");
    TEKeyBuffered(kKeyBackspace, b->handleRef());
    EXPECT_EQ(b->TextNow(), typed.substr(0, 24));
}

TEST_F(TextTyping, FlushingReplacesTheSelection)
{
    auto b = Make("abcdef", 1, 5);
    DrainQueue();
    PostMessage(0, WM_KEYDOWN, 'A', 0);
    TEKeyBuffered('X', b->handleRef());
    TEKeyBuffered('Y', b->handleRef());
    // Neither key has touched the record yet. The flush then replaces "bcde", offsets 1 to 5, with
    // both characters at once.
    EXPECT_EQ(b->TextNow(), "abcdef");
    TEFlushTyping(b->handleRef());
    EXPECT_EQ(b->TextNow(), "aXYf");

    DrainQueue();
}

TEST_F(TextTyping, CursorKeysMoveAndExtendTheSelection)
{
    // Three lines of the mono font: "one two " "three " "four".
    const int16_t width = static_cast<int16_t>(8 * MonoAdvance(10) + 2);
    // A modifier of 0 means none is held. Up and down keep the column: from 1 in the first line
    // down goes to 8 + 1 = 9, and from 15, column 1 of the line at 14, up goes to 9 as well. Up
    // from the first line goes to 0 instead of staying put.
    struct Case {
        const char* what;
        int32_t start;
        int32_t end;
        int16_t key;
        BYTE modifier;
        int32_t newStart;
        int32_t newEnd;
    } cases[] = {
        {"home", 9, 9, kKeyHome, 0, 0, 0},
        {"end", 3, 3, kKeyEnd, 0, 18, 18},
        {"ctrl home: the line's start", 10, 10, kKeyHome, VK_CONTROL, 8, 8},
        {"ctrl end: the line's end", 9, 9, kKeyEnd, VK_CONTROL, 13, 13},
        {"left", 5, 5, kKeyLeft, 0, 4, 4},
        {"left at the start", 0, 0, kKeyLeft, 0, 0, 0},
        {"left collapses a selection", 2, 6, kKeyLeft, 0, 2, 2},
        {"shift left extends", 2, 6, kKeyLeft, VK_SHIFT, 1, 6},
        {"right", 5, 5, kKeyRight, 0, 6, 6},
        {"right collapses to the end", 2, 6, kKeyRight, 0, 6, 6},
        {"shift right extends", 2, 6, kKeyRight, VK_SHIFT, 2, 7},
        {"right at the end", 18, 18, kKeyRight, 0, 18, 18},
        {"ctrl left: the word before", 6, 6, kKeyLeft, VK_CONTROL, 4, 4},
        {"ctrl right: the word's end", 4, 4, kKeyRight, VK_CONTROL, 7, 7},
        {"page down past the last line", 1, 1, kKeyPageDown, 0, 18, 18},
        {"page up above the first line", 15, 15, kKeyPageUp, 0, 0, 0},
        {"shift end", 3, 3, kKeyEnd, VK_SHIFT, 3, 18},
        {"down", 1, 1, kKeyDown, 0, 9, 9},
        {"up", 15, 15, kKeyUp, 0, 9, 9},
        {"up from the first line", 2, 2, kKeyUp, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto b = std::make_unique<RecordBuilder>("one two three four", RECT{0, 0, width, 20});
        b->Styles({PlainStyle(mono_, 10)});
        TERecalcFrom(b->handle(), 0);
        // The expected offsets in the table hold only for this layout, so a different set of
        // breaks stops the test here.
        ASSERT_EQ(b->LineStartsNow(), (std::vector<int32_t>{0, 8, 14, 18})) << c.what;
        b->record()->selStart = c.start;
        b->record()->selEnd = c.end;
        if (c.modifier)
            WinplatTestKey(c.modifier, TRUE, 0);
        Key(*b, c.key);
        if (c.modifier)
            WinplatTestKey(c.modifier, FALSE, 0);
        DrainQueue();
        EXPECT_EQ(+b->record()->selStart, c.newStart) << c.what;
        EXPECT_EQ(+b->record()->selEnd, c.newEnd) << c.what;
        EXPECT_EQ(b->TextNow(), "one two three four") << c.what;
    }
}

TEST_F(TextTyping, ChangedLinesAreDrawnByTheRedrawMode)
{
    // Modes 0 and 2 draw the changed line and mode 1 does not. A nonzero suppressed value, or a
    // first line of -1, leaves the surface blank whatever the mode.
    struct Case {
        int16_t mode;
        int16_t suppressed;
        int16_t first;
        bool inked;
    } cases[] = {{0, 0, 0, true}, {2, 0, 0, true}, {1, 0, 0, false}, {0, 1, 0, false}, {2, 0, -1, false}};
    for (const Case& c : cases) {
        RECT all{0, 0, 400, 200};
        // The surface is shared by the cases, so ink from the one before must be painted over or
        // it would be counted again.
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        auto b = Make("Hello", 0, 0);
        b->record()->destination = RECT{10, 10, 200, 40};
        TERecalcFrom(b->handle(), 0);
        SetAppGlobalShort(kAppGlobalRedrawMode, c.mode);
        SetAppGlobalShort(kAppGlobalLayoutSuppressed, c.suppressed);
        TextLayoutState changed{};
        changed.firstLine = c.first;
        changed.lastLine = 0;
        changed.documentRect = b->record()->destination;
        EXPECT_EQ(TEInvalChangedLines(b->handle(), &changed, 0), 0);
        SetAppGlobalShort(kAppGlobalRedrawMode, 0);
        SetAppGlobalShort(kAppGlobalLayoutSuppressed, 0);
        int dark = 0;
        for (int y = 10; y < 40; ++y)
            for (int x = 10; x < 80; ++x)
                dark += GetPixel(dc_, x, y) != RGB(255, 255, 255) ? 1 : 0;
        EXPECT_EQ(dark > 0, c.inked) << "mode " << c.mode << " suppressed " << c.suppressed << " first " << c.first;
    }
}

} // namespace
