// The styled text record: creation, disposal and the offset, line and run
// lookups.
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/fuzz_support.h"
#include "tests/text_core/text_fixture.h"
#include "win/testing/memory.h"

namespace {

// Adds nothing to the shared fixture; the separate name groups these tests under their own suite.
class TextRecord : public TextPortTest {};

TEST_F(TextRecord, NewRecordHoldsOneEmptyRunAndTheDefaultStyle)
{
    RECT box = {10, 20, 110, 40};
    // The cast is needed because 0x8000 doesn't fit a signed 16-bit value, and braces don't allow
    // that narrowing.
    RECT fractions = {static_cast<int16_t>(0x8000), 0, 0, 0x4000};
    Handle h = TEStyleNew(&box, &fractions);
    ASSERT_NE(h, 0u);
    TextEditRecord* r = TERecordPtr(h);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(+r->destination.left, 10);
    EXPECT_EQ(+r->destination.bottom, 40);
    EXPECT_EQ(+r->destinationFraction.left, static_cast<int16_t>(0x8000));
    EXPECT_EQ(+r->textLength, 0);
    EXPECT_EQ(+r->lineCount, 0);
    // Even with a line count of 0 there are two line starts, 0 and 1, so code that reads the entry
    // after a line finds one.
    EXPECT_EQ(TELineStarts(r)[0], 0);
    EXPECT_EQ(TELineStarts(r)[1], 1);
    EXPECT_EQ(+r->lineSpacing, kFixedOne);
    EXPECT_EQ(+r->maxWordSpacing, 10);
    EXPECT_EQ(GetHandleSize(r->text), 0);

    auto* sr = static_cast<TextStyleRecord*>(HLock(r->styleRecord));
    EXPECT_EQ(+sr->runCount, 1);
    EXPECT_EQ(+sr->styleCount, 1);
    // The style table and null style are each reachable by two paths, from the record and from the
    // style record, and both must hold the same handle.
    EXPECT_EQ(+sr->styleTable, +r->styleTable);
    EXPECT_EQ(+sr->nullStyle, +r->nullStyle);
    EXPECT_EQ(+TEStyleRuns(sr)[0].start, 0u);
    EXPECT_EQ(+TEStyleRuns(sr)[0].styleIndex, 0);
    // The sentinel lies one past the text length, which is 1 for an empty text.
    EXPECT_EQ(+TEStyleRuns(sr)[1].start, 1u);
    EXPECT_EQ(+TEStyleRuns(sr)[1].styleIndex, kStyleRunSentinel);

    auto* style = static_cast<TextStyle*>(HLock(r->styleTable));
    EXPECT_EQ(+style->size, 10);
    EXPECT_EQ(+style->lineHeight, 10);
    EXPECT_EQ(+style->ascent, 2);
    EXPECT_EQ(+style->scaleNumeratorH, 1);
    EXPECT_EQ(+style->scaleDenominatorV, 1);

    auto* null = static_cast<TextNullStyle*>(HLock(r->nullStyle));
    EXPECT_EQ(+null->typingStyle, +r->typingStyle);
    auto* ruler = static_cast<TabRuler*>(HLock(r->tabRuler));
    EXPECT_EQ(+ruler->interval, 36 * kFixedOne);
    EXPECT_EQ(+ruler->stopCount, 0);
    TEDispose(h);
}

TEST_F(TextRecord, MetricUnitsGiveTheLongerTabInterval)
{
    int16_t before = GetAppGlobalShort(kAppGlobalMetricTabs);
    SetAppGlobalShort(kAppGlobalMetricTabs, 1);
    Handle h = TEStyleNew(nullptr, nullptr);
    // Restored before the first assertion, so a failure can't leave metric tabs on for other
    // tests. The interval becomes 37.5 points instead of 36.
    SetAppGlobalShort(kAppGlobalMetricTabs, before);
    ASSERT_NE(h, 0u);
    auto* ruler = static_cast<TabRuler*>(HLock(TERecordPtr(h)->tabRuler));
    EXPECT_EQ(+ruler->interval, 37 * kFixedOne + kFixedOne / 2);
    TEDispose(h);
}

TEST_F(TextRecord, AFailedAllocationAnywhereGivesNoRecord)
{
    // Thirteen blocks are made; each one failing in turn leaves none behind.
    WORD blocks = fuzz::GlobalBlocks();
    // The bound has to match the number of allocations TEStyleNew makes. With fewer, the last
    // round would get a record and fail; with more, the later ones would go untested.
    for (DWORD nth = 1; nth <= 13; ++nth) {
        WinplatResetMemoryTesting();
        WinplatFailAllocation(nth, WINPLAT_FAIL_ALWAYS);
        EXPECT_EQ(TEStyleNew(nullptr, nullptr), 0u) << "allocation " << nth;
        // Ends the simulated failure before the blocks are counted. An equal count shows that the
        // blocks made ahead of the failing one were given back.
        WinplatResetMemoryTesting();
        EXPECT_EQ(fuzz::GlobalBlocks(), blocks) << "allocation " << nth;
    }
    // A normal creation after the loop shows that no simulated failure is still in force.
    Handle h = TEStyleNew(nullptr, nullptr);
    EXPECT_NE(h, 0u);
    TEDispose(h);
}

TEST_F(TextRecord, DisposeDeletesTheHighlightRegionOnlyWhenThereIsOne)
{
    Handle h = TEStyleNew(nullptr, nullptr);
    ASSERT_NE(h, 0u);
    HRGN region = CreateRectRgn(0, 0, 10, 10);
    // The record takes over the region: once it is stored here, TEDispose deletes it and the test
    // must not.
    TERecordPtr(h)->highlightRegion = static_cast<uint32_t>(region);
    TEDispose(h);
    // The region is gone: a second delete is refused.
    EXPECT_FALSE(DeleteObject(region));
    // Disposing of handle 0 has to be accepted and do nothing visible.
    TEDispose(0);

    Handle plain = TEStyleNew(nullptr, nullptr);
    // This region is never given to the record, so it must survive the disposal and still be
    // deletable afterwards.
    HRGN other = CreateRectRgn(0, 0, 4, 4);
    TEDispose(plain);
    EXPECT_TRUE(DeleteObject(other));
}

TEST_F(TextRecord, OffsetToLineSearchesTheLineStarts)
{
    // Lines "abcd" "efg" "hi": starts 0, 4, 7, 9.
    RecordBuilder b("abcdefghi");
    b.Lines({0, 4, 7, 9});
    struct Case {
        int32_t offset;
        int16_t first;
        int16_t line;
    } cases[] = {
        {0, 0, 0}, {3, 0, 0}, {4, 0, 1}, {6, 0, 1}, {7, 0, 2},
        {9, 0, 2}, {50, 0, 2}, {-3, 0, 0},
        // Searching from a later line never answers an earlier one.
        {1, 1, 1}, {5, 2, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TEOffsetToLine(b.handle(), c.offset, c.first), c.line) << c.offset << " from " << c.first;

    RecordBuilder empty("");
    EXPECT_EQ(TEOffsetToLine(empty.handle(), 0, 0), 0);
    EXPECT_EQ(TEOffsetToLine(empty.handle(), 5, 0), 0);
    EXPECT_EQ(TEOffsetToLine(0, 5, 0), 0);
}

TEST_F(TextRecord, RunLookupsFindTheRunHoldingAnOffset)
{
    // Runs at 0, 3 and 6 of a 9-character text.
    RecordBuilder b("abcdefghi");
    // The text has 9 characters, so the sentinel starts at 10. That is why the last run reports 10
    // as the start of the next.
    b.Runs({{0, 0}, {3, 1}, {6, 0}});
    b.Lines({0, 5, 9});
    TextLayoutState state;
    Handle buffer = TELockState(b.handle(), &state);
    struct Case {
        int32_t offset;
        int16_t run;
        int32_t next;
    } cases[] = {
        {0, 0, 3}, {2, 0, 3}, {3, 1, 6}, {5, 1, 6}, {6, 2, 10}, {9, 2, 10}, {-1, -1, 0},
    };
    for (const Case& c : cases) {
        // The odd starting value shows that next is written in each case. Offset -1 lies before
        // all runs and gives run -1, whose next run starts at 0.
        int32_t next = -99;
        EXPECT_EQ(TEFindRunIndex(&state, c.offset), c.run) << c.offset;
        EXPECT_EQ(TEGetRunAt(&state, c.offset, &next), c.run) << c.offset;
        EXPECT_EQ(next, c.next) << c.offset;
    }
    int32_t next = 0;
    EXPECT_EQ(TEGetLineFirstRun(&state, 1, &next), 1);
    EXPECT_EQ(next, 6);
    EXPECT_EQ(TEFindLineInState(&state, 7), 1);
    // Unlike the lookups above, this one answers one past the run that holds the offset: 0 gives 1
    // and 3 gives 2. An offset far beyond the text stops at 3, the number of runs.
    EXPECT_EQ(TEFindRunInRecord(state.styleRecord, 0), 1);
    EXPECT_EQ(TEFindRunInRecord(state.styleRecord, 3), 2);
    EXPECT_EQ(TEFindRunInRecord(state.styleRecord, 400), 3);
    TEReleaseState(b.handle(), &state, buffer);
    EndDrawingFreeFontCache(state.fontCache);
}

TEST_F(TextRecord, LineTopsAndBottomsRoundHalfPointsUp)
{
    // The sums are 10.5, just under 23 and just under 29, which round to 11, 23 and 29. Each
    // bottom equals the next line's top, so lines neither overlap nor leave gaps.
    LineMetrics lines[] = {
        {10 * kFixedOne + 0x8000, 8 * kFixedOne},  // 10.5
        {12 * kFixedOne + 0x7FFF, 9 * kFixedOne},  // just under 12.5
        {6 * kFixedOne, 5 * kFixedOne},
    };
    struct Case {
        int16_t line;
        int16_t top;
        int16_t bottom;
    } cases[] = {{0, 0, 11}, {1, 11, 23}, {2, 23, 29}};
    for (const Case& c : cases) {
        int16_t top = -1, bottom = -1;
        TELineTopAndBottom(lines, c.line, &top, &bottom);
        EXPECT_EQ(top, c.top) << c.line;
        EXPECT_EQ(bottom, c.bottom) << c.line;
    }
    // The sum itself stays unrounded: 0x8000 + 0x7FFF is one unit short of a whole point, hence 23
    // points less 1.
    EXPECT_EQ(TESumLineHeights(lines, 2), 23 * kFixedOne - 1);
    EXPECT_EQ(TESumLineHeights(lines, 0), 0);
}

TEST_F(TextRecord, LineAtHeightTellsAboveAndBelow)
{
    RecordBuilder b("abcdefghi");
    b.Lines({0, 4, 7, 9});
    b.Metrics({{10 * kFixedOne, 8 * kFixedOne}, {12 * kFixedOne, 9 * kFixedOne}, {6 * kFixedOne, 5 * kFixedOne}});
    TextLayoutState state;
    Handle buffer = TELockState(b.handle(), &state);
    struct Case {
        int16_t y;
        int16_t line;
        LineHeightPlace place;
    } cases[] = {
        {-1, 0, LineHeightPlace::Above}, {0, 0, LineHeightPlace::Inside}, {9, 0, LineHeightPlace::Inside},
        {10, 1, LineHeightPlace::Inside}, {21, 1, LineHeightPlace::Inside}, {22, 2, LineHeightPlace::Inside},
        {27, 2, LineHeightPlace::Inside}, {28, 2, LineHeightPlace::Below}, {500, 2, LineHeightPlace::Below},
    };
    for (const Case& c : cases) {
        LineHeightPlace place = LineHeightPlace::Inside;
        EXPECT_EQ(TELineAtHeight(&state, c.y, &place), c.line) << c.y;
        EXPECT_EQ(place, c.place) << c.y;
    }
    TEReleaseState(b.handle(), &state, buffer);
    EndDrawingFreeFontCache(state.fontCache);
}

TEST_F(TextRecord, LockedStateMirrorsTheRecord)
{
    RecordBuilder b("hello");
    b.Lines({0, 5});
    TextEditRecord* r = b.record();
    r->justification = 1;
    r->extraLeading = 3 * kFixedOne;
    r->lineSpacing = 2 * kFixedOne;
    r->layoutFlags = kLayoutVertical;
    r->destination = RECT{5, 7, 45, 30};
    int16_t fontCheck = GetAppGlobalShort(kAppGlobalFontCheck);
    // With font checking off, the locked state would also carry the missing-font flag and
    // layoutFlags would not equal kLayoutVertical alone.
    SetAppGlobalShort(kAppGlobalFontCheck, 1);
    TextLayoutState state;
    Handle buffer = TELockState(b.handle(), &state);
    SetAppGlobalShort(kAppGlobalFontCheck, fontCheck);
    EXPECT_EQ(std::string(state.text, 5), "hello");
    EXPECT_EQ(TECurrentText(), state.text);
    EXPECT_EQ(state.textLength, 5);
    EXPECT_EQ(state.lineCount, 1);
    EXPECT_EQ(state.justification, 1);
    EXPECT_EQ(state.extraLeading, 3 * kFixedOne);
    EXPECT_EQ(state.lineSpacing, 2 * kFixedOne);
    // The record wasn't given a word spacing, so this is its default of 10 turned into fixed
    // point.
    EXPECT_EQ(state.maxWordSpacing, 10 * kFixedOne);
    EXPECT_EQ(state.layoutFlags, kLayoutVertical);
    // An empty extension block is no extension.
    EXPECT_EQ(state.extension, nullptr);
    EXPECT_EQ(state.documentRect.left, 5);
    // Vertical text starts at the top edge; the view is at 100%.
    EXPECT_EQ(state.startCoordinate, state.windowRect.top);
    EXPECT_EQ(state.windowRect.top, 7);
    EXPECT_EQ(buffer, 0u);
    TEReleaseState(b.handle(), &state, buffer);
    EndDrawingFreeFontCache(state.fontCache);
}

TEST_F(TextRecord, LockingAWrongHandleLeavesTheStateEmpty)
{
    TextLayoutState state;
    // A pointer that isn't null is planted first, so the check below proves that a failed lock
    // clears the state.
    state.text = reinterpret_cast<char*>(1);
    EXPECT_EQ(TELockState(0, &state), 0u);
    EXPECT_EQ(state.text, nullptr);
    // Twenty bytes are too few for a text record, so the handle is valid but TERecordPtr refuses
    // it.
    Handle tiny = NewHandle(20, GHND);
    EXPECT_EQ(TERecordPtr(tiny), nullptr);
    EXPECT_EQ(TELockState(tiny, &state), 0u);
    TEDispose(tiny);
}

} // namespace
