// Drawing laid-out lines: justification, tabs and leaders, baseline shift and
// case styles, checked on the drawn pixels.
#include <gtest/gtest.h>

#include "tests/text_draw/text_draw_fixture.h"
#include "text/case_styles.h"
#include "text/text_draw.h"
#include "text/text_hit.h"

namespace {

constexpr Fixed kOne = 0x10000;

class TextLines : public TextDrawTest {
protected:
    void Draw(RecordBuilder& b)
    {
        ClearSurface();
        TEDrawLineRange(b.handle(), 0, static_cast<int16_t>(b.record()->lineCount - 1), 0);
    }
    // The pixel band of a line, from its metrics.
    std::pair<int, int> LineRows(RecordBuilder& b, int line)
    {
        auto* m = static_cast<LineMetrics*>(HLock(b.record()->lineMetrics));
        int top = b.record()->destination.top;
        for (int i = 0; i < line; ++i)
            top += m[i].height >> 16;
        return {top, top + (m[line].height >> 16)};
    }
};

TEST_F(TextLines, JustificationPlacesEachLineInItsBox)
{
    struct Case {
        int16_t justification;
        const char* name;
    };
    for (Case k : {Case{0, "left"}, Case{-1, "right"}, Case{1, "centre"}, Case{4, "full"}}) {
        SCOPED_TRACE(k.name);
        RecordBuilder b("ab cd ef gh ij kl\rmn", RECT{20, 10, 320, 100});
        b.Styles({PlainStyle(mono_, 20)});
        b.Lines({0, 9, 18, 20});
        LayOut(b);
        b.record()->justification = k.justification;
        Draw(b);
        SavePng((std::string("justify_") + k.name + ".png").c_str());
        auto [top0, bottom0] = LineRows(b, 0);
        auto [left, right] = InkSpan(top0, bottom0);
        int width = (static_cast<Fixed>(static_cast<PackedLong*>(HLock(b.record()->lineWidths))[0]) >> 16);
        ASSERT_GT(left, 0);
        switch (k.justification) {
        case 0:
            EXPECT_NEAR(left, 21, 2);
            EXPECT_NEAR(right - left, width, 3);
            break;
        case -1:
            EXPECT_NEAR(right, 320, 3);
            break;
        case 1:
            EXPECT_NEAR((left + right) / 2, 170, 3);
            break;
        case 4:
            // A line that does not end a paragraph fills the box; the
            // paragraph's last line stays as it is.
            EXPECT_NEAR(left, 21, 2);
            EXPECT_NEAR(right, 320, 3);
            auto [top1, bottom1] = LineRows(b, 1);
            auto [left1, right1] = InkSpan(top1, bottom1);
            int width1 = static_cast<PackedLong*>(HLock(b.record()->lineWidths))[1] >> 16;
            EXPECT_NEAR(right1 - left1, width1, 3);
            break;
        }
    }
}

TEST_F(TextLines, FullJustificationSpreadsABlanklessLineOverItsCharacters)
{
    RecordBuilder b("abcdefgh", RECT{20, 10, 320, 100});
    b.Styles({PlainStyle(mono_, 20)});
    b.Lines({0, 8});
    LayOut(b);
    b.record()->justification = 4;
    // The text's last line is left alone, unless the text goes on elsewhere:
    // here the line is the last, so it keeps its width.
    Draw(b);
    auto [top, bottom] = LineRows(b, 0);
    auto [left, right] = InkSpan(top, bottom);
    int natural = static_cast<PackedLong*>(HLock(b.record()->lineWidths))[0] >> 16;
    EXPECT_NEAR(right - left, natural, 3);

    // A line that is not the last is widened through its characters.
    b.Text("abcdefghij");
    b.Lines({0, 8, 10});
    LayOut(b);
    b.record()->justification = 4;
    Draw(b);
    SavePng("justify_no_blanks.png");
    auto [t0, b0] = LineRows(b, 0);
    auto [l0, r0] = InkSpan(t0, b0);
    EXPECT_NEAR(r0, 320, 3);
    EXPECT_NEAR(l0, 21, 2);
}

TEST_F(TextLines, TabLeaderFillsTheGapWithWholeLeaders)
{
    RecordBuilder b("ab\tcd", RECT{20, 10, 320, 100});
    b.Styles({PlainStyle(mono_, 20)});
    b.Lines({0, 5});
    int advance = 100;
    uint16_t dots = static_cast<uint16_t>(('.' << 8) | kTabLeft);
    Tabs(b, {TabPlacement{advance * kOne, dots}});
    LayOut(b);
    Draw(b);
    SavePng("tab_leader.png");
    auto [top, bottom] = LineRows(b, 0);
    int mono = MonoAdvance(20);
    int gapStart = 21 + 2 * mono;
    // The text after the tab starts at the tab's advance.
    std::vector<bool> ink = InkColumns(top, bottom);
    int after = -1;
    for (int x = gapStart + advance - 2; x < 400; ++x) {
        if (ink[x]) {
            after = x;
            break;
        }
    }
    EXPECT_NEAR(after, gapStart + advance, 3);
    // Leaders stand in the gap, and only whole ones: the gap holds
    // advance / width dots, the last ending before the gap's end.
    int dotsDrawn = 0;
    bool in = false;
    for (int x = gapStart; x < gapStart + advance; ++x) {
        if (ink[x] && !in)
            ++dotsDrawn;
        in = ink[x];
    }
    EXPECT_EQ(dotsDrawn, advance / mono);

    // Without a leader the gap stays empty.
    Tabs(b, {TabPlacement{advance * kOne, static_cast<uint16_t>(kTabNoLeader << 8)}});
    Draw(b);
    EXPECT_EQ(DarkPixels(RECT{static_cast<int16_t>(gapStart + 2), static_cast<int16_t>(top),
                              static_cast<int16_t>(gapStart + advance - 2), static_cast<int16_t>(bottom)}),
              0);
}

TEST_F(TextLines, CentringIsLeftOnALineWithATab)
{
    RecordBuilder b("ab\tcd", RECT{20, 10, 320, 100});
    b.Styles({PlainStyle(mono_, 20)});
    b.Lines({0, 5});
    Tabs(b, {TabPlacement{50 * kOne, static_cast<uint16_t>(kTabNoLeader << 8)}});
    LayOut(b);
    b.record()->justification = 1;
    Draw(b);
    auto [top, bottom] = LineRows(b, 0);
    EXPECT_NEAR(InkSpan(top, bottom).first, 21, 2);
}

TEST_F(TextLines, BaselineShiftMovesTheRunDown)
{
    RecordBuilder b("aaaabbbb", RECT{20, 10, 320, 100});
    TextStyle plain = PlainStyle(mono_, 20);
    TextStyle shifted = plain;
    shifted.baselineShift = 8 * kOne;
    b.Styles({plain, shifted});
    b.Runs({{0, 0}, {4, 1}});
    b.Lines({0, 8});
    LayOut(b);
    Draw(b);
    SavePng("baseline_shift.png");
    int mono = MonoAdvance(20);
    auto lowest = [&](int from, int to) {
        int low = -1;
        for (int y = 0; y < 200; ++y)
            for (int x = from; x < to; ++x)
                if (GetRValue(GetPixel(dc_, x, y)) < 128)
                    low = y;
        return low;
    };
    int plainBottom = lowest(21, 21 + 4 * mono);
    int shiftedBottom = lowest(21 + 4 * mono, 21 + 8 * mono);
    EXPECT_EQ(shiftedBottom - plainBottom, 8);
}

TEST_F(TextLines, SmallCapitalsDrawLowerCaseAsReducedCapitals)
{
    // "Ab" in small capitals: the A at full size, the b as a capital B at
    // three quarters; the stored text stays as it was.
    RecordBuilder b("Ab AB", RECT{20, 10, 320, 100});
    TextStyle style = PlainStyle(sans_, 40);
    style.caseFlags = kCaseSmallCaps;
    b.Styles({style});
    b.Lines({0, 5});
    LayOut(b);
    Draw(b);
    SavePng("small_caps.png");
    EXPECT_EQ(b.TextNow(), "Ab AB");

    // Height of the glyph ink in each column range.
    auto inkHeight = [&](int from, int to) {
        int top = 200, bottom = -1;
        for (int x = from; x < to; ++x)
            for (int y = 0; y < 200; ++y)
                if (GetRValue(GetPixel(dc_, x, y)) < 128) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return bottom - top + 1;
    };
    std::vector<bool> ink = InkColumns(0, 200);
    std::vector<std::pair<int, int>> glyphs;
    for (int x = 0; x < 400; ++x) {
        if (ink[x] && (x == 0 || !ink[x - 1]))
            glyphs.push_back({x, x});
        if (ink[x])
            glyphs.back().second = x + 1;
    }
    ASSERT_EQ(glyphs.size(), 4u);
    int capital = inkHeight(glyphs[0].first, glyphs[0].second);
    int small = inkHeight(glyphs[1].first, glyphs[1].second);
    EXPECT_EQ(inkHeight(glyphs[2].first, glyphs[2].second), capital);
    EXPECT_NEAR(small * 4, capital * 3, 6);
}

TEST_F(TextLines, ErasingTheLinesFirstLeavesTheTextInItsPlace)
{
    // Typing redraws changed lines with the erase option, whose box is wider
    // than the text box; the characters must land where a plain draw puts them.
    for (int16_t justification : {0, -1, 1}) {
        SCOPED_TRACE(justification);
        RecordBuilder b("ab cd", RECT{20, 10, 320, 100});
        b.Styles({PlainStyle(mono_, 20)});
        b.Lines({0, 5});
        LayOut(b);
        b.record()->justification = justification;
        auto [top, bottom] = LineRows(b, 0);
        ClearSurface();
        TEDrawLineRange(b.handle(), 0, 0, 0);
        auto plain = InkSpan(top, bottom);
        ClearSurface();
        TEDrawLineRange(b.handle(), 0, 0, 1);
        auto erased = InkSpan(top, bottom);
        ASSERT_GT(plain.second, plain.first);
        EXPECT_EQ(erased, plain);
    }
}

TEST_F(TextLines, WhiteTextWithoutAFillIsDrawnBlackWhenTheBoxIsErased)
{
    RecordBuilder b("white", RECT{20, 10, 320, 100});
    TextStyle white = PlainStyle(mono_, 20);
    white.color = RGBColor{65535, 65535, 65535};
    b.Styles({white});
    b.Lines({0, 5});
    LayOut(b);
    b.record()->layoutFlags |= kLayoutWhiteStyle;
    ClearSurface();
    // Drawn plainly, white on white leaves nothing to see.
    TEDrawLineRange(b.handle(), 0, 0, 0);
    EXPECT_EQ(DarkPixels(RECT{0, 0, 400, 200}), 0);
    // With the erase option the white text that would stand on white is
    // drawn black.
    TEDrawLineRange(b.handle(), 0, 0, 1);
    EXPECT_GT(DarkPixels(RECT{0, 0, 400, 200}), 20);
}

TEST_F(TextLines, ATextShapeNarrowsTheLinesItCovers)
{
    RecordBuilder b("ab\rcd\ref", RECT{20, 10, 320, 100});
    b.Styles({PlainStyle(mono_, 20)});
    b.Lines({0, 3, 6, 8});
    LayOut(b);
    auto* metrics = static_cast<LineMetrics*>(HLock(b.record()->lineMetrics));
    Fixed height = metrics[0].height;
    // One band per line height; the shape covers the second line only,
    // moved 60 points in and 100 wide.
    TextLayoutExtension header{};
    header.flags = kExtensionShape;
    header.bandHeight = static_cast<int16_t>(height >> 16);
    header.start = height;
    header.end = 2 * height;
    header.bandCount = 1;
    TextShapeBand band = {60 * kOne, 100 * kOne};
    TextEditRecord* r = b.record();
    SetHandleSize(r->layoutExtension, sizeof header + sizeof band);
    r = b.record();
    auto* bytes = static_cast<uint8_t*>(HLock(r->layoutExtension));
    std::memcpy(bytes, &header, sizeof header);
    std::memcpy(bytes + sizeof header, &band, sizeof band);
    r->layoutFlags |= kLayoutExtension;
    b.record()->justification = -1;
    Draw(b);
    SavePng("text_shape.png");
    auto [t0, b0] = LineRows(b, 0);
    auto [t1, b1] = LineRows(b, 1);
    EXPECT_NEAR(InkSpan(t0, b0).second, 320, 3);      // right edge of the box
    EXPECT_NEAR(InkSpan(t1, b1).second, 20 + 160, 3);  // right edge of the band
}

} // namespace
