/*
 * Checks median cut colour reduction, from the bare pixel routine to the document that uses it.
 * MedianCutColors counts the colours of an 8-bit or 24-bit map, keeps splitting boxes of them at
 * the median count and writes one mean per box as red, green, blue and a zero byte.
 * SetColorTableFromQuads turns such entries into the active document's 16-bit colour table, and
 * ReducePaintObjectColors runs the cut on the image stored in a paint object. The last two work on
 * shared document state, which the tests replace or rebuild and then clean up.
 */
#include "paint/median_cut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/active_document.h"
#include "core/memory.h"
#include "document/document_state.h"
#include "win/global_memory.h"

#include "paint/pixel_cursor.h"
#include "paint_maps.h"
#include "win/testing/memory.h"

namespace {

// Returns the colours written and stores the routine's own answer in answered, where -1 gives an
// empty list. The buffer has one entry more than the largest palette and is filled with 0xAA, so a
// write past the answered count is noticed.
std::vector<Rgb> Cut(PaintMap& map, int16_t wanted, int16_t* answered)
{
    std::vector<uint8_t> out(4 * 256 + 4, 0xAA);
    *answered = MedianCutColors(map.data(), wanted, out.data());
    std::vector<Rgb> colors;
    for (int i = 0; i < *answered; ++i) {
        EXPECT_EQ(out[4 * i + 3], 0);
        colors.push_back({out[4 * i], out[4 * i + 1], out[4 * i + 2]});
    }
    if (*answered >= 0) {
        EXPECT_EQ(out[4 * *answered], 0xAA) << "written past the colours answered";
    }
    return colors;
}

} // namespace

TEST(MedianCut, FewerBinsThanWantedGiveOneColourPerBin)
{
    // Bins in key order: blue, green, red. The first cut is on red (all ranges
    // equal), at the median of counts 1, 1, 2; the next on green.
    PaintMap map(4, 1, 24);
    map.Set(0, 0, Packed({255, 0, 0}));
    map.Set(1, 0, Packed({0, 255, 0}));
    map.Set(2, 0, Packed({0, 0, 255}));
    // 24-bit colours are binned by the top five bits of each channel: 250 and 255 both give 31,
    // and 3 and 7 give 0, so this pixel joins the red bin.
    map.Set(3, 0, Packed({250, 3, 7}));
    int16_t n = 0;
    std::vector<Rgb> colors = Cut(map, 8, &n);
    EXPECT_EQ(n, 3);
    // The lower half of a split keeps its place and the upper half goes to the end, so green,
    // split from blue, comes last. Bin 31 is written as 31 x 8 = 248.
    EXPECT_EQ(colors, (std::vector<Rgb>{{0, 0, 248}, {248, 0, 0}, {0, 248, 0}}));

    PaintMap white(5, 3, 24);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            white.Set(x, y, kPackedWhite);
    colors = Cut(white, 256, &n);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(colors, (std::vector<Rgb>{{248, 248, 248}}));
}

TEST(MedianCut, SplitsAtTheCountMedianAndWeighsTheMeans)
{
    // 8 bits, reds 10, 20, 30, 40 counted 1, 1, 2, 5 (9 pixels).
    PaintMap map(9, 1, 8);
    const uint8_t reds[] = {10, 20, 30, 40};
    for (int i = 0; i < 4; ++i)
        map.SetColor(i, {reds[i], 0, 0});
    const uint32_t pixels[] = {3, 0, 3, 1, 2, 3, 2, 3, 3};
    for (int x = 0; x < 9; ++x)
        map.Set(x, 0, pixels[x]);
    int16_t n = 0;
    // Half of 9 is 4: the walk stops at 40 with 4 counted, so 40 is a box of its own.
    EXPECT_EQ(Cut(map, 2, &n), (std::vector<Rgb>{{22, 0, 0}, {40, 0, 0}}));
    EXPECT_EQ(n, 2);
    // Then the lower box (10, 20, 30 x 2) splits after 10 and 20.
    EXPECT_EQ(Cut(map, 3, &n), (std::vector<Rgb>{{15, 0, 0}, {40, 0, 0}, {30, 0, 0}}));
    // The next split goes to the largest box with more than one entry.
    EXPECT_EQ(Cut(map, 16, &n), (std::vector<Rgb>{{10, 0, 0}, {40, 0, 0}, {30, 0, 0}, {20, 0, 0}}));

    // 24 bits average the 5-bit bins, then scale: (1 x 1 + 2 x 2) div 3 = 1, so 8.
    PaintMap deep(3, 1, 24);
    deep.Set(0, 0, Packed({8, 0, 0}));
    deep.Set(1, 0, Packed({16, 0, 0}));
    deep.Set(2, 0, Packed({23, 0, 0}));
    EXPECT_EQ(Cut(deep, 1, &n), (std::vector<Rgb>{{8, 0, 0}}));
}

