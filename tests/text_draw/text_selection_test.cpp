// Selections, the caret and the highlight of the edited text.
#include <gtest/gtest.h>

#include "core/app_globals.h"
#include "tests/text_draw/text_draw_fixture.h"
#include "text/text_draw.h"
#include "text/text_edit.h"
#include "text/text_hit.h"
#include "text/text_selection.h"
#include "win/gdi.h"

namespace {

class TextSelection : public TextDrawTest {
protected:
    std::unique_ptr<RecordBuilder> Laid(const char* text, std::initializer_list<int32_t> lines)
    {
        auto b = std::make_unique<RecordBuilder>(text, RECT{20, 10, 320, 150});
        b->Styles({PlainStyle(mono_, 20)});
        b->Lines(lines);
        LayOut(*b);
        return b;
    }
    // The pixels of the surface, for comparing before and after.
    std::vector<COLORREF> Pixels()
    {
        std::vector<COLORREF> out;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 400; ++x)
                out.push_back(GetPixel(dc_, x, y));
        return out;
    }
    RECT Box(HRGN region)
    {
        RECT r{};
        GetRgnBox(region, &r);
        return r;
    }
    int32_t Click(RecordBuilder& b, int x, int y, bool extend = false)
    {
        TEClick(POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)}, extend ? 1 : 0, b.handleRef());
        return b.record()->selStart;
    }
};

TEST_F(TextSelection, SetSelectionClampsIntoTheText)
{
    auto b = Laid("0123456789ab", {0, 12});
    struct Case {
        int32_t start, end, wantStart, wantEnd;
    };
    for (Case k : {Case{-5, 1000000000, 0, 12}, Case{8, 3, 8, 8}, Case{2, 5, 2, 5}, Case{20, 30, 12, 12}}) {
        TESetSelection(k.start, k.end, b->handleRef());
        EXPECT_EQ(b->record()->selStart, k.wantStart) << k.start << "," << k.end;
        EXPECT_EQ(b->record()->selEnd, k.wantEnd) << k.start << "," << k.end;
    }
}

TEST_F(TextSelection, WordBoundariesFollowTheWordCharacters)
{
    auto b = Laid("ab12 c\x85\x90" "d,e f", {0, 13});
    struct Case {
        int32_t offset;
        int32_t back, forward;
    };
    const Case cases[] = {
        {1, 0, 4},    // digits belong to the word
        {4, 4, 4},    // a blank is no word: the offset stays
        {6, 5, 9},    // 128-159 are word characters
        {9, 9, 9},    // a comma is not
        {0, 0, 4},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(TEFindWordBoundary(b->handle(), k.offset, -1), k.back) << k.offset;
        EXPECT_EQ(TEFindWordBoundary(b->handle(), k.offset, +1), k.forward) << k.offset;
    }
    EXPECT_TRUE(TEIsWordChar(8));
    EXPECT_FALSE(TEIsWordChar(0xE9));
}

TEST_F(TextSelection, ClicksSelectCharactersWordsAndLines)
{
    auto b = Laid("one two\rthree", {0, 8, 13});
    b->record()->active = 1;
    int w = MonoAdvance(20);
    int line0 = 15, line1 = 15 + (static_cast<LineMetrics*>(HLock(b->record()->lineMetrics))[0].height >> 16);
    // A plain click puts the caret at the nearest boundary.
    Click(*b, 20 + 5 * w + w / 4, line0);
    EXPECT_EQ(b->record()->selStart, 5);
    EXPECT_EQ(b->record()->selEnd, 5);
    // A click past a paragraph's end keeps the caret before its return.
    Click(*b, 300, line0);
    EXPECT_EQ(b->record()->selStart, 7);
    // A double click selects the word under the pointer.
    SetAppGlobalShort(kAppGlobalWordSelection, 1);
    Click(*b, 20 + 5 * w, line0);
    EXPECT_EQ(b->record()->selStart, 4);
    EXPECT_EQ(b->record()->selEnd, 7);
    // On a blank it selects nothing.
    Click(*b, 20 + 3 * w + w / 4, line0);
    EXPECT_EQ(b->record()->selStart, b->record()->selEnd);
    SetAppGlobalShort(kAppGlobalWordSelection, 0);
    // A triple click selects the line without its return.
    TESetLineSelection(true);
    Click(*b, 20 + w, line0);
    EXPECT_EQ(b->record()->selStart, 0);
    EXPECT_EQ(b->record()->selEnd, 7);
    TESetLineSelection(false);
    // Shift extends the selection to the clicked place on either side.
    Click(*b, 20 + 2 * w + w / 4, line1, true);
    EXPECT_EQ(b->record()->selStart, 0);
    EXPECT_EQ(b->record()->selEnd, 10);
}

