// Layout measures as drawing does (case styles), and Japanese text breaks by
// the kinsoku rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_globals.h"
#include "tests/text_core/text_fixture.h"
#include "text/case_styles.h"
#include "text/japanese.h"
#include "text/text_layout.h"
#include "text/text_measure.h"
#include "text/text_runs.h"

namespace {

class LayoutMeasuresAsDrawn : public TextPortTest {};

// The natural width layout stores for each line against the width the
// drawing side measures for the same line.
TEST_F(LayoutMeasuresAsDrawn, CaseStyledLinesHaveTheWidthsTheyAreDrawnWith)
{
    struct Case {
        const char* what;
        uint32_t caseFlags;
    } cases[] = {
        {"small capitals", kCaseSmallCaps},
        {"all capitals", kCaseAllCaps},
        {"title case", kCaseTitle},
        {"small capitals of lower case", kCaseSmallCaps | kCaseLower},
    };
    const std::string text = "the quick brown fox jumps over the lazy dog and keeps running far away";
    for (const Case& c : cases) {
        RecordBuilder plain(text, RECT{10, 10, 170, 30});
        plain.Styles({PlainStyle(sans_, 14)});
        TERecalcFrom(plain.handle(), 0);
        RecordBuilder b(text, RECT{10, 10, 170, 30});
        TextStyle style = PlainStyle(sans_, 14);
        style.caseFlags = c.caseFlags;
        b.Styles({style});
        TERecalcFrom(b.handle(), 0);
        TextEditRecord* r = b.record();
        ASSERT_GT(r->lineCount, 1) << c.what;
        if (c.caseFlags & (kCaseAllCaps | kCaseSmallCaps))
            EXPECT_NE(b.LineStartsNow(), plain.LineStartsNow()) << c.what << ": capitals are wider";

        TextLayoutState state{};
        Handle buffer = TELockState(b.handle(), &state);
        for (int16_t line = 0; line < state.lineCount; ++line) {
            StyleRunWalker walker;
            TEBeginLineWalk(line, &walker, &state);
            Fixed drawn = TEMeasureLine(&state, line, &walker) + walker.tracking;
            Fixed laid = static_cast<Fixed>(static_cast<const PackedLong*>(HLock(b.record()->lineWidths))[line]);
            EXPECT_EQ(laid, drawn) << c.what << " line " << line;
            EXPECT_LE(laid, 160 * kFixedOne) << c.what << " line " << line;
        }
        TEReleaseState(b.handle(), &state, buffer);
        EndDrawingFreeFontCache(state.fontCache);
        // The stored text keeps its own case.
        EXPECT_EQ(b.TextNow(), text) << c.what;
    }
}

class KinsokuLayout : public TextPortTest {
protected:
    void SetUp() override
    {
        TextPortTest::SetUp();
        // The installed Japanese font (double-byte, Shift-JIS).
        gothic_ = FontNumber("IPAGothic");
        SetAppGlobalByte(kAppGlobalJapanese, 1);
    }
    void TearDown() override
    {
        SetAppGlobalByte(kAppGlobalJapanese, 0);
        ReleaseJapaneseResources();
        TextPortTest::TearDown();
    }
    // The width of one full-width character at size 10, in points.
    int FullWidth()
    {
        RecordBuilder b("\x82\xa0", RECT{0, 0, 200, 20});
        b.Styles({PlainStyle(gothic_, 10)});
        TERecalcFrom(b.handle(), 0);
        return static_cast<const PackedLong*>(HLock(b.record()->lineWidths))[0] >> 16;
    }
    int16_t gothic_ = 0;
};

TEST_F(KinsokuLayout, NoLineStartsWithAClosingMarkOrSmallKanaNorEndsWithAnOpeningBracket)
{
    int w = FullWidth();
    ASSERT_GT(w, 5);
    // Five full-width characters fit on a line.
    struct Case {
        const char* what;
        std::string text;
        std::vector<int32_t> starts;
    } cases[] = {
        {"plain kana break where they overflow", "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9\x82\xab",
         {0, 10, 14}},
        {"a full stop takes the character before it down",
         "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x81\x42\x82\xa9", {0, 8, 14}},
        {"a closing corner bracket takes the character before it down",
         "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x81\x76\x82\xa9", {0, 8, 14}},
        {"a small katakana ya after a double-byte character moves back two bytes",
         "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x83\x41\x83\x83\x82\xa9", {0, 8, 14}},
        {"an opening corner bracket at the line end goes down",
         "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x81\x75\x82\xa8\x82\xa9", {0, 8, 14}},
        {"a single-byte closing parenthesis stays off the line start",
         "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8)\x82\xa9", {0, 8, 13}},
    };
    for (const Case& c : cases) {
        RecordBuilder b(c.text, RECT{0, 0, static_cast<int16_t>(5 * w + 2), 20});
        b.Styles({PlainStyle(gothic_, 10)});
        TERecalcFrom(b.handle(), 0);
        EXPECT_EQ(b.LineStartsNow(), c.starts) << c.what;
        // The first line's width is that of the characters it kept.
        Fixed first = static_cast<const PackedLong*>(HLock(b.record()->lineWidths))[0];
        EXPECT_EQ(first >> 16, (c.starts[1] / 2) * w) << c.what;
    }
}

TEST_F(KinsokuLayout, JapaneseWordsEndAtTheWordBreakTable)
{
    // "abc,def" then two kana then a blank and a kana.
    RecordBuilder b("abc,def\x82\xa0\x82\xa2 \x82\xa4", RECT{0, 0, 200, 20});
    b.Styles({PlainStyle(gothic_, 10)});
    struct Case {
        int32_t offset;
        int16_t direction;
        int32_t expected;
    } cases[] = {
        {0, 1, 3},    // to the comma
        {4, 1, 11},   // letters and kana are one word up to the blank
        {11, 1, 14},  // the kana after the blank runs to the text end
        {10, -1, 3},  // backwards, the comma itself (not one after it)
        {-3, -1, 0},
        {40, 1, 14},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TEFindWordBreak(b.handle(), c.offset, c.direction), c.expected)
            << c.offset << " " << c.direction;
}

} // namespace
