// The fill-pattern list: exact and shifted matches reuse entries, the 15
// shifted forms the search never tries are appended, the open slot is never
// matched, and a list that cannot grow answers 0 and stays as it was.
#include <array>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/active_document.h"
#include "core/memory.h"
#include "document/document_state.h"
#include "document/fill_patterns.h"
#include "win/global_memory.h"
#include "win/testing/memory.h"

namespace {

using Pattern = std::array<uint8_t, 8>;

// The pattern moved `columns` pixels right (each row rotated right) and its
// rows moved `rows` up.
Pattern Shifted(const Pattern& p, int rows, int columns)
{
    Pattern out{};
    for (int r = 0; r < 8; ++r) {
        uint8_t row = p[(r + rows) % 8];
        int c = columns % 8;
        out[r] = static_cast<uint8_t>(c == 0 ? row : (row >> c) | (row << (8 - c)));
    }
    return out;
}

Pattern Numbered(int n)
{
    Pattern p{};
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(n * 37 + i * 11 + 1);
    return p;
}

class FillPatterns : public ::testing::Test {
protected:
    void SetUp() override { std::memset(ActiveDocumentState(), 0, kDocumentStateBytes); }
    void TearDown() override
    {
        if (TheDocumentState().fillPatternList != 0)
            DisposeHandle(TheDocumentState().fillPatternList);
        TheDocumentState().fillPatternList = 0;
    }

    // A list holding `entries` as indexes 1.., plus an open slot whose bytes
    // are `openSlot`; the count names the open slot.
    void MakeList(const std::vector<Pattern>& entries, const Pattern& openSlot = Pattern{})
    {
        int32_t count = static_cast<int32_t>(entries.size()) + 1;
        Handle list = NewHandle(8 * count + 2, GMEM_MOVEABLE | GMEM_ZEROINIT);
        ASSERT_NE(list, 0u);
        uint8_t* bytes = static_cast<uint8_t*>(HLock(list));
        for (size_t k = 0; k < entries.size(); ++k)
            std::memcpy(bytes + PatternOffset(static_cast<int32_t>(k) + 1), entries[k].data(), 8);
        // Only six bytes of the open slot lie inside what a document stores.
        std::memcpy(bytes + PatternOffset(count), openSlot.data(), 8);
        TheDocumentState().fillPatternList = list;
        TheDocumentState().fillPatternCount = static_cast<int16_t>(count);
    }

