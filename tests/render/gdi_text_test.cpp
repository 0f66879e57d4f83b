// Text through the port: effect widths, outline and shadow glyphs, and extra
// spacing gathered into whole pixels.
#include <string>

#include "core/app_globals.h"
#include "render/gdi_text_procs.h"
#include "render/port_text_state.h"
#include "render/view_mapping.h"
#include "text/text_runs.h"
#include "tests/render/gdi_port_fixture.h"
#include "win/gdi_font.h"

namespace {

class GdiTextTest : public GdiPortTest {
protected:
    void SetUp() override
    {
        GdiPortTest::SetUp();
        font_ = CreateFont(-20, 0, 0, 0, 400, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
        ASSERT_NE(font_, 0);
        old_ = SelectObject(dc(), font_);
        SetTextColor(dc(), kBlack);
        SetBkMode(dc(), TRANSPARENT);
        SetExtras(0, 0);
        procs()->resetTextExtra();
    }
    void TearDown() override
    {
        SetExtras(0, 0);
        SelectObject(dc(), old_);
        DeleteObject(font_);
        GdiPortTest::TearDown();
    }
    void SetExtras(Fixed perChar, Fixed perSpace)
    {
        AccessAppGlobal(kAppGlobalCharExtra, &perChar, kAppGlobalSet);
        AccessAppGlobal(kAppGlobalSpaceExtra, &perSpace, kAppGlobalSet);
    }
    // Plain text drawn by GDI itself, top-left aligned at (x, y).
    PixelSet Plain(const char* text, int x, int y)
    {
        canvas().Clear(kWhite);
        UINT align = SetTextAlign(dc(), TA_TOP | TA_LEFT);
        TextOut(dc(), x, y, text, static_cast<int>(strlen(text)));
        SetTextAlign(dc(), align);
        PixelSet set = canvas().NotWhite();
        canvas().Clear(kWhite);
        return set;
    }
    int Width(const char* text) { return LOWORD(GetTextExtent(dc(), text, static_cast<int>(strlen(text)))); }

    HFONT font_ = 0;
    HGDIOBJ old_ = 0;
};

PixelSet Shifted(const PixelSet& set, int dx, int dy)
{
    PixelSet out;
    for (auto [x, y] : set)
        out.insert({x + dx, y + dy});
    return out;
}

TEST_F(GdiTextTest, EffectWidthGrowsWithTheTextSize)
{
    const int sizes[] = {9, 10, 24, 25, 37, 38, 71, 72, 143, 144, 240};
    const int widths[] = {1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 10};
    for (size_t i = 0; i < std::size(sizes); ++i) {
        port_.textSize = static_cast<int16_t>(sizes[i]);
        EXPECT_EQ(GetTextEffectWidth(0), widths[i]) << sizes[i];
    }
    // A scaled text measures its size in the asked direction.
    port_.textSize = 20;
    port_.textScaleNumer[0] = port_.textScaleDenom[0] = port_.textScaleDenom[1] = 4;
    port_.textScaleNumer[1] = 8;
    EXPECT_EQ(GetTextEffectWidth(0), 2);
    EXPECT_EQ(GetTextEffectWidth(1), 4);
}

TEST_F(GdiTextTest, OutlineAndShadowDrawARingAroundAHollowGlyph)
{
    PixelSet plain = Plain("l", 20, 20);
    ASSERT_FALSE(plain.empty());
    PixelSet ring;
    for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        PixelSet s = Shifted(plain, dx, dy);
        ring.insert(s.begin(), s.end());
    }
    SetTextAlign(dc(), TA_TOP | TA_LEFT);
    struct Case {
        int16_t face;
        PixelSet extra;
    };
    port_.textSize = 20;
    const Case cases[] = {{kFaceOutline, {}}, {kFaceShadow, Shifted(plain, 2, 2)}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.face);
        canvas().Clear(kWhite);
        port_.textFace = k.face;
        procs()->textOut(dc(), 20, 20, "l", 1);
        PixelSet expected = ring;
        expected.insert(k.extra.begin(), k.extra.end());
        for (auto p : plain)
            expected.erase(p);
        EXPECT_EQ(canvas().NotWhite(), expected);
    }
}

