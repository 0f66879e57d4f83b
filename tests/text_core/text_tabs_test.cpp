// Tab stops and placements, and the text shape's line insets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/text_core/text_fixture.h"
#include "text/text_layout.h"
#include "text/text_tabs.h"

namespace {

// Checks where tabs and line insets fall, mostly by laying out a small record and comparing it
// with positions worked out from the width of one mono character. Make builds a record with a
// given box and tab ruler, TERecalcFrom fills in the placements, and Advance reads them back.
// ShapeBlock builds the extension data that narrows lines; it takes effect in layout once it is
// copied into the record's handle and kLayoutExtension is set. The later tests lock a layout state
// and compare its placements with the record's.
class TextTabs : public TextPortTest {
protected:
    void SetUp() override
    {
        TextPortTest::SetUp();
        a_ = MonoAdvance(10);
    }

    // A record in a box `width` points wide whose ruler has these stops.
    std::unique_ptr<RecordBuilder> Make(const std::string& text, int width, std::vector<TabStop> stops)
    {
        auto b = std::make_unique<RecordBuilder>(text, RECT{0, 0, static_cast<int16_t>(width), 40});
        b->Styles({PlainStyle(mono_, 10)});
        TextEditRecord* r = b->record();
        Handle ruler = r->tabRuler;
        // The ruler is a header followed directly by its stops. It is resized before it is locked,
        // because resizing may move the block.
        SetHandleSize(&ruler, static_cast<int32_t>(sizeof(TabRuler) + sizeof(TabStop) * stops.size()));
        auto* tr = static_cast<TabRuler*>(HLock(ruler));
        // Past the last stop, tabs go to multiples of 36 points; with no stops that applies from
        // the start of the line.
        tr->interval = 36 * kFixedOne;
        tr->stopCount = static_cast<uint16_t>(stops.size());
        for (size_t i = 0; i < stops.size(); ++i)
            TETabStops(tr)[i] = stops[i];
        return b;
    }
    Fixed Advance(RecordBuilder& b, int index)
    {
        // Placements are numbered through the whole text, not line by line. The advance is the
        // width the tab takes up, not the position it reaches, and the index is not checked
        // against tabCount.
        return static_cast<TabPlacement*>(HLock(b.record()->computedTabs))[index].advance;
    }

