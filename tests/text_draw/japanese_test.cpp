// Japanese line breaking and the input-method link without an input method.
#include <gtest/gtest.h>

#include <string>

#include "tests/text_draw/text_draw_fixture.h"
#include "text/japanese.h"
#include "win/ime.h"
#include "win/module.h"

namespace {

// Line breaks in Shift-JIS text are checked on literal byte strings, and the input-method link is
// checked both without a module and with a fixture module that records what it is sent. The link
// is shared state: the fixture loads its module before LoadImeEntry looks for the entry, and on
// the way out releases the link before the module is freed. Each recorded block is then compared
// with the caret rectangle set in the record.
struct BreakCase {
    const char* what;
    std::string line;
    int16_t position;
    int16_t result;
};

TEST(JapaneseBreaks, ForbiddenCharactersMoveTheBreakBackOneCharacter)
{
    // Positions are byte offsets, so stepping back over a double-byte character takes 2 and over a
    // single-byte one takes 1. The small ya case moves the break from 2 to 0, which leaves nothing
    // on the line.
    const BreakCase cases[] = {
        // The ideographic full stop may not begin a line: the character
        // before it goes down with it.
        {"full stop after a double-byte character", "\x82\xA0\x82\xA2\x81\x42", 4, 2},
        {"full stop after a single-byte character", "ab\x81\x42", 2, 1},
        // The opening corner bracket may not end a line: it goes down.
        {"opening bracket at the line's end", "\x82\xA0\x81\x75\x82\xA2", 4, 2},
        {"small ya after a double-byte character", "\x82\xA0\x83\x83", 2, 0},
        {"ASCII closing parenthesis", "ab)c", 2, 1},
        {"ASCII opening parenthesis at the end", "ab(c", 3, 2},
        {"an ordinary break stays", "\x82\xA0\x82\xA2\x82\xA4", 4, 4},
        {"a lone lead byte at the end is read as one byte", "ab\x82", 2, 2},
    };
    for (const BreakCase& k : cases) {
        SCOPED_TRACE(k.what);
        // No case expects -7, so an element the call leaves unwritten fails the check.
        int16_t out[2] = {-7, -7};
        ApplyLineBreakRules(k.line.data(), static_cast<int32_t>(k.line.size()), k.position, 0, -1, -1, out);
        EXPECT_EQ(out[0], k.result);
        EXPECT_EQ(out[1], k.result);
    }
}

TEST(JapaneseBreaks, WordBreakTableHoldsPunctuationButNotLettersOrTabs)
{
    const uint8_t* table = GetWordBreakTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[0] | (table[1] << 8), 142);
    for (uint16_t c : {0x00, 0x20, 0x2E, 0x7F, 0xA0, 0xFF})
        EXPECT_TRUE(TEIsInBreakTable(table, c)) << c;
    // 0x8142 is the ideographic full stop of the break cases above; the line break rules handle
    // it, but this table does not hold it.
    for (uint16_t c : {0x09, 0x30, 0x41, 0x7A, 0xA7, 0xBB, 0x8142})
        EXPECT_FALSE(TEIsInBreakTable(table, c)) << c;
}

TEST(JapaneseIme, WithoutTheInputMethodNothingIsSent)
{
    EXPECT_EQ(LoadImeEntry(), nullptr);
    EXPECT_EQ(ImeLinkState(), kImeMissing);
    EXPECT_EQ(ImeSend(0, 0), 0);
    ResetImeCaretCache();
    ReleaseJapaneseResources();
    EXPECT_EQ(ImeLinkState(), kImeMissing);
}

// The module hands back raw memory that is cast to this type, so the layout must match the one the
// module records.
struct ImeCall {
    HWND window;
    IMESTRUCT block;
};
typedef int (*ImeCallsProc)(const void** out, int clear);