TEST_F(GdiTextTest, ExtraSpacingMovesThePenInWholePixels)
{
    SetTextAlign(dc(), TA_TOP | TA_UPDATECP);
    const char* text = "iiiiiiii";
    int plain = Width(text);
    struct Case {
        Fixed perChar;
        int shift;   // pixels by the end of the run
        int splitAt; // glyphs drawn before the first whole-pixel move
        int moved;   // that move
    };
    const Case cases[] = {{kFixedOne / 4, 2, 4, 1}, {-kFixedOne / 4, -2, 5, -1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.perChar);
        canvas().Clear(kWhite);
        SetExtras(k.perChar, 0);
        procs()->resetTextExtra();
        MoveTo(dc(), 10, 20);
        procs()->drawTextRun(text, 8);
        EXPECT_EQ(LOWORD(GetCurrentPosition(dc())), 10 + plain + k.shift);
        // The first glyphs land where plain text does, the next after the move.
        std::string head(text, k.splitAt);
        PixelSet drawn = canvas().NotWhite();
        PixelSet first = Plain(head.c_str(), 10, 20);
        for (auto p : first)
            EXPECT_TRUE(drawn.count(p)) << p.first;
        std::string next(text + k.splitAt, 1);
        PixelSet second = Plain(next.c_str(), 10 + Width(head.c_str()) + k.moved, 20);
        for (auto p : second)
            EXPECT_TRUE(drawn.count(p)) << p.first;
    }
}

TEST_F(GdiTextTest, UnderlinedGapsStayUnderlinedAcrossRuns)
{
    HFONT underlined = CreateFont(-20, 0, 0, 0, 400, 0, 1, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    SelectObject(dc(), underlined);
    port_.textFace = kFaceUnderline;
    TEXTMETRIC tm;
    GetTextMetrics(dc(), &tm);
    port_.spaceWidth = static_cast<Fixed>(Width(" ")) << 16;
    SetTextAlign(dc(), TA_TOP | TA_UPDATECP);
    SetExtras(3 * kFixedOne, 0);
    MoveTo(dc(), 5, 10);
    procs()->drawTextRun("ab", 2);
    procs()->drawTextRun("cd", 2);
    int end = LOWORD(GetCurrentPosition(dc()));
    EXPECT_EQ(end, 5 + Width("abcd") + 12);
    // Some row below the baseline is black all the way from the start to the
    // last glyph: the underline crosses every gap, the one after "b" too.
    bool continuous = false;
    for (int y = 10 + tm.tmAscent; y < 10 + tm.tmHeight && !continuous; ++y) {
        bool all = true;
        for (int x = 6; x < end - 4; ++x)
            all = all && canvas().At(x, y) == kBlack;
        continuous = all;
    }
    EXPECT_TRUE(continuous);
    SelectObject(dc(), font_);
    DeleteObject(underlined);
}

TEST_F(GdiTextTest, MeasureCountsExtrasAndEffectsPerGlyph)
{
    const char* text = "ab cd";
    TextRangeRecord range = {text, 1, 3, {}, kFixedOne / 2};  // "b c"
    SetExtras(kFixedOne, 2 * kFixedOne);
    Fixed base = static_cast<Fixed>(Width("b c")) << 16;
    EXPECT_EQ(procs()->measureText(&range), base + 2 * (kFixedOne + kFixedOne / 2) + 2 * kFixedOne + kFixedOne / 2);
    port_.textFace = kFaceOutline;
    EXPECT_EQ(procs()->measureText(&range),
              base + 2 * (kFixedOne + kFixedOne / 2) + 2 * kFixedOne + kFixedOne / 2 + 4 * kFixedOne);
    range.length = 0;
    EXPECT_EQ(procs()->measureText(&range), 0);
}

TEST_F(GdiTextTest, FontMetricsMakeRoomForEffects)
{
    TEXTMETRIC tm;
    GetTextMetrics(dc(), &tm);
    PortFontMetricsRecord m;
    procs()->fontMetrics(&m);
    EXPECT_EQ(m.ascent, static_cast<Fixed>(tm.tmAscent) << 16);
    EXPECT_EQ(m.leading, 0);
    port_.textFace = kFaceOutline;
    procs()->fontMetrics(&m);
    EXPECT_EQ(m.ascent, static_cast<Fixed>(tm.tmAscent + 1) << 16);
    EXPECT_EQ(m.descent, static_cast<Fixed>(tm.tmDescent + 1) << 16);
    port_.textFace = kFaceShadow;
    port_.textSize = 30;
    procs()->fontMetrics(&m);
    EXPECT_EQ(m.descent, static_cast<Fixed>(tm.tmDescent + 3) << 16);
}

}  // namespace