    // In whole points, so it is multiplied by kFixedOne before it is compared with placements.
    // Measuring it keeps the expected values right for whichever mono font is in use.
    int a_ = 0;
};

TEST_F(TextTabs, StopsAreTheNextStopOrTheNextMultipleOfTheInterval)
{
    std::vector<uint8_t> bytes(sizeof(TabRuler) + 2 * sizeof(TabStop));
    auto* ruler = reinterpret_cast<TabRuler*>(bytes.data());
    ruler->interval = 36 * kFixedOne;
    ruler->stopCount = 2;
    TETabStops(ruler)[0] = TabStop{20 * kFixedOne, kTabRight};
    // The low byte holds the kind of tab and the high byte its leader; both come back together in
    // `kind`.
    TETabStops(ruler)[1] = TabStop{50 * kFixedOne, kTabCentre | (kTabNoLeader << 8)};
    struct Case {
        Fixed position;
        Fixed stop;
        uint16_t kind;
    } cases[] = {
        {0, 20 * kFixedOne, kTabRight},
        {20 * kFixedOne, 50 * kFixedOne, kTabCentre | (kTabNoLeader << 8)},
        {50 * kFixedOne, 72 * kFixedOne, kTabLeft},
        {72 * kFixedOne, 108 * kFixedOne, kTabLeft},
    };
    // A stop has to lie beyond the position: from 20 the stop at 20 is passed over for 50. From 50
    // no stop is left, so the next multiple of 36 is used, 72, and from exactly 72 it is 108.
    for (const Case& c : cases) {
        // Starts at a value that no case expects, so a call that left it unset would fail.
        uint16_t kind = 99;
        EXPECT_EQ(TEFindTabStop(c.position, ruler, &kind), c.stop) << c.position;
        EXPECT_EQ(kind, c.kind) << c.position;
    }
    // Without stops a tab at 40 points goes to 72.
    ruler->stopCount = 0;
    // The kind is optional and may be null.
    EXPECT_EQ(TEFindTabStop(40 * kFixedOne, ruler, nullptr), 72 * kFixedOne);
}

TEST_F(TextTabs, AlignedTabsPlaceTheTextAfterThemAgainstTheStop)
{
    const Fixed a = a_ * kFixedOne;
    struct Case {
        const char* what;
        std::string text;
        int width;
        std::vector<TabStop> stops;
        // The stop, less the text before the tab, less the part of the following text that belongs
        // left of the stop. That part is all of "abc" for a right tab (3a), half of "abcd" for a
        // centred one (2a), and the "12" before the point for a decimal one (2a). A right stop at
        // 140 in a box 100 wide is pulled in to 100.
        Fixed advance;
    } cases[] = {
        {"past the last stop", "a\tb", 150, {}, 36 * kFixedOne - a},
        {"left", "a\tb", 150, {{30 * kFixedOne, kTabLeft}}, 30 * kFixedOne - a},
        {"right", "\tabc", 150, {{60 * kFixedOne, kTabRight}}, 60 * kFixedOne - 3 * a},
        {"right past the box edge", "\tabc", 100, {{140 * kFixedOne, kTabRight}}, 100 * kFixedOne - 3 * a},
        {"centre", "\tabcd", 150, {{60 * kFixedOne, kTabCentre}}, 60 * kFixedOne - 2 * a},
        {"centre without the trailing blank", "\tab \r", 150, {{60 * kFixedOne, kTabCentre}}, 60 * kFixedOne - a},
        {"decimal", "\t12.50", 150, {{60 * kFixedOne, kTabDecimal}}, 60 * kFixedOne - 2 * a},
        {"an aligned tab ended by the next tab", "\tab\tc", 150, {{60 * kFixedOne, kTabRight}, {100 * kFixedOne, kTabLeft}},
         60 * kFixedOne - 2 * a},
    };
    for (const Case& c : cases) {
        auto b = Make(c.text, c.width, c.stops);
        TERecalcFrom(b->handle(), 0);
        EXPECT_EQ(Advance(*b, 0), c.advance) << c.what;
        EXPECT_GE(+b->record()->tabCount, 1) << c.what;
        auto* flags = static_cast<PackedWord*>(HLock(b->record()->lineFlags));
        // The line is marked as well, so that its tabs can be known without searching the text.
        EXPECT_TRUE(flags[0] & kLineHasTab) << c.what;
    }
}

TEST_F(TextTabs, ManyTabsGrowThePlacements)
{
    std::string text;
    // Each tab has a line to itself, so all of them start at 0 and should advance the full 36
    // points.
    for (int i = 0; i < 25; ++i)
        text += "\t\r";
    auto b = Make(text, 150, {});
    TERecalcFrom(b->handle(), 0);
    EXPECT_EQ(+b->record()->tabCount, 25);
    EXPECT_GE(GetHandleSize(b->record()->computedTabs), 25 * 6);
    // The last placement is the one most likely to be lost if the block did not grow.
    EXPECT_EQ(Advance(*b, 24), 36 * kFixedOne);
}

// An extension block: flags, bands of 10 points from `start` to `end`.
std::vector<uint8_t> ShapeBlock(uint16_t flags, Fixed start, Fixed end, std::vector<TextShapeBand> bands)
{
    // The bands follow the header directly, which is why `e + 1` below points to the first of
    // them.
    std::vector<uint8_t> bytes(sizeof(TextLayoutExtension) + sizeof(TextShapeBand) * bands.size());
    auto* e = reinterpret_cast<TextLayoutExtension*>(bytes.data());
    e->flags = flags;
    // Callers that need another band height overwrite this in the returned bytes.
    e->bandHeight = 10;
    e->start = start;
    e->end = end;
    e->bandCount = static_cast<uint16_t>(bands.size());
    for (size_t i = 0; i < bands.size(); ++i)
        reinterpret_cast<TextShapeBand*>(e + 1)[i] = bands[i];
    return bytes;
}

TEST_F(TextTabs, TextShapeBandsNarrowTheLinesTheyCover)
{
    const Fixed p = kFixedOne;
    // The first band spans 10 to 60 and the second 20 to 80. A line touching both gets what they
    // share, 20 to 60: an inset of 20 with 40 available.
    std::vector<uint8_t> shape = ShapeBlock(kExtensionShape, 0, 100 * p, {{10 * p, 50 * p}, {20 * p, 60 * p}});
    // The same bands moved down 10 points. A line from 0 to 15 reaches the first band, while one
    // from 0 to 10 just meets its top edge and is not narrowed.
    std::vector<uint8_t> late = ShapeBlock(kExtensionShape, 10 * p, 100 * p, {{10 * p, 50 * p}, {20 * p, 60 * p}});
    std::vector<uint8_t> frame = ShapeBlock(kExtensionFrame, 0, 100 * p, {});
    struct Case {
        const char* what;
        const std::vector<uint8_t>& block;
        Fixed top;
        Fixed height;
        Fixed inset;
        Fixed available;
        bool narrowed;
    } cases[] = {
        {"within the first band", shape, 0, 5 * p, 10 * p, 50 * p, true},
        {"reaching the second band", shape, 5 * p, 10 * p, 20 * p, 40 * p, true},
        {"starting above the shape", late, 0, 15 * p, 10 * p, 50 * p, true},
        {"wholly above the shape", late, 0, 10 * p, 0, 999 * p, false},
        {"at the shape's end", shape, 100 * p, 10 * p, 0, 999 * p, false},
        {"a frame narrows nothing", frame, 0, 10 * p, 0, 999 * p, false},
    };
    for (const Case& c : cases) {
        // 999 points is the width on offer before the shape is applied. The call lowers
        // `available` in place, so cases without narrowing expect 999 back.
        ExtensionLineQuery query{c.height, c.top, 0, 999 * p};
        Fixed inset = TEExtensionLineInset(&query, reinterpret_cast<const TextLayoutExtension*>(c.block.data()));
        EXPECT_EQ(inset, c.inset) << c.what;
        EXPECT_EQ(query.available, c.available) << c.what;
        EXPECT_EQ((query.flags & kQueryNarrowed) != 0, c.narrowed) << c.what;
    }
}

TEST_F(TextTabs, LayoutKeepsToTheShape)
{
    // Lines of a 10-point mono font: the first two bands leave room for four
    // characters, the rest of the box for all.
    const Fixed p = kFixedOne;
    auto b = Make("aaaa bbbb cccc dddd", 200, {});
    int lineHeight = 0;
    {
        // The line height is taken from a separate record, because the bands must be exactly one
        // line high and the layout under test depends on them.
        RecordBuilder probe("x");
        probe.Styles({PlainStyle(mono_, 10)});
        TERecalcFrom(probe.handle(), 0);
        lineHeight = TERoundPoints(static_cast<LineMetrics*>(HLock(probe.record()->lineMetrics))[0].height);
    }
    ASSERT_GT(lineHeight, 0);
    TextEditRecord* r = b->record();
    // Two bands, each four characters wide with 2 points to spare. The blank after a word doesn't
    // need to fit: the line "aaaa " holds five characters and the next starts at 5.
    std::vector<uint8_t> shape = ShapeBlock(kExtensionShape, 0, 2 * lineHeight * p,
                                            {{0, (4 * a_ + 2) * p}, {0, (4 * a_ + 2) * p}});
    reinterpret_cast<TextLayoutExtension*>(shape.data())->bandHeight = static_cast<int16_t>(lineHeight);
    Handle extension = r->layoutExtension;
    SetHandleSize(&extension, static_cast<int32_t>(shape.size()));
    std::memcpy(HLock(extension), shape.data(), shape.size());
    // The flag has to be set as well as the data.
    r->layoutFlags |= kLayoutExtension;
    TERecalcFrom(b->handle(), 0);
    // The third line lies below the shape and has the full 200 points, so "cccc dddd" stays
    // together from 10 to the text end at 19.
    EXPECT_EQ(b->LineStartsNow(), (std::vector<int32_t>{0, 5, 10, 19}));
}

TEST_F(TextTabs, MovingTheBoxKeepsTheShapeInStep)
{
    const Fixed p = kFixedOne;
    struct Case {
        const char* what;
        RECT moved;
        bool kept;
        // The lefts follow the box's left edge and are cut off at 0. Moved by 10, the second band
        // goes from 20 to 30; moved by -30, it would span -10 to 50 and becomes 0 with width 50. A
        // band already at 0 stays there when the box moves right. Changing just the right edge
        // alters no band.
        std::vector<TextShapeBand> bands;
    } cases[] = {
        {"moved right", {10, 0, 110, 50}, true, {{0, 100 * p}, {30 * p, 60 * p}}},
        {"moved left", {-30, 0, 70, 50}, true, {{0, 70 * p}, {0, 50 * p}}},
        {"narrower on the right only", {0, 0, 80, 50}, true, {{0, 100 * p}, {20 * p, 60 * p}}},
        {"moved off its old extent", {200, 0, 300, 50}, false, {}},
    };
    for (const Case& c : cases) {
        RecordBuilder b("text", RECT{0, 0, 100, 50});
        TextEditRecord* r = b.record();
        std::vector<uint8_t> shape = ShapeBlock(kExtensionShape, 0, 50 * p, {{0, 100 * p}, {20 * p, 60 * p}});
        Handle extension = r->layoutExtension;
        SetHandleSize(&extension, static_cast<int32_t>(shape.size()));
        std::memcpy(HLock(extension), shape.data(), shape.size());
        r->layoutFlags |= kLayoutExtension;
        // The record still has its old box at this point, which is what the new one is compared
        // with.
        TEAdjustExtensionToRect(b.handle(), &c.moved);
        r = b.record();
        EXPECT_EQ((r->layoutFlags & kLayoutExtension) != 0, c.kept) << c.what;
        if (!c.kept) {
            // A dropped shape leaves an empty handle, not a missing one, and the flag is cleared
            // with it.
            EXPECT_EQ(GetHandleSize(r->layoutExtension), 0) << c.what;
            continue;
        }
        auto* bands = reinterpret_cast<TextShapeBand*>(static_cast<TextLayoutExtension*>(HLock(r->layoutExtension)) + 1);
        for (size_t i = 0; i < c.bands.size(); ++i) {
            EXPECT_EQ(+bands[i].left, +c.bands[i].left) << c.what << " band " << i;
            EXPECT_EQ(+bands[i].width, +c.bands[i].width) << c.what << " band " << i;
        }
    }
}

} // namespace

