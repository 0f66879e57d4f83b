// Vertical text: lines run down the box and stack leftwards from its right
// edge; drawing, the caret, hit testing and the highlight follow them.
#include <gtest/gtest.h>

#include <string>

#include "core/app_globals.h"
#include "tests/text_draw/text_draw_fixture.h"
#include "text/japanese.h"
#include "text/text_draw.h"
#include "text/text_hit.h"
#include "text/text_layout.h"
#include "text/text_selection.h"

namespace {

// Five hiragana (a, i, u, e, o) in Shift-JIS.
const std::string kKana = "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8";

class VerticalText : public TextDrawTest {
protected:
    void SetUp() override
    {
        TextDrawTest::SetUp();
        gothic_ = FontNumber("IPAGothic");
        SetAppGlobalByte(kAppGlobalJapanese, 1);
    }
    void TearDown() override
    {
        SetAppGlobalByte(kAppGlobalJapanese, 0);
        ReleaseJapaneseResources();
        TextDrawTest::TearDown();
    }
    // A vertical record in the box, laid out.
    std::unique_ptr<RecordBuilder> Make(const std::string& text, RECT box = RECT{200, 20, 380, 150})
    {
        auto b = std::make_unique<RecordBuilder>(text, box);
        b->Styles({PlainStyle(gothic_, 20)});
        b->record()->layoutFlags |= kLayoutVertical;
        TERecalcFrom(b->handle(), 0);
        return b;
    }
    void Draw(RecordBuilder& b)
    {
        ClearSurface();
        TEDrawLineRange(b.handle(), 0, static_cast<int16_t>(b.record()->lineCount - 1), 0);
    }
    // The first and one past the last inked row between two columns.
    std::pair<int, int> InkRows(int left, int right)
    {
        int first = -1, last = -1;
        for (int y = 0; y < 200; ++y) {
            for (int x = left; x < right; ++x) {
                COLORREF c = GetPixel(dc_, x, y);
                if (GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128) {
                    if (first < 0)
                        first = y;
                    last = y + 1;
                    break;
                }
            }
        }
        return {first, last};
    }
    Fixed LineThickness(RecordBuilder& b, int line)
    {
        return static_cast<LineMetrics*>(HLock(b.record()->lineMetrics))[line].height;
    }
    int16_t gothic_ = 0;
};

TEST_F(VerticalText, LinesRunDownTheBoxAndStackLeftwards)
{
    // Twelve kana on a box 130 points high: 20-point characters, six a line.
    std::string text = kKana + kKana + "\x82\xa0\x82\xa2";
    auto b = Make(text);
    TextEditRecord* r = b->record();
    ASSERT_EQ(r->lineCount, 2);
    EXPECT_EQ(b->LineStartsNow(), (std::vector<int32_t>{0, 12, 24}));
    // The box keeps its right edge and grows leftwards by the lines.
    int thickness = (LineThickness(*b, 0) + LineThickness(*b, 1)) >> 16;
    EXPECT_EQ(r->destination.right, 380);
    EXPECT_NEAR(r->destination.left, 380 - thickness, 1);

    Draw(*b);
    SavePng("vertical_two_lines.png");
    int column = LineThickness(*b, 0) >> 16;
    // The first line in the rightmost column, from the top down.
    auto [top0, bottom0] = InkRows(380 - column, 380);
    EXPECT_NEAR(top0, 20, 4);
    EXPECT_NEAR(bottom0, 20 + 6 * 20, 5);
    // The second line, six characters too, in the column to its left.
    auto [top1, bottom1] = InkRows(380 - 2 * column, 380 - column);
    EXPECT_NEAR(top1, 20, 4);
    EXPECT_NEAR(bottom1, 20 + 6 * 20, 5);
    // Nothing right of the box or left of the second line.
    EXPECT_EQ(InkRows(381, 400).first, -1);
    EXPECT_EQ(InkRows(0, 380 - 2 * column - 1).first, -1);
}

TEST_F(VerticalText, SingleByteCharactersLieOnTheirSide)
{
    // Four "W" down a column: their ink is taller than wide, inside the
    // column; with the vertical twin of a Japanese font and with a font that
    // has none (turned by the port).
    for (bool japanese : {true, false}) {
        SCOPED_TRACE(japanese ? "vertical font" : "turned font");
        auto b = std::make_unique<RecordBuilder>("WWWW", RECT{200, 20, 380, 150});
        b->Styles({PlainStyle(japanese ? gothic_ : sans_, 20)});
        b->record()->layoutFlags |= kLayoutVertical;
        TERecalcFrom(b->handle(), 0);
        Draw(*b);
        SavePng(japanese ? "vertical_sideways.png" : "vertical_sideways_turned.png");
        int column = LineThickness(*b, 0) >> 16;
        auto [top, bottom] = InkRows(380 - column, 380);
        auto [left, right] = InkSpan(0, 200);
        ASSERT_GT(bottom, top);
        EXPECT_NEAR(top, 20, 4);
        EXPECT_GT(bottom - top, 2 * (right - left)) << "four glyphs run down the column";
        EXPECT_GE(left, 380 - column - 1);
        EXPECT_LE(right, 381);
    }
}

TEST_F(VerticalText, TheCaretIsAcrossTheColumnAndClicksFindTheCharacter)
{
    auto b = Make(kKana + kKana + "\x82\xa0\x82\xa2");
    int column = LineThickness(*b, 0) >> 16;
    TELockedState locked(b->handle());
    struct Case {
        int32_t offset;
        int top;        // caret row
        int right;      // the column's right edge
    } cases[] = {
        {0, 20, 380},
        {4, 60, 380},
        {10, 120, 380},
        {14, 40, 380 - column},
    };
    for (const Case& c : cases) {
        RECT box;
        TEOffsetToPoint(b->handle(), c.offset, &box, 3, nullptr, &locked.state);
        EXPECT_NEAR(box.top, c.top, 1) << c.offset;
        EXPECT_EQ(box.bottom, box.top + 1) << c.offset;
        EXPECT_NEAR(box.right, c.right, 1) << c.offset;
        EXPECT_NEAR(box.right - box.left, column, 1) << c.offset;
    }
    struct Hit {
        POINT at;
        int32_t offset;
    } hits[] = {
        {{370, 24}, 0},   // upper half of the first character
        {{370, 36}, 2},   // lower half: after it
        {{370, 75}, 6},   // inside the fourth character's upper half
        {{static_cast<int16_t>(380 - column - 5), 45}, 14},  // the second line
        {{370, 5}, 0},    // above the box
    };
    for (const Hit& h : hits) {
        StyleRunWalker walker;
        int16_t line = 0;
        uint16_t flags = 0;
        EXPECT_EQ(TEPointToOffset(nullptr, &h.at, &line, &locked.state, &walker, &flags), h.offset)
            << h.at.x << "," << h.at.y;
    }
}

TEST_F(VerticalText, TheHighlightCoversTheCellsDownTheColumnAndGoesAway)
{
    auto b = Make(kKana);
    int column = LineThickness(*b, 0) >> 16;
    Draw(*b);
    TextEditRecord* r = b->record();
    r->active = 1;
    std::vector<COLORREF> before;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x)
            before.push_back(GetPixel(dc_, x, y));
    // Characters 1 and 2 (bytes 2..6).
    TEHiliteRange(b->handle(), 2, 6, 1);
    SavePng("vertical_highlight.png");
    // Background inside the band turned dark, outside it stayed white.
    auto dark = [&](int x, int y) { return GetRValue(GetPixel(dc_, x, y)) < 128; };
    int x = 380 - 1;
    EXPECT_TRUE(dark(x, 41));
    EXPECT_TRUE(dark(x, 79));
    EXPECT_FALSE(dark(x, 38));
    EXPECT_FALSE(dark(x, 82));
    EXPECT_TRUE(dark(380 - column + 1, 60));
    EXPECT_FALSE(dark(380 - column - 2, 60));
    TEHideSelection(b->handle());
    std::vector<COLORREF> after;
    for (int y = 0; y < 200; ++y)
        for (int x2 = 0; x2 < 400; ++x2)
            after.push_back(GetPixel(dc_, x2, y));
    EXPECT_EQ(after, before);
}

TEST_F(VerticalText, JustifyBlanksFollowACharacterWhileTheExtraLasts)
{
    auto b = Make("ab");
    TELockedState locked(b->handle());
    StyleRunWalker walker;
    TEBeginLineWalk(0, &walker, &locked.state);
    char out[16];
    walker.charExtra = 0;
    EXPECT_EQ(TEAppendJustifyBlanks("a", 1, out, sizeof out, &walker), 1);
    char blank = ' ';
    Fixed width = TEMeasureText(&blank, 1, &walker);
    walker.charExtra = 3 * width + width / 2;
    int16_t n = TEAppendJustifyBlanks("\x82\xa0", 2, out, sizeof out, &walker);
    EXPECT_EQ(std::string(out, n), std::string("\x82\xa0   "));
    EXPECT_EQ(TEAppendJustifyBlanks("a", 1, out, 3, &walker), 3) << "no more than the room";
}

} // namespace