TEST_F(TextSelection, HighlightCoversTheRangeAndInvertsBackCleanly)
{
    auto b = Laid("abcd\refgh\r", {0, 5, 10});
    b->record()->active = 1;
    TextDrawTest::ClearSurface();
    TEDrawLineRange(b->handle(), 0, 1, 0);
    std::vector<COLORREF> drawn = Pixels();
    int w = MonoAdvance(20);
    int height = static_cast<LineMetrics*>(HLock(b->record()->lineMetrics))[0].height >> 16;

    TEHiliteRange(b->handle(), 1, 3, 1);
    HRGN region = static_cast<HRGN>(b->record()->highlightRegion & 0xFFFF);
    ASSERT_NE(region, 0);
    RECT box = Box(region);
    EXPECT_EQ(box.left, 20 + w);
    EXPECT_EQ(box.right, 20 + 3 * w + 1);
    EXPECT_EQ(box.top, 10);
    EXPECT_EQ(box.bottom, 10 + height);
    SavePng("highlight_one_line.png");

    // Growing the selection to the text's end inverts only the difference
    // and reaches the empty line after the final return.
    TEHiliteRange(b->handle(), 1, 10, 1);
    region = static_cast<HRGN>(b->record()->highlightRegion & 0xFFFF);
    box = Box(region);
    EXPECT_EQ(box.bottom, 10 + 3 * height);
    SavePng("highlight_to_end.png");

    TEHideSelection(b->handle());
    EXPECT_EQ(b->record()->highlightRegion, 0u);
    EXPECT_EQ(Pixels(), drawn);
}

TEST_F(TextSelection, TheCaretBlinksWithExclusiveOr)
{
    auto b = Laid("abcd", {0, 4});
    std::vector<COLORREF> before = Pixels();
    TESetSelection(2, 2, b->handleRef());
    TEActivate(b->handleRef());
    EXPECT_EQ(b->record()->highlightShown, 1);
    int w = MonoAdvance(20);
    COLORREF at = GetPixel(dc_, 20 + 2 * w, 15);
    EXPECT_EQ(GetRValue(at), 0);
    RECT caret = b->record()->caretRect;
    EXPECT_EQ(caret.left, 20 + 2 * w);
    // Hidden (the same inversion again) the surface is as it was.
    TEDeactivate(b->handle());
    EXPECT_EQ(b->record()->active, 0);
    EXPECT_EQ(Pixels(), before);
    // An idle step on an inactive record does nothing.
    EXPECT_EQ(TEIdle(b->handleRef()), 0);
    EXPECT_EQ(Pixels(), before);
}

TEST_F(TextSelection, ItalicTextGetsASlantedCaret)
{
    auto b = std::make_unique<RecordBuilder>("abcd", RECT{20, 10, 320, 150});
    TextStyle italic = PlainStyle(mono_, 30);
    italic.face = 2;
    b->Styles({italic});
    b->Lines({0, 4});
    LayOut(*b);
    std::vector<COLORREF> before = Pixels();
    TESetSelection(2, 2, b->handleRef());
    TEActivate(b->handleRef());
    EXPECT_EQ(b->record()->caretShape, 0x100);
    SavePng("slanted_caret.png");
    // The line leans right: its top stands right of its bottom.
    RECT caret = b->record()->caretRect;
    auto darkX = [&](int y) {
        for (int x = caret.left - 10; x < caret.left + 10; ++x)
            if (GetRValue(GetPixel(dc_, x, y)) < 128)
                return x;
        return -1;
    };
    EXPECT_GT(darkX(caret.top + 1), darkX(caret.bottom - 2));
    TEDeactivate(b->handle());
    EXPECT_EQ(Pixels(), before);
}

TEST_F(TextSelection, GetPointGivesTheLeftAndBottomOfTheCaretBox)
{
    auto b = Laid("abcd", {0, 4});
    int w = MonoAdvance(20);
    int height = static_cast<LineMetrics*>(HLock(b->record()->lineMetrics))[0].height >> 16;
    uint32_t point = TEGetPoint(3, b->handle());
    EXPECT_EQ(static_cast<int16_t>(point & 0xFFFF), 20 + 3 * w);
    EXPECT_EQ(static_cast<int16_t>(point >> 16), 10 + height);
}

TEST_F(TextSelection, ThePointerIsOverTextOnlyOnTheEditedLines)
{
    auto b = Laid("abcd", {0, 4});
    Handle kept = TEGlobalRecord();
    TESetGlobalRecord(b->handle());
    int w = MonoAdvance(20);
    EXPECT_NE(TEIsPointOverText(POINT{static_cast<int16_t>(20 + w), 15}), 0);
    EXPECT_EQ(TEIsPointOverText(POINT{static_cast<int16_t>(20 + 5 * w + 10), 15}), 0);
    EXPECT_EQ(TEIsPointOverText(POINT{static_cast<int16_t>(20 + w), 140}), 0);
    auto empty = Laid("", {0, 0});
    TESetGlobalRecord(empty->handle());
    EXPECT_EQ(TEIsPointOverText(POINT{25, 15}), 0);
    TESetGlobalRecord(kept);
}

} // namespace