TEST(MedianCut, CountsOnlyTheRowsPixels)
{
    // 3 pixels wide at 8 bits: one padding byte a row, here holding another colour.
    PaintMap map(3, 2, 8);
    map.SetColor(5, {10, 20, 30});
    map.SetColor(9, {200, 100, 50});
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x)
            map.Set(x, y, 5);
        // This is the fourth byte of a 4-byte row, outside the 3 pixels. If it were counted, (200,
        // 100, 50) would appear as a second colour.
        map.bits()[y * map.data()->rowBytes + 3] = 9;
    }
    int16_t n = 0;
    EXPECT_EQ(Cut(map, 16, &n), (std::vector<Rgb>{{10, 20, 30}}));
}

TEST(MedianCut, RefusedArguments)
{
    PaintMap eight(2, 2, 8), deep(2, 2, 24), four(2, 2, 4);
    uint8_t out[4 * 260] = {};
    // The limit is 16 colours at 8 bits and 256 at 24 bits. The last two calls ask for exactly
    // these and get 1, because the blank maps hold one colour.
    EXPECT_EQ(MedianCutColors(eight.data(), 17, out), -1);
    EXPECT_EQ(MedianCutColors(deep.data(), 257, out), -1);
    EXPECT_EQ(MedianCutColors(deep.data(), 0, out), -1);
    EXPECT_EQ(MedianCutColors(four.data(), 4, out), -1);
    EXPECT_EQ(MedianCutColors(deep.data(), 4, nullptr), -1);
    EXPECT_EQ(MedianCutColors(nullptr, 4, out), -1);
    EXPECT_EQ(MedianCutColors(eight.data(), 16, out), 1);
    EXPECT_EQ(MedianCutColors(deep.data(), 256, out), 1);
}

TEST(MedianCut, RefusedMemoryLeaksNothing)
{
    PaintMap map(4, 4, 24);
    for (int x = 0; x < 4; ++x)
        map.Set(x, 0, Packed({static_cast<uint8_t>(60 * x), 0, 0}));
    uint8_t out[16] = {};
    int before = HeapBlocks();
    // The histogram, the colour list, then the box array.
    const int16_t expected[] = {0, 0, -1};
    for (DWORD nth = 1; nth <= 3; ++nth) {
        WinplatFailAllocation(nth, WINPLAT_FAIL_ALWAYS);
        EXPECT_EQ(MedianCutColors(map.data(), 4, out), expected[nth - 1]) << nth;
        WinplatResetMemoryTesting();
        EXPECT_EQ(HeapBlocks(), before) << nth;
    }
    // The four reds fall into bins 0, 7, 15 and 22, and the other rows are black like the first
    // pixel, so four colours exactly fill the 16 bytes.
    EXPECT_EQ(MedianCutColors(map.data(), 4, out), 4);
    EXPECT_EQ(HeapBlocks(), before);
}