namespace {

// Text at document points, in the port's own font from the font cache.
class GdiPortTextTest : public GdiPortTest {
protected:
    void SetUp() override
    {
        GdiPortTest::SetUp();
        NewPortFontCache();
        port_.textSize = 20;
        SetTextAlign(dc(), TA_TOP);
    }
    void TearDown() override
    {
        DisposePortFontCache();
        GdiPortTest::TearDown();
    }
};

TEST_F(GdiPortTextTest, AlignmentPlacesTheTextAndThePenFollowsIt)
{
    Fixed width = procs()->textWidth(2, "Hi");
    ASSERT_GT(width, 10 * kFixedOne);
    int w = RoundFixedToPixel(width);
    struct Case {
        int16_t align;
        int left;
    };
    const Case cases[] = {{0, 40}, {-1, 40 - w}, {1, 40 - RoundFixedToPixel(width / 2)}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.align);
        canvas().Clear(kWhite);
        procs()->setTextAlign(k.align);
        LongPt at = Pt(40, 50);
        procs()->drawText(0, nullptr, &at, 2, "Hi");
        RECT box = Bounds(canvas().NotWhite());
        EXPECT_GE(box.left, k.left);
        EXPECT_LE(box.left, k.left + 3);
        EXPECT_LE(box.right, k.left + w + 1);
        EXPECT_LE(box.bottom, 51);  // baseline alignment: the glyphs stand on y 50
        LongPt pen = port_.penLocation;
        EXPECT_EQ(pen.h, Fx(k.left + w));
        EXPECT_EQ(+port_.textSize, 20);
    }
}

TEST_F(GdiPortTextTest, OutlineTextMeasuresTwoPixelsMorePerGlyph)
{
    Fixed plain = procs()->textWidth(3, "a b");
    port_.textFace = kFaceOutline;
    EXPECT_EQ(procs()->textWidth(3, "a b"), plain + 4 * kFixedOne);
    port_.textFace = kFaceShadow;
    EXPECT_EQ(procs()->textWidth(3, "a b"), plain + 2 * (GetTextEffectWidth(0) + 1) * kFixedOne);
}

}  // namespace

namespace {

TEST_F(GdiTextTest, TextLineOfALastLineOnlyStyleDrawsTheLastLine)
{
    SetTextAlign(dc(), TA_TOP | TA_UPDATECP);
    TextLayoutState state = {};
    StyleRunWalker walker = {};
    state.drawingFlags = 0x10;
    state.lineCount = 3;
    struct Case {
        int32_t lineIndex;
        bool drawn;
    };
    for (Case k : {Case{0, false}, Case{2, true}}) {
        SCOPED_TRACE(k.lineIndex);
        canvas().Clear(kWhite);
        walker.lineIndex = k.lineIndex;
        MoveTo(dc(), 10, 10);
        procs()->drawTextLine(3, "ab\r", &walker, &state);
        EXPECT_EQ(!canvas().NotWhite().empty(), k.drawn);
        int end = LOWORD(GetCurrentPosition(dc()));
        EXPECT_EQ(end, k.drawn ? 10 + Width("ab") : 10);  // the carriage return is left out
        LongPt pen = port_.penLocation;
        EXPECT_EQ(pen.h, Fx(end));
    }
}

}  // namespace
