/*
 * Checks MakeInverseColorTable, which gives a palette index for each of 4,096 colour cells, four
 * bits per channel. Nearest builds the same table by brute force and serves as the reference for
 * random palettes, while the other tests pin down single cells, ties, the black and white corners
 * and refused arguments. The caller owns the table and releases it with DisposePtr, which Make
 * does after copying it. The last test makes each of three allocations fail in turn and expects
 * null, one beep and no block left behind.
 */
#include "paint/inverse_color_table.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/memory.h"
#include "paint/stretch_rows.h"
#include "paint_maps.h"
#include "win/testing/display.h"
#include "win/testing/memory.h"

namespace {

// Palettes as they lie in memory: RGBQUAD entries.
struct Quad {
    uint8_t blue, green, red, reserved;
};

// Every cell against every colour: nearest to the cell centre, lowest index on
// ties, then the exact white and black corners to the highest such entry.
std::vector<uint8_t> Nearest(const std::vector<Quad>& palette)
{
    std::vector<uint8_t> table(4096, 0);
    for (int cell = 0; cell < 4096; ++cell) {
        // Each channel is compared at the middle of its 16 levels: a nibble of 12 stands for 192
        // to 207 and is measured from 200.
        int cr = ((cell >> 8) & 15) * 16 + 8, cg = ((cell >> 4) & 15) * 16 + 8, cb = (cell & 15) * 16 + 8;
        uint32_t best = 0xFFFFFFFF;
        for (size_t i = 0; i < palette.size(); ++i) {
            int dr = palette[i].red - cr, dg = palette[i].green - cg, db = palette[i].blue - cb;
            uint32_t d = static_cast<uint32_t>(dr * dr + dg * dg + db * db);
            // The strict comparison keeps the first of several equally near entries, which gives
            // ties to the lowest index.
            if (d < best) {
                best = d;
                table[cell] = static_cast<uint8_t>(i);
            }
        }
    }
    // This pass overwrites the corners on every exact match, so the last white or black entry
    // stays, the opposite of the rule for ties above.
    for (size_t i = 0; i < palette.size(); ++i) {
        const Quad& q = palette[i];
        if (q.red == 255 && q.green == 255 && q.blue == 255)
            table[4095] = static_cast<uint8_t>(i);
        if (q.red == 0 && q.green == 0 && q.blue == 0)
            table[0] = static_cast<uint8_t>(i);
    }
    return table;
}

std::vector<uint8_t> Make(std::vector<Quad> palette)
{
    uint8_t* table = MakeInverseColorTable(reinterpret_cast<uint8_t*>(palette.data()),
                                           static_cast<int16_t>(palette.size()));
    // A fatal assertion cannot be used in a function that returns a value, so a null table is
    // reported here and comes back as an empty vector.
    EXPECT_NE(table, nullptr);
    if (!table)
        return {};
    std::vector<uint8_t> out(table, table + 4096);
    DisposePtr(table);
    return out;
}

Quad Entry(int r, int g, int b)
{
    return {static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r), 0};
}

TEST(InverseColorTable, IncrementalWalkEqualsComparingEveryCell)
{
    // The fixed seed gives the same sequence of numbers on every run, so a failing trial can be
    // repeated.
    std::mt19937 random(7);
    for (int trial = 0; trial < 60; ++trial) {
        int count = 1 + static_cast<int>(random() % 256);
        // Some palettes spread over the cube, some crowded into a corner so
        // that regions are thin and ties are common.
        int spread = trial % 3 == 0 ? 24 : 256;
        std::vector<Quad> palette;
        for (int i = 0; i < count; ++i)
            palette.push_back(Entry(random() % spread, random() % spread, random() % spread));
        ASSERT_EQ(Make(palette), Nearest(palette)) << "trial " << trial << " count " << count;
    }
}