TEST(MedianCut, ColourTableFromQuads)
{
    DocumentState* state = reinterpret_cast<DocumentState*>(ActiveDocumentState());
    Handle saved = state->colorTable;
    // There are 256 entries of three 16-bit channels. From the swap below onwards the checks are
    // non-fatal, so the saved handle is always put back.
    Handle table = NewHandle(6 * 256, GMEM_MOVEABLE);
    ASSERT_NE(table, 0u);
    uint16_t* channels = static_cast<uint16_t*>(HLock(table));
    state->colorTable = table;
    std::vector<uint8_t> quads(4 * 256);
    // Green carries the entry's index, which makes a shifted entry visible. The 99 in the fourth
    // byte must not reach the table.
    for (int i = 0; i < 256; ++i)
        quads[4 * i] = 200, quads[4 * i + 1] = static_cast<uint8_t>(i), quads[4 * i + 2] = 7, quads[4 * i + 3] = 99;
    auto fill = [&] { std::fill(channels, channels + 3 * 256, uint16_t{0x1111}); };

    fill();
    SetColorTableFromQuads(quads.data(), 4);
    // Multiplying by 257 repeats the byte in both halves, 200 becoming 0xC8C8, so the high byte
    // gives back the original value.
    EXPECT_EQ(channels[3 * 15], 200 * 257);
    EXPECT_EQ(channels[3 * 15] >> 8, 200);
    EXPECT_EQ(channels[3 * 15 + 1], 15 * 257);
    EXPECT_EQ(channels[3 * 15 + 2], 7 * 257);
    // At depth 4 the entries after the sixteenth are cleared, while at depth 1 below those after
    // the second keep their old contents.
    for (int i = 16; i < 256; ++i)
        EXPECT_TRUE(channels[3 * i] == 0 && channels[3 * i + 1] == 0 && channels[3 * i + 2] == 0) << i;

    fill();
    SetColorTableFromQuads(quads.data(), 8);
    EXPECT_EQ(channels[3 * 255 + 1], 255 * 257);
    fill();
    SetColorTableFromQuads(quads.data(), 1);
    EXPECT_EQ(channels[3 * 1 + 1], 257);
    EXPECT_EQ(channels[3 * 2], 0x1111);
    fill();
    for (int16_t depth : {0, 16, 24, -1})
        SetColorTableFromQuads(quads.data(), depth);
    SetColorTableFromQuads(nullptr, 8);
    // Unsupported depths and a null source must leave all 768 channels at the marker value.
    EXPECT_EQ(std::count(channels, channels + 3 * 256, uint16_t{0x1111}), 3 * 256);
    state->colorTable = saved;
    DisposeHandle(table);
}

#include "basalt/basalt.h"
#include "core/record_store.h"
#include "core/services.h"
#include "document/object_data.h"
#include "document/object_table.h"

namespace {

class ReducePaintObject : public ::testing::Test {
protected:
    void SetUp() override
    {
        MakeServiceThunk();
        // The document block, record store and globals are shared by the whole process, so they
        // are reset before the defaults are built, and no test sees another's objects.
        std::memset(static_cast<void*>(&ActiveDocument()), 0, sizeof(ActiveDocumentBlock));
        TheDocRecordStore() = DocRecordStore{};
        ClearDocumentGlobals();
        ASSERT_EQ(InitDocumentDefaults(kMakeNewStorage), 0);
    }
    void TearDown() override
    {
        // The document's data goes first, and the service thunk, made first in SetUp, goes last.
        DisposeDocumentData(0);
        InitBasalt(nullptr);
        FreeServiceThunk();
    }
    // Adds an object of the given kind. With a null map the object has no data; otherwise the
    // map's header and pixels are stored as they are at the time of the call.
    int16_t MakeObject(uint8_t kind, PaintMap* map)
    {
        int16_t id = NewObjectId();
        GetObjectRecord(id)->kind = kind;
        if (map) {
            EXPECT_EQ(SetObjectData(id, map->data(), map->size()), 1);
        }
        return id;
    }
};

// The cut runs on a paint object's own image; other objects, objects without
// data and images whose header does not fit their bytes are refused.
TEST_F(ReducePaintObject, CutsThePaintObjectsImageAndRefusesTheRest)
{
    PaintMap map(2, 1, 24);
    map.Set(0, 0, Packed({255, 0, 0}));
    map.Set(1, 0, Packed({0, 0, 255}));
    uint8_t out[4 * 4] = {};
    int16_t paint = MakeObject(kKindPaint, &map);
    ASSERT_EQ(ReducePaintObjectColors(paint, 4, out), 2);
    // The sums hold whichever of the two colours comes first: one entry has 248 in the channel and
    // the other 0.
    EXPECT_EQ(out[0] + out[4], 248);  // one red and one blue entry
    EXPECT_EQ(out[2] + out[6], 248);
    EXPECT_EQ(ReducePaintObjectColors(paint, 257, out), -1);
    EXPECT_EQ(ReducePaintObjectColors(paint, 4, nullptr), -1);
    // The image here is valid, so the kind alone causes the refusal; in the next call the kind is
    // right and the data is absent.
    EXPECT_EQ(ReducePaintObjectColors(MakeObject(kKindRectangle, &map), 4, out), -1);
    EXPECT_EQ(ReducePaintObjectColors(MakeObject(kKindPaint, nullptr), 4, out), -1);

    // A header claiming more rows than the block holds.
    map.data()->info.biHeight = 4000;
    EXPECT_EQ(ReducePaintObjectColors(MakeObject(kKindPaint, &map), 4, out), -1);
}

}  // namespace