    Pattern Entry(int16_t index)
    {
        Pattern p{};
        const uint8_t* bytes = static_cast<const uint8_t*>(HLock(TheDocumentState().fillPatternList));
        std::memcpy(p.data(), bytes + PatternOffset(index), 8);
        return p;
    }
};

TEST(PatternRotation, BitsRotateRightWithinEachByteAndRowsRotateUp)
{
    EXPECT_EQ(RotatePatternBits(0x01800201u), 0x80400180u);
    EXPECT_EQ(RotatePatternBits(0xFF00FF00u), 0xFF00FF00u);
    uint8_t rows[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    RotatePatternRows(rows);
    const uint8_t expected[8] = {2, 3, 4, 5, 6, 7, 8, 1};
    EXPECT_EQ(std::memcmp(rows, expected, 8), 0);
}

TEST_F(FillPatterns, NoListOrEmptyCountAnswersZero)
{
    Pattern p = Numbered(1);
    EXPECT_EQ(FindOrAddPattern(p.data()), 0);
    MakeList({});
    TheDocumentState().fillPatternCount = 0;
    EXPECT_EQ(FindOrAddPattern(p.data()), 0);
    EXPECT_EQ(TheDocumentState().fillPatternCount, 0);
}

TEST_F(FillPatterns, ExactMatchAnswersLowestEqualEntryAndChangesNothing)
{
    Pattern solid{};
    solid.fill(0xFF);
    MakeList({Numbered(1), solid, Numbered(3), solid, Pattern{}});
    EXPECT_EQ(FindOrAddPattern(solid.data()), 2);
    Pattern zero{};
    EXPECT_EQ(FindOrAddPattern(zero.data()), 5);
    EXPECT_EQ(FindOrAddPattern(Numbered(3).data()), 3);
    EXPECT_EQ(TheDocumentState().fillPatternCount, 6);
    EXPECT_EQ(GetHandleSize(TheDocumentState().fillPatternList), 8 * 6 + 2);
}

// With one pixel set all 64 shifted forms differ, so each shift shows alone
// whether the search tries it: pass p tries rows moved by p and the column
// rotations (7p + a) mod 8 for a = 0..6.
TEST_F(FillPatterns, OnlyTheFortyNineTriedShiftsAreRecognised)
{
    const Pattern pixel = {0x80, 0, 0, 0, 0, 0, 0, 0};
    int recognised = 0;
    for (int rows = 0; rows < 8; ++rows) {
        for (int columns = 0; columns < 8; ++columns) {
            SCOPED_TRACE(testing::Message() << "rows " << rows << " columns " << columns);
            const Pattern stored = Shifted(pixel, rows, columns);
            MakeList({Numbered(1), stored});
            bool tried = rows < 7 && columns != (7 * rows + 7) % 8;
            int16_t index = FindOrAddPattern(pixel.data());
            if (tried) {
                ++recognised;
                EXPECT_EQ(index, 2);
                EXPECT_EQ(TheDocumentState().fillPatternCount, 3);
            } else {
                EXPECT_EQ(index, 3);
                EXPECT_EQ(TheDocumentState().fillPatternCount, 4);
                EXPECT_EQ(Entry(3), pixel); // stored unshifted
            }
            TearDown();
        }
    }
    EXPECT_EQ(recognised, 49);
}

TEST_F(FillPatterns, EarlierTriedFormWinsOverLowerIndex)
{
    // Entry 1 equals the bits after one column step, entry 2 equals them
    // unshifted: the unshifted form is tried first.
    const Pattern pixel = {0x80, 0, 0, 0, 0, 0, 0, 0};
    MakeList({Shifted(pixel, 0, 1), pixel});
    EXPECT_EQ(FindOrAddPattern(pixel.data()), 2);
}

TEST_F(FillPatterns, NewPatternsFillTheOpenSlotInTurn)
{
    std::vector<Pattern> entries;
    for (int k = 1; k < 120; ++k)
        entries.push_back(Shifted(Pattern{0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0}, 0, 0));
    // A list of 120 like a new document's: index 120 is the open slot and holds
    // the very pattern asked for, which must not be matched.
    const Pattern fresh = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x99};
    MakeList(entries, fresh);
    ASSERT_EQ(TheDocumentState().fillPatternCount, 120);
    EXPECT_EQ(FindOrAddPattern(fresh.data()), 120);
    EXPECT_EQ(TheDocumentState().fillPatternCount, 121);
    EXPECT_EQ(GetHandleSize(TheDocumentState().fillPatternList), 8 * 121 + 2);
    EXPECT_EQ(Entry(120), fresh);

    const Pattern next = {0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0x01};
    EXPECT_EQ(FindOrAddPattern(next.data()), 121);
    EXPECT_EQ(Entry(121), next);
    EXPECT_EQ(FindOrAddPattern(fresh.data()), 120);
    EXPECT_EQ(TheDocumentState().fillPatternCount, 122);
}

TEST_F(FillPatterns, ListThatCannotGrowAnswersZeroAndStaysUnchanged)
{
    MakeList({Numbered(1), Numbered(2)});
    Handle list = TheDocumentState().fillPatternList;
    const Pattern fresh = {1, 2, 3, 4, 5, 6, 7, 9};
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(FindOrAddPattern(fresh.data()), 0);
    WinplatResetMemoryTesting();
    EXPECT_EQ(TheDocumentState().fillPatternCount, 3);
    EXPECT_EQ(GetHandleSize(list), 8 * 3 + 2);
    EXPECT_EQ(Entry(2), Numbered(2));

    // At the handle ceiling the list cannot grow either.
    TheDocumentState().fillPatternCount = 8191;
    SetHandleSize(list, 8 * 8191 + 2);
    ASSERT_EQ(MemError(), 0);
    // The new entries are blank, so none can match the pattern by chance.
    std::memset(static_cast<uint8_t*>(HLock(list)) + 8 * 3 + 2, 0, 8 * (8191 - 3));
    EXPECT_EQ(FindOrAddPattern(fresh.data()), 0);
    EXPECT_EQ(TheDocumentState().fillPatternCount, 8191);
    EXPECT_EQ(GetHandleSize(list), 8 * 8191 + 2);
}

TEST_F(FillPatterns, CountBeyondTheListComparesOnlyEntriesInside)
{
    // A count read from a document that the list does not back: entries past
    // the handle are not read, and the append grows the list to the count.
    MakeList({Numbered(1)});
    TheDocumentState().fillPatternCount = 40;
    EXPECT_EQ(FindOrAddPattern(Numbered(1).data()), 1);
    EXPECT_EQ(FindOrAddPattern(Numbered(7).data()), 40);
    EXPECT_EQ(GetHandleSize(TheDocumentState().fillPatternList), 8 * 41 + 2);
    EXPECT_EQ(Entry(40), Numbered(7));
}

} // namespace