class JapaneseImeLink : public TextDrawTest {
protected:
    void SetUp() override
    {
        TextDrawTest::SetUp();
        std::string path = std::string(MARDEL_FIXTURE_BUILD_DIR) + "/winnls.mrt";
        module_ = LoadLibrary(path.c_str());
        // LoadLibrary reports an error as a value below 32, not only as 0.
        ASSERT_GE(module_, 32);
        calls_ = WinplatProcCast<ImeCallsProc>(GetProcAddress(module_, "IMECALLS"));
        ASSERT_NE(calls_, nullptr);
        ASSERT_NE(LoadImeEntry(), nullptr);
        ResetImeCaretCache();
        // Drops whatever was recorded while the link was being set up, so a test sees only its own
        // calls.
        calls_(nullptr, 1);
    }
    void TearDown() override
    {
        // The link holds an entry point inside the module, so it is given up before the library is
        // freed. The lookup after that runs with the module gone, so a later test does not start
        // from the old entry.
        ReleaseJapaneseResources();
        FreeLibrary(module_);
        LoadImeEntry();
        TextDrawTest::TearDown();
    }
    std::vector<ImeCall> Calls()
    {
        const void* out = nullptr;
        // Reading also clears the record, so each call returns what was sent since the one before.
        // The entries are copied out at once because the memory belongs to the module.
        int n = calls_(&out, 1);
        const auto* calls = static_cast<const ImeCall*>(out);
        return std::vector<ImeCall>(calls, calls + n);
    }
    HINSTANCE module_ = 0;
    ImeCallsProc calls_ = nullptr;
};

TEST_F(JapaneseImeLink, TheCompositionWindowFollowsTheCaretOnlyWhenItMoves)
{
    EXPECT_EQ(ImeLinkState(), kImeAvailable);
    RecordBuilder b("abc", RECT{20, 10, 320, 100});
    b.Styles({PlainStyle(mono_, 20)});
    b.Lines({0, 3});
    // The window is expected at the caret's left and top: 40 in the low word of lParam1 and 12 in
    // the high word.
    b.record()->caretRect = RECT{40, 12, 41, 34};
    ImeFollowCaret(b.handle());
    std::vector<ImeCall> calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    // A single-byte font at the caret: no composition font.
    EXPECT_EQ(calls[0].block.fnc, kImeSetCompositionFont);
    EXPECT_EQ(calls[0].block.wParam, 0);
    EXPECT_EQ(calls[1].block.fnc, kImeMoveCompositionWindow);
    EXPECT_EQ(calls[1].block.wParam, MCW_WINDOW);
    EXPECT_EQ(calls[1].block.lParam1 & 0xFFFF, 40u);
    EXPECT_EQ(calls[1].block.lParam1 >> 16, 12u);
    EXPECT_EQ(calls[1].block.wCount, 0);

    // The caret standing still sends nothing; after activation it does again.
    ImeFollowCaret(b.handle());
    EXPECT_TRUE(Calls().empty());
    // Forgetting the last caret position makes the same rectangle count as a move, and both
    // messages are sent again.
    ResetImeCaretCache();
    ImeFollowCaret(b.handle());
    EXPECT_EQ(Calls().size(), 2u);
}

TEST_F(JapaneseImeLink, VerticalTextPlacesTheWindowAtTheCaretsTopRight)
{
    RecordBuilder b("abc", RECT{20, 10, 320, 100});
    TextStyle vertical = PlainStyle(mono_, 20);
    vertical.scratch = 1;
    b.Styles({vertical});
    b.Lines({0, 3});
    // The caret of vertical text lies flat, 20 wide and 1 high. The x expected below is its right
    // edge, 60, where horizontal text uses the left.
    b.record()->caretRect = RECT{40, 12, 60, 13};
    ImeFollowCaret(b.handle());
    std::vector<ImeCall> calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].block.wParam, MCW_WINDOW | MCW_VERTICAL);
    EXPECT_EQ(calls[1].block.lParam1 & 0xFFFF, 60u);
}

} // namespace