namespace {

TEST_F(TextTabs, LayoutMeasuresAFramedTextsFirstWord)
{
    const Fixed p = kFixedOne;
    struct Case {
        std::string text;
        // Characters from the start of the text to the end of its first word. Leading blanks
        // count, so "  indented" gives 2 + 8.
        int letters;
    } cases[] = {{"hello world", 5}, {"a bc", 1}, {"  indented", 10}, {"x", 1}};
    for (const Case& c : cases) {
        auto b = Make(c.text, 200, {});
        std::vector<uint8_t> frame = ShapeBlock(kExtensionFrame, 0, 100 * p, {});
        // A frame has no bands; a zeroed TextFrameRecord takes their place after the header.
        frame.resize(frame.size() + sizeof(TextFrameRecord), 0);
        TextEditRecord* r = b->record();
        Handle extension = r->layoutExtension;
        SetHandleSize(&extension, static_cast<int32_t>(frame.size()));
        std::memcpy(HLock(extension), frame.data(), frame.size());
        r->layoutFlags |= kLayoutExtension;
        TERecalcFrom(b->handle(), 0);
        auto* e = static_cast<TextLayoutExtension*>(HLock(b->record()->layoutExtension));
        int16_t width = 0;
        // kFrameFirstWordWidth counts 16-bit words, so it is doubled to give a byte offset. The
        // width is read from the record's handle, since layout writes there and not to the local
        // `frame`.
        std::memcpy(&width, reinterpret_cast<uint8_t*>(e + 1) + 2 * kFrameFirstWordWidth, sizeof width);
        EXPECT_EQ(width, c.letters * a_) << c.text;
        // The whole text is laid out afterwards.
        EXPECT_EQ(b->LineStartsNow().back(), static_cast<int32_t>(c.text.size())) << c.text;
    }
}

TEST_F(TextTabs, DeferredNotificationsAreOnlyMarked)
{
    RecordBuilder b("abc");
    SetAppGlobalShort(kAppGlobalNotifyDeferred, 1);
    SetAppGlobalShort(kAppGlobalNotifyPending, 0);
    ExtensionNotification note{b.handle(), 3, 0};
    TENotifyExtensionTool(&note, 1);
    EXPECT_EQ(GetAppGlobalShort(kAppGlobalNotifyPending), 1);
    // While notifications are deferred the call sets the pending mark and leaves the note as it
    // was. Once the switch is off, the same note is filled in.
    EXPECT_EQ(note.value, 0);
    SetAppGlobalShort(kAppGlobalNotifyDeferred, 0);
    TENotifyExtensionTool(&note, 3);
    EXPECT_EQ(note.value, 3);
}

} // namespace

