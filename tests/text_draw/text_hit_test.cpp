// Measuring and hit testing: clicks to offsets, offsets to caret boxes, and
// the run walker's scaling.
#include <gtest/gtest.h>

#include "render/draw_port.h"
#include "render/port_procs.h"
#include "tests/text_draw/text_draw_fixture.h"
#include "text/text_draw.h"
#include "text/text_hit.h"

namespace {

constexpr Fixed kOne = 0x10000;

class TextHit : public TextDrawTest {
protected:
    // The offset under a window point of the record.
    int32_t OffsetAt(RecordBuilder& b, int x, int y)
    {
        TextLayoutState state{};
        Handle buffer = TELockState(b.handle(), &state);
        StyleRunWalker walker;
        int16_t line = 0;
        POINT p = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
        int32_t offset = TEPointToOffset(nullptr, &p, &line, &state, &walker);
        TEReleaseState(b.handle(), &state, buffer);
        EndDrawingFreeFontCache(state.fontCache);
        return offset;
    }
    RECT CaretAt(RecordBuilder& b, int32_t offset)
    {
        TextLayoutState state{};
        Handle buffer = TELockState(b.handle(), &state);
        RECT box{};
        TEOffsetToPoint(b.handle(), offset, &box, 3, nullptr, &state);
        TEReleaseState(b.handle(), &state, buffer);
        EndDrawingFreeFontCache(state.fontCache);
        return box;
    }
};

TEST_F(TextHit, ClicksFindTheNearestCharacterBoundary)
{
    // Two lines of fixed-pitch text at the box's left edge (x 20).
    RecordBuilder b("abcd\rwx\tyz", RECT{20, 10, 320, 100});
    b.Styles({PlainStyle(mono_, 20)});
    b.Lines({0, 5, 10});
    Tabs(b, {TabPlacement{40 * kOne, static_cast<uint16_t>(kTabNoLeader << 8)}});
    LayOut(b);
    int w = MonoAdvance(20);
    int line1 = 10 + (static_cast<LineMetrics*>(HLock(b.record()->lineMetrics))[0].height >> 16) + 5;
    int tab = 20 + 2 * w;  // the tab's gap starts after "wx"
    struct Case {
        const char* what;
        int x, y;
        int32_t offset;
    };
    const Case cases[] = {
        {"left half of the first character", 20 + w / 4, 15, 0},
        {"right half of the first character", 20 + 3 * w / 4, 15, 1},
        {"right of the middle of the last character", 20 + 3 * w + 3 * w / 4, 15, 4},
        {"past the line's end: the next line's start, which a click takes back", 300, 15, 5},
        {"left half of a tab", tab + 5, line1, 7},
        {"right half of a tab", tab + 35, line1, 7},
        {"after the tab", tab + 40 + w / 4, line1, 8},
        {"above the text", 30, 2, 0},
        {"below the last line", 30, 99, 10},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(OffsetAt(b, k.x, k.y), k.offset);
    }
}

TEST_F(TextHit, CaretBoxStandsAtTheCharacterPosition)
{
    RecordBuilder b("abcd\r", RECT{20, 10, 320, 100});
    b.Styles({PlainStyle(mono_, 20)});
    b.Lines({0, 5});
    LayOut(b);
    int w = MonoAdvance(20);
    auto* metrics = static_cast<LineMetrics*>(HLock(b.record()->lineMetrics));
    int height = metrics[0].height >> 16;
    RECT first = CaretAt(b, 0);
    EXPECT_EQ(first.left, 20);
    EXPECT_EQ(first.right, 21);
    EXPECT_EQ(first.top, 10);
    EXPECT_EQ(first.bottom, 10 + height);
    RECT third = CaretAt(b, 3);
    EXPECT_EQ(third.left, 20 + 3 * w);
    // After a final carriage return the caret stands on a new line below.
    RECT after = CaretAt(b, 5);
    EXPECT_EQ(after.left, 20);
    EXPECT_EQ(after.top, 10 + height);
    EXPECT_EQ(after.bottom, 10 + 2 * height);
}

TEST_F(TextHit, RightAndCentredCaretsFollowTheDrawnText)
{
    RecordBuilder b("abcd", RECT{20, 10, 320, 100});
    b.Styles({PlainStyle(mono_, 20)});
    b.Lines({0, 4});
    LayOut(b);
    int w = MonoAdvance(20);
    b.record()->justification = -1;
    EXPECT_EQ(CaretAt(b, 4).left, 320);
    EXPECT_EQ(CaretAt(b, 0).left, 320 - 4 * w);
    b.record()->justification = 1;
    EXPECT_EQ(CaretAt(b, 0).left, 20 + (300 - 4 * w) / 2);
    // A click in the middle of the centred text's second character.
    EXPECT_EQ(OffsetAt(b, 20 + (300 - 4 * w) / 2 + w + w / 4, 15), 1);
}

TEST_F(TextHit, ScaledStylesScaleTrackingNotTheFontSize)
{
    // A style scaled 2/1 keeps its size for the font (the port scales) and
    // doubles its tracking; a 200% view doubles the size handed over.
    RecordBuilder b("ab", RECT{20, 10, 320, 100});
    TextStyle style = PlainStyle(mono_, 20);
    style.scaleNumeratorH = 2;
    style.tracking = 3 * kOne;
    b.Styles({style});
    b.Lines({0, 2});
    TextLayoutState state{};
    Handle buffer = TELockState(b.handle(), &state);
    StyleRunWalker walker;
    TEBeginLineWalk(0, &walker, &state);
    EXPECT_EQ(walker.tracking, 6 * kOne);
    EXPECT_EQ(walker.ratioH, 2 * kOne);
    EXPECT_EQ(+CurrentPort()->textSize, 20);
    EXPECT_NE(walker.flags & kWalkerScaled, 0);
    state.viewScale = 2 * kOne;
    TEBeginLineWalk(0, &walker, &state);
    EXPECT_EQ(walker.tracking, 12 * kOne);
    EXPECT_EQ(+CurrentPort()->textSize, 40);
    TEReleaseState(b.handle(), &state, buffer);
    EndDrawingFreeFontCache(state.fontCache);
}

TEST_F(TextHit, TrackingWidensEveryCharacterButTheLineLosesOneAmount)
{
    RecordBuilder b("abcd", RECT{20, 10, 320, 100});
    TextStyle style = PlainStyle(mono_, 20);
    style.tracking = 2 * kOne;
    b.Styles({style});
    b.Lines({0, 4});
    int w = MonoAdvance(20);
    TextLayoutState state{};
    Handle buffer = TELockState(b.handle(), &state);
    StyleRunWalker walker;
    TEBeginLineWalk(0, &walker, &state);
    EXPECT_EQ(TEMeasureText(state.text, 4, &walker), (4 * w + 8) * kOne);
    TEBeginLineWalk(0, &walker, &state);
    EXPECT_EQ(TEMeasureLine(&state, 0, &walker), (4 * w + 6) * kOne);
    EXPECT_EQ(TEMeasureLine(&state, 5, &walker), 0);
    TEReleaseState(b.handle(), &state, buffer);
    EndDrawingFreeFontCache(state.fontCache);
}

TEST_F(TextHit, AZoomedViewDrawsAndHitsAtItsScale)
{
    RecordBuilder b("abcd", RECT{10, 5, 160, 60});
    b.Styles({PlainStyle(mono_, 20)});
    b.Lines({0, 4});
    LayOut(b);
    int natural = static_cast<PackedLong*>(HLock(b.record()->lineWidths))[0] >> 16;
    LivePortProcs()->setScale(2 * kOne, 2 * kOne);
    ClearSurface();
    TEDrawLineRange(b.handle(), 0, 0, 0);
    SavePng("zoom_200.png");
    // The glyphs' ink stands inside their advances, by their side bearings.
    int monoAt40 = MonoAdvance(40);
    auto [left, right] = InkSpan(0, 200);
    EXPECT_NEAR(left, 21, monoAt40 / 4);
    EXPECT_NEAR(right - left, 2 * natural, monoAt40 / 2);
    EXPECT_GT(right - left, 3 * natural / 2);
    // The caret of offset 2 and a click there agree with the drawing.
    EXPECT_EQ(CaretAt(b, 2).left, 20 + 2 * monoAt40);
    EXPECT_EQ(OffsetAt(b, 20 + 2 * monoAt40 + monoAt40 / 4, 20), 2);
    LivePortProcs()->setScale(kOne, kOne);
}

} // namespace