TEST(InverseColorTable, StandardDisplayColours)
{
    std::vector<Quad> palette = {Entry(0, 0, 0),       Entry(128, 0, 0),   Entry(0, 128, 0),   Entry(128, 128, 0),
                                 Entry(0, 0, 128),     Entry(128, 0, 128), Entry(0, 128, 128), Entry(192, 192, 192),
                                 Entry(128, 128, 128), Entry(255, 0, 0),   Entry(0, 255, 0),   Entry(255, 255, 0),
                                 Entry(0, 0, 255),     Entry(255, 0, 255), Entry(0, 255, 255), Entry(255, 255, 255)};
    std::vector<uint8_t> table = Make(palette);
    // 200 is the centre of nibble 12. Light grey is 8 away per channel, a squared distance of 192,
    // against 9,075 for white.
    EXPECT_EQ(table[InverseColorCell(200, 200, 200)], 7); // light grey
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[4095], 15);
}

TEST(InverseColorTable, DuplicatesTakeTheLowerIndexButCornersTheHigher)
{
    std::vector<Quad> palette = {Entry(255, 255, 255), Entry(0, 0, 0), Entry(255, 255, 255), Entry(0, 0, 0),
                                 Entry(90, 40, 200),   Entry(90, 40, 200)};
    std::vector<uint8_t> table = Make(palette);
    EXPECT_EQ(table[4095], 2);
    EXPECT_EQ(table[0], 3);
    EXPECT_EQ(table[InverseColorCell(90, 40, 200)], 4);
    // 230 falls in nibble 14, centre 232, where both whites are equally near, so index 0 wins.
    // Only the corner cell itself goes to index 2.
    EXPECT_EQ(table[InverseColorCell(230, 230, 230)], 0);
    EXPECT_EQ(table[InverseColorCell(20, 20, 20)], 1);
}

TEST(InverseColorTable, WhiteCornerWithoutWhiteTakesTheColourNearestItsCentre)
{
    // (248, 248, 248) is the centre of cell 4095: (240, 240, 240) is nearer to
    // it than (255, 255, 200), which is nearer to pure white.
    std::vector<uint8_t> table = Make({Entry(0, 0, 0), Entry(255, 255, 200), Entry(240, 240, 240)});
    // The squared distances to the centre are 192 and 2,402. With no exact white in the palette,
    // the corner keeps the result of the ordinary search.
    EXPECT_EQ(table[4095], 2);
}

TEST(InverseColorTable, RefusedCountsAndEmptyPalette)
{
    Quad palette[1] = {Entry(1, 2, 3)};
    EXPECT_EQ(MakeInverseColorTable(reinterpret_cast<uint8_t*>(palette), -1), nullptr);
    EXPECT_EQ(MakeInverseColorTable(reinterpret_cast<uint8_t*>(palette), 257), nullptr);
    EXPECT_EQ(MakeInverseColorTable(nullptr, 4), nullptr);
    // With a count of 0 no palette is needed: a null pointer is accepted and a full-sized table
    // still comes back.
    uint8_t* empty = MakeInverseColorTable(nullptr, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(GetPtrSize(empty), 4096);
    DisposePtr(empty);
}

TEST(InverseColorTable, EachAllocationFailureBeepsOnceAndLeaksNothing)
{
    Quad palette[2] = {Entry(255, 255, 255), Entry(0, 0, 0)};
    for (DWORD nth = 1; nth <= 3; ++nth) {
        // Old beeps and counters are cleared and the blocks counted before the failure is armed,
        // so that what is measured belongs to this call alone.
        WinplatTestTakeBeeps(nullptr, 0);
        WinplatResetMemoryTesting();
        int blocks = HeapBlocks();
        WinplatFailAllocation(nth, WINPLAT_FAIL_ALWAYS);
        EXPECT_EQ(MakeInverseColorTable(reinterpret_cast<uint8_t*>(palette), 2), nullptr) << nth;
        // The counters have to be read before the reset that follows, which also lets allocations
        // succeed again.
        WinplatMemoryCounters counters = WinplatGetMemoryCounters();
        WinplatResetMemoryTesting();
        UINT beeps[4];
        // There is room for four beeps, so a second one would show up in the count.
        ASSERT_EQ(WinplatTestTakeBeeps(beeps, 4), 1) << nth;
        EXPECT_EQ(beeps[0], static_cast<UINT>(-1));
        EXPECT_GE(counters.injectedFailures, 1u);
        EXPECT_EQ(HeapBlocks(), blocks) << nth;
    }
}

} // namespace
