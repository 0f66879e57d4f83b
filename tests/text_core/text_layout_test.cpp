// Line layout with a fixed-pitch font, so that every expected break follows
// from the character advance alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/document_state.h"
#include "tests/text_core/text_fixture.h"
#include "text/text_layout.h"
#include "text/text_tabs.h"
#include "win/testing/memory.h"

namespace {

class TextLayout : public TextPortTest {
protected:
    void SetUp() override
    {
        TextPortTest::SetUp();
        a_ = MonoAdvance(10);
        ASSERT_GT(a_, 2);
        HFONT font = CreateFont(-10, 0, 0, 0, 400, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Courier New");
        HGDIOBJ old = SelectObject(dc_, font);
        GetTextMetrics(dc_, &metrics_);
        SelectObject(dc_, old);
        DeleteObject(font);
    }

    // A record of the mono font at size 10 in a box `columns` advances wide
    // (plus two points, so no character ends exactly on the edge).
    std::unique_ptr<RecordBuilder> Make(const std::string& text, int columns, int16_t justification = 0)
    {
        auto b = std::make_unique<RecordBuilder>(text, RECT{20, 10, static_cast<int16_t>(20 + columns * a_ + 2), 30});
        b->Styles({PlainStyle(mono_, 10)});
        b->record()->justification = justification;
        return b;
    }

    int a_ = 0;
    TEXTMETRIC metrics_{};
};

TEST_F(TextLayout, LinesBreakAtBlanksHyphensReturnsAndOverlongWords)
{
    struct Case {
        const char* what;
        std::string text;
        int columns;
        std::vector<int32_t> starts;
    } cases[] = {
        {"a blank hangs past the margin", "aaaa bbbb cccc", 9, {0, 10, 14}},
        {"several blanks hang", "aaaa   bbbb", 5, {0, 7, 11}},
        {"a hyphen that fits breaks", "aaa-bbbbbb", 6, {0, 4, 10}},
        {"a hyphen that does not fit is no break", "aaaaa-bbb", 5, {0, 5, 9}},
        {"a return ends its line", "ab\rcd", 20, {0, 3, 5}},
        {"blanks then a return stay on the line", "aaaa  \rbb", 4, {0, 7, 9}},
        {"an overlong word is cut", "abcdefghijkl", 5, {0, 5, 10, 12}},
        {"one character when none fits", "abc", 0, {0, 1, 2, 3}},
        {"a word moves down whole", "aa bbbbbb", 6, {0, 3, 9}},
    };
    for (const Case& c : cases) {
        auto b = Make(c.text, c.columns);
        TERecalcFrom(b->handle(), 0);
        EXPECT_EQ(b->LineStartsNow(), c.starts) << c.what;
    }
}

TEST_F(TextLayout, LineFlagsAndWidthsDescribeEachLine)
{
    auto b = Make("aa bb cc  dd\rx", 9);
    TERecalcFrom(b->handle(), 0);
    ASSERT_EQ(b->LineStartsNow(), (std::vector<int32_t>{0, 10, 13, 14}));
    TextEditRecord* r = b->record();
    auto* flags = static_cast<PackedWord*>(HLock(r->lineFlags));
    auto* widths = static_cast<PackedLong*>(HLock(r->lineWidths));
    // "aa bb cc  ": trailing blanks neither count nor widen it.
    EXPECT_EQ(flags[0], 2);
    EXPECT_EQ(widths[0], 8 * a_ * kFixedOne);
    // "dd\r" ends a paragraph.
    EXPECT_EQ(flags[1], kLineParagraphEnd);
    EXPECT_EQ(widths[1], 2 * a_ * kFixedOne);
    EXPECT_EQ(flags[2], 0);
    EXPECT_EQ(widths[2], a_ * kFixedOne);
}

TEST_F(TextLayout, LineMetricsComeFromTheFontAndTheSpacing)
{
    Fixed ascent = metrics_.tmAscent * kFixedOne, descent = metrics_.tmDescent * kFixedOne;
    struct Case {
        const char* what;
        Fixed spacing;
        Fixed leading;
        Fixed height;
        Fixed lineAscent;
    } cases[] = {
        {"single", kFixedOne, 0, ascent + descent, ascent},
        {"double", 2 * kFixedOne, 0, 2 * (ascent + descent), ascent},
        {"leading added", kFixedOne, 3 * kFixedOne, ascent + descent + 3 * kFixedOne, ascent},
        {"exact at 0.83", 0, 20 * kFixedOne, 20 * kFixedOne, FixMul(20 * kFixedOne, 0xD47A)},
        {"exact at a given baseline", -50 * kFixedOne, 20 * kFixedOne, 20 * kFixedOne, 10 * kFixedOne},
    };
    for (const Case& c : cases) {
        auto b = Make("ab\rcd", 20);
        b->record()->lineSpacing = c.spacing;
        b->record()->extraLeading = c.leading;
        TERecalcFrom(b->handle(), 0);
        auto* m = static_cast<LineMetrics*>(HLock(b->record()->lineMetrics));
        EXPECT_EQ(+m[1].height, c.height) << c.what;
        EXPECT_EQ(+m[1].ascent, c.lineAscent) << c.what;
    }
}

TEST_F(TextLayout, TheBoxFitsTheHeightOfItsLines)
{
    auto b = Make("one\rtwo\rthree", 20);
    TERecalcFrom(b->handle(), 0);
    TextEditRecord* r = b->record();
    EXPECT_EQ(+r->lineCount, 3);
    EXPECT_EQ(r->destination.bottom, 10 + 3 * (metrics_.tmAscent + metrics_.tmDescent));
    // Exact spacing whose last line stands on its baseline gets half a line
    // more.
    int h = metrics_.tmAscent + metrics_.tmDescent;
    r->lineSpacing = 0;
    auto* m = static_cast<LineMetrics*>(HLock(r->lineMetrics));
    m[2].ascent = m[2].height;
    TEFitRectToText(b->handle());
    EXPECT_EQ(b->record()->destination.bottom, 10 + (7 * h + 1) / 2);
}

TEST_F(TextLayout, NoWrapTextWidensItsBoxByItsJustification)
{
    struct Case {
        int16_t justification;
        int16_t left;
        int16_t right;
    };
    const int widest = 12 * a_;
    const Case cases[] = {
        {0, 20, static_cast<int16_t>(20 + widest)},
        {-1, static_cast<int16_t>(20 + 4 * a_ + 2 - widest), static_cast<int16_t>(20 + 4 * a_ + 2)},
        {1, static_cast<int16_t>((20 + 20 + 4 * a_ + 2) / 2 - widest / 2),
         static_cast<int16_t>((20 + 20 + 4 * a_ + 2) / 2 - widest / 2 + widest)},
    };
    for (const Case& c : cases) {
        auto b = Make("short\rmuch longer \rx", 4, c.justification);
        b->record()->noWrap = 1;
        TERecalcFrom(b->handle(), 0);
        EXPECT_EQ(b->LineStartsNow(), (std::vector<int32_t>{0, 6, 19, 20})) << c.justification;
        EXPECT_EQ(b->record()->destination.left, c.left) << c.justification;
        EXPECT_EQ(b->record()->destination.right, c.right) << c.justification;
    }
}

TEST_F(TextLayout, AnEmptyTextHasNoLines)
{
    auto b = Make("", 10);
    TERecalcFrom(b->handle(), 0);
    EXPECT_EQ(+b->record()->lineCount, 0);
    EXPECT_EQ(TELineStarts(b->record())[1], 1);
}

TEST_F(TextLayout, LayoutWaitsWhileSuppressed)
{
    auto b = Make("aaaa bbbb", 4);
    SetAppGlobalShort(kAppGlobalLayoutSuppressed, 1);
    EXPECT_EQ(TERecalcFrom(b->handle(), 0), 0);
    EXPECT_EQ(+b->record()->lineCount, 0);
    SetAppGlobalShort(kAppGlobalLayoutSuppressed, 0);
    TERecalcFrom(b->handle(), 0);
    EXPECT_EQ(+b->record()->lineCount, 2);
}

TEST_F(TextLayout, TheLineTablesGrowAndAFailedGrowthOverwritesTheLastLine)
{
    std::string text;
    for (int i = 0; i < 45; ++i)
        text += "x\r";
    auto b = Make(text, 10);
    TERecalcFrom(b->handle(), 0);
    EXPECT_EQ(+b->record()->lineCount, 45);
    EXPECT_EQ(TELineStarts(b->record())[45], 90);
    EXPECT_EQ(b->record()->destination.bottom, 10 + 45 * (metrics_.tmAscent + metrics_.tmDescent));

    // Room for 20 lines, then no memory: the lines past it go over the last.
    auto fresh = Make("x\rx\rx", 10);
    TERecalcFrom(fresh->handle(), 0);
    fresh->Text(text);
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    TERecalcFrom(fresh->handle(), 0);
    WinplatResetMemoryTesting();
    EXPECT_EQ(+fresh->record()->lineCount, 20);
    EXPECT_EQ(TELineStarts(fresh->record())[19], 38);
    EXPECT_EQ(TELineStarts(fresh->record())[20], 90);
    EXPECT_EQ(fresh->TextNow(), text);
}

TEST_F(TextLayout, TypingOneCharacterStopsWhereTheOldLinesResume)
{
    std::string words;
    for (int i = 0; i < 30; ++i)
        words += "word ";
    auto b = Make(words, 11);
    TERecalcFrom(b->handle(), 0);
    std::vector<int32_t> before = b->LineStartsNow();
    ASSERT_GT(before.size(), 10u);

    // "x" typed at the end of the second line's first word: that line grows
    // by one and the rest only move.
    int32_t at = before[1] + 2;
    std::string typed = words.substr(0, at) + "x" + words.substr(at);
    b->Text(typed);
    std::vector<int32_t> shifted = before;
    for (size_t i = 2; i < shifted.size(); ++i)
        ++shifted[i];
    {
        // The old line starts as they stood before the character went in.
        TextEditRecord* r = b->record();
        SetHandleSize(b->handle(), kTextEditRecordSize + 4 * static_cast<int32_t>(before.size()));
        r = b->record();
        r->lineCount = static_cast<int16_t>(before.size() - 1);
        for (size_t i = 0; i < before.size(); ++i)
            TELineStarts(r)[i] = before[i];
    }
    TEArmIncrementalStop(at, 1);
    TERecalcFrom(b->handle(), at);
    EXPECT_EQ(b->LineStartsNow(), shifted);
    EXPECT_LT(TELastChangedLine(), 4);

    // A full layout of the same text agrees.
    auto full = Make(typed, 11);
    TERecalcFrom(full->handle(), 0);
    EXPECT_EQ(full->LineStartsNow(), shifted);
}

TEST_F(TextLayout, RunsFollowInsertionsAndDeletions)
{
    struct Case {
        const char* what;
        int32_t length;       // the text length after the edit
        int32_t position;
        int32_t delta;
        std::vector<StyleRun> after;
    } cases[] = {
        // Runs 0-3 (style 0), 3-6 (1), 6-9 (2) of a 9-byte text.
        {"insert inside a run", 11, 4, 2, {{0, 0}, {3, 1}, {8, 2}, {12, 0xFFFF}}},
        {"insert at a run start takes the style before", 10, 3, 1, {{0, 0}, {4, 1}, {7, 2}, {11, 0xFFFF}}},
        {"insert at 0", 10, 0, 1, {{0, 0}, {4, 1}, {7, 2}, {11, 0xFFFF}}},
        {"delete inside a run", 8, 5, -1, {{0, 0}, {3, 1}, {5, 2}, {9, 0xFFFF}}},
        {"delete a whole run", 6, 4, -3, {{0, 0}, {3, 2}, {7, 0xFFFF}}},
        {"delete across a boundary", 7, 3, -2, {{0, 0}, {2, 1}, {4, 2}, {8, 0xFFFF}}},
        {"delete the last run", 6, 7, -3, {{0, 0}, {3, 1}, {7, 0xFFFF}}},
        {"delete the first run", 6, 1, -3, {{0, 1}, {3, 2}, {7, 0xFFFF}}},
        {"delete everything", 0, 1, -9, {{0, 2}, {1, 0xFFFF}}},
    };
    for (const Case& c : cases) {
        RecordBuilder b("abcdefghi");
        b.Styles({PlainStyle(mono_, 10), PlainStyle(mono_, 12), PlainStyle(mono_, 14)});
        b.Runs({{0, 0}, {3, 1}, {6, 2}});
        b.record()->textLength = c.length;
        TEAdjustRunsForEdit(b.handle(), c.position, c.delta);
        std::vector<StyleRun> runs = b.RunsNow();
        ASSERT_EQ(runs.size(), c.after.size()) << c.what;
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(+runs[i].start, +c.after[i].start) << c.what << " run " << i;
            EXPECT_EQ(+runs[i].styleIndex, +c.after[i].styleIndex) << c.what << " run " << i;
        }
    }
}

TEST_F(TextLayout, WordBreaksStopAtBlanksTabsAndReturns)
{
    RecordBuilder b("one two\tthree\rfour  five");
    struct Case {
        int32_t offset;
        int16_t direction;
        int32_t boundary;
    } cases[] = {
        {0, 1, 3}, {3, 1, 7}, {4, 1, 7}, {6, 1, 7}, {7, 1, 13}, {14, 1, 18}, {18, 1, 24},
        {7, -1, 4}, {5, -1, 4}, {3, -1, 0}, {24, -1, 20}, {20, -1, 14}, {19, -1, 14},
        {-5, -1, 0}, {30, 1, 24},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TEFindWordBreak(b.handle(), c.offset, c.direction), c.boundary)
            << c.offset << " towards " << c.direction;
}

TEST_F(TextLayout, InsertedTextTakesTheStyleBeforeItAndIsLaidOut)
{
    auto b = Make("abcd", 20);
    b->Styles({PlainStyle(mono_, 10), PlainStyle(mono_, 10)});
    b->Runs({{0, 0}, {2, 1}});
    TERecalcFrom(b->handle(), 0);
    TextEditRecord* r = b->record();
    r->selStart = 2;
    r->selEnd = 2;
    TEInsertRawText("\rXY", 3, b->handle());
    EXPECT_EQ(b->TextNow(), "ab\rXYcd");
    r = b->record();
    EXPECT_EQ(+r->selStart, 5);
    EXPECT_EQ(+r->selEnd, 5);
    EXPECT_TRUE(SameRuns(b->RunsNow(), {{0, 0}, {5, 1}, {8, 0xFFFF}}));
    EXPECT_EQ(b->LineStartsNow(), (std::vector<int32_t>{0, 3, 7}));

    // Nothing happens for no bytes, nor when the text cannot grow.
    TEInsertRawText("Q", 0, b->handle());
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    TEInsertRawText("QQQQQQQQQQQQQQQQQQQQ", 20, b->handle());
    WinplatResetMemoryTesting();
    EXPECT_EQ(b->TextNow(), "ab\rXYcd");
    EXPECT_EQ(+b->record()->selStart, 5);
}

TEST_F(TextLayout, TheEditedTextWidensThePendingUpdateRectangle)
{
    auto b = Make("abc", 20);
    Handle kept = TheDocumentState().textEditRecord;
    TheDocumentState().textEditRecord = b->handle();
    b->record()->largestAscent = 10 * kFixedOne;
    uint8_t* pending = AppGlobalAddress(kAppGlobalPendingInval);
    ASSERT_NE(pending, nullptr);
    RECT empty{0, 0, 0, 0};
    std::memcpy(pending, &empty, sizeof empty);
    RECT first{20, 10, 60, 30};
    TEInvalTextRect(&first, b->handle());
    RECT second{50, 40, 70, 50};
    TEInvalTextRect(&second, b->handle());
    RECT now;
    std::memcpy(&now, pending, sizeof now);
    // Half the largest ascent plus one on either side.
    EXPECT_EQ(now.left, 14);
    EXPECT_EQ(now.right, 76);
    EXPECT_EQ(now.top, 10);
    EXPECT_EQ(now.bottom, 50);

    // Another record leaves it alone.
    RecordBuilder other("x");
    RECT far{300, 300, 310, 310};
    TEInvalTextRect(&far, other.handle());
    std::memcpy(&now, pending, sizeof now);
    EXPECT_EQ(now.right, 76);
    TheDocumentState().textEditRecord = kept;
}

} // namespace