namespace {

TEST_F(TextTabs, RecomputedPlacementsAgreeWithLayout)
{
    struct Case {
        std::string text;
        std::vector<TabStop> stops;
    } cases[] = {
        {"a\tb\tc", {}},
        {"\tabc", {{60 * kFixedOne, kTabRight}}},
        {"x\tab \r\tq", {{60 * kFixedOne, kTabCentre}}},
        {"\t12.50\tz", {{60 * kFixedOne, kTabDecimal}, {100 * kFixedOne, kTabLeft}}},
    };
    for (const Case& c : cases) {
        auto b = Make(c.text, 150, c.stops);
        TERecalcFrom(b->handle(), 0);
        int32_t count = b->record()->tabCount;
        ASSERT_GT(count, 0) << c.text;
        std::vector<Fixed> laidOut;
        for (int32_t i = 0; i < count; ++i)
            laidOut.push_back(Advance(*b, i));
        TextLayoutState state;
        Handle buffer = TELockState(b->handle(), &state);
        // A buffer of 0 means that the state points at the record's own placements.
        EXPECT_EQ(buffer, 0u) << c.text;  // 100%: nothing recomputed on locking
        // Spoil the placements, then place them again.
        for (int32_t i = 0; i < count; ++i)
            state.tabStart[i].advance = 12345;
        EXPECT_EQ(TERecomputeTabPlacements(&state), 1) << c.text;
        for (int32_t i = 0; i < count; ++i)
            EXPECT_EQ(+state.tabStart[i].advance, laidOut[i]) << c.text << " tab " << i;
        // The buffer is passed back even when it is 0. The font cache is ended separately, after
        // the state is released.
        TEReleaseState(b->handle(), &state, buffer);
        EndDrawingFreeFontCache(state.fontCache);
    }
}

TEST_F(TextTabs, AScaledViewLocksWithPlacementsOfItsOwn)
{
    auto b = Make("a\tb", 150, {});
    TERecalcFrom(b->handle(), 0);
    const Fixed laidOut = Advance(*b, 0);
    ASSERT_EQ(laidOut, (36 - a_) * kFixedOne);
    int big = MonoAdvance(20);
    int16_t fontCheck = GetAppGlobalShort(kAppGlobalFontCheck);
    SetAppGlobalShort(kAppGlobalFontCheck, 0);  // locked states then carry flag bit 0
    // Doubles the view in both directions, so text is measured at 20 points while positions stay
    // in unscaled points.
    port_.viewScaleH = port_.viewScaleV = 2 * kFixedOne;
    TextLayoutState state;
    Handle buffer = TELockState(b->handle(), &state);
    ASSERT_NE(buffer, 0u);
    EXPECT_EQ(static_cast<void*>(state.tabStart), HLock(buffer));
    // The "a" before the tab is measured at 20 points and then halved. That may differ from its
    // width at 10 points, which is why a scaled view needs placements of its own.
    EXPECT_EQ(+state.tabStart[0].advance, 36 * kFixedOne - FixDiv(big * kFixedOne, 2 * kFixedOne));
    // The record keeps its own.
    EXPECT_EQ(Advance(*b, 0), laidOut);
    TEReleaseState(b->handle(), &state, buffer);
    EndDrawingFreeFontCache(state.fontCache);

    // Checking fonts, the flag is off and nothing is recomputed.
    SetAppGlobalShort(kAppGlobalFontCheck, 1);
    buffer = TELockState(b->handle(), &state);
    EXPECT_EQ(buffer, 0u);
    TEReleaseState(b->handle(), &state, buffer);
    EndDrawingFreeFontCache(state.fontCache);
    // The scale and the font check outlive the local state, so both are put back.
    port_.viewScaleH = port_.viewScaleV = kFixedOne;
    SetAppGlobalShort(kAppGlobalFontCheck, fontCheck);
}

} // namespace
