/*
 * Stretches small in-memory maps onto each other and checks the exact pixels that come out, along
 * with what must stay unchanged. Most tests fill a source and a destination, draw through Stretch
 * with a mode, and read the destination back by pixel or by raw byte. The in-place tests call
 * StretchPixBits directly, because there header, table and bits come from different places. The
 * mono threshold and the injected allocation failures outlive a call, so the tests that set them
 * also put them back. The last test replaces chosen cases with seeded random ones.
 */
#include "paint/pixel_stretch.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "paint/inverse_color_table.h"
#include "paint_maps.h"
#include "win/testing/memory.h"

namespace {

const Rgb kWhite = {255, 255, 255};
const Rgb kBlack = {0, 0, 0};

RECT Rect(int left, int top, int right, int bottom)
{
    return {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
            static_cast<int16_t>(bottom)};
}

// The rectangles are taken by value, so the engine works on copies and the caller's stay as they
// were. Without an inverse table the engine has to build its own, which the allocation test below
// counts on.
void Stretch(PaintMap& source, PaintMap& destination, RECT from, RECT to, int16_t mode,
             uint8_t* inverse = nullptr)
{
    StretchPixMap(source.data(), destination.data(), &from, &to, mode, inverse);
}

RECT Whole(PaintMap& map)
{
    return Rect(0, 0, map.width(), map.height());
}

TEST(ClipStretchRects, SourceLeftOfItsMapMovesTheDestination)
{
    // The source is 100 wide and the destination 200, so each source pixel covers two. Cutting 10
    // pixels off the source's left moves the destination's left by 10 * 200 / 100 = 20; the right
    // edges are inside the bounds and stay.
    RECT source = Rect(-10, 0, 90, 1), destination = Rect(0, 0, 200, 1), bounds = Rect(0, 0, 100, 1);
    ClipStretchRects(&source, &destination, &bounds);
    EXPECT_EQ(source.left, 0);
    EXPECT_EQ(source.right, 90);
    EXPECT_EQ(destination.left, 20);
    EXPECT_EQ(destination.right, 200);

    PaintMap from(100, 1, 8), to(200, 1, 8);
    for (int x = 0; x < 100; ++x)
        from.SetColor(x, {static_cast<uint8_t>(x), 0, 0}), from.Set(x, 0, x);
    for (int x = 0; x < 200; ++x)
        to.SetColor(x, {static_cast<uint8_t>(x), 0, 0}), to.Set(x, 0, 255);
    // An identity inverse table on red keeps the indexes readable.
    std::vector<uint8_t> inverse(4096);
    // A cell number holds four bits per channel with red on top, so red 16 lands in cells 0x100 to
    // 0x1FF and gives index 1 << 4 = 16, while reds 0 to 15 all give 0.
    for (int cell = 0; cell < 4096; ++cell)
        inverse[cell] = static_cast<uint8_t>((cell >> 8) << 4);
    Stretch(from, to, Rect(-10, 0, 90, 1), Rect(0, 0, 200, 1), 0, inverse.data());
    // Pixel 19 lies left of the clipped destination and keeps its 255 filling. From 20 on, the
    // source column is (x - 20) / 2, so 52 shows column 16.
    EXPECT_EQ(to.Get(19, 0), 255u);
    EXPECT_EQ(to.Get(20, 0), 0u);
    EXPECT_EQ(to.Get(21, 0), 0u);
    EXPECT_EQ(to.Get(22, 0), 0u);  // source 1, red 1: cell 0
    EXPECT_EQ(to.Get(52, 0), 16u); // source 16
}

TEST(StretchPixBits, FourBitDestinationKeepsTheNibblesBesideTheRectangle)
{
    PaintMap source(4, 1, 24), destination(8, 1, 4, {kWhite, kBlack});
    // The other fourteen entries are zero and therefore black too; counting only two colours
    // leaves index 1 as the one black that can be chosen.
    destination.data()->colorCount = 2;
    for (int x = 0; x < 4; ++x)
        source.Set(x, 0, 0);
    // Every pixel starts as 10, an index outside the two counted colours, so a kept nibble cannot
    // be mistaken for a drawn one.
    memset(destination.bits(), 0xAA, 4);
    Stretch(source, destination, Whole(source), Rect(3, 0, 7, 1), 0);
    EXPECT_EQ(destination.bits()[1], 0xA1); // x = 2 stays, x = 3 black
    EXPECT_EQ(destination.bits()[2], 0x11);
    EXPECT_EQ(destination.bits()[3], 0x1A); // x = 6 black, x = 7 stays
}

TEST(StretchPixBits, MaskSubtractOnOneBitDestinations)
{
    // Sources dark, dark, light, light (table white, black).
    struct Route {
        const char* name;
        int srcDepth;
        int dstWidth;
        uint8_t before;
        uint8_t after;
    };
    // Subtracting gives source and not destination: 1100 over 0110 leaves 1000, which is 0x80. The
    // transparent route gives source or destination: 1100 over 0110 leaves 1110, which is 0xE0.
    // Doubling the width is what sends the second route away from the plain copy.
    const Route routes[] = {
        // over clear, set, set, clear: set, clear, clear, clear
        {"1-bit copy subtracts", 1, 4, 0x60, 0x80},
        // each source pixel twice: dark over clear, clear, set, set; light
        // over set, set, clear, clear
        {"general writer subtracts", 1, 8, 0x3C, 0xC0},
        // the fused 8-bit copy only sets
        {"8-bit copy acts as transparent", 8, 4, 0x60, 0xE0},
    };
    for (const Route& route : routes) {
        PaintMap source(4, 1, route.srcDepth, {kWhite, kBlack});
        source.Set(0, 0, 1), source.Set(1, 0, 1), source.Set(2, 0, 0), source.Set(3, 0, 0);
        PaintMap destination(route.dstWidth, 1, 1);
        destination.bits()[0] = route.before;
        Stretch(source, destination, Whole(source), Whole(destination), kStretchMaskSubtract);
        EXPECT_EQ(destination.bits()[0], route.after) << route.name;
    }
}

TEST(StretchPixBits, GreyOfTheCubeSharesItsCell)
{
    // Both tables hold the same grey at 43 and 247. Conversion goes from colour to cell to index,
    // and a cell holds one index, so source index 247 comes back as 43 although the two tables are
    // equal.
    PaintMap source(1, 1, 8), destination(1, 1, 8);
    for (PaintMap* map : {&source, &destination}) {
        map->SetColor(43, {204, 204, 204});
        map->SetColor(247, {204, 204, 204});
        map->SetColor(0, kWhite);
    }
    source.Set(0, 0, 247);
    Stretch(source, destination, Whole(source), Whole(destination), 0);
    EXPECT_EQ(destination.Get(0, 0), 43u);
}

TEST(StretchPixBits, OneBitCopyMovesBitsButGrowthConvertsThem)
{
    // The table is reversed, so a set bit is white here. The same-size copy ignores the table and
    // keeps 0xB2; converting by colour would have given the inverse, 0x4D.
    PaintMap source(8, 1, 1, {kBlack, kWhite});
    source.bits()[0] = 0xB2;
    PaintMap same(8, 1, 1);
    Stretch(source, same, Whole(source), Whole(same), 0);
    EXPECT_EQ(same.bits()[0], 0xB2);

    PaintMap grown(16, 2, 1);
    Stretch(source, grown, Whole(source), Whole(grown), 0);
    // Bit 1 is white here, so it becomes clear: 0xB2 = 10110010 inverted,
    // each bit doubled: 01001101 -> 00110000 11110011.
    for (int y = 0; y < 2; ++y) {
        // Sixteen pixels fill two bytes, but rows are 4 bytes apart, hence the 4 * y.
        EXPECT_EQ(grown.bits()[4 * y], 0x30) << y;
        EXPECT_EQ(grown.bits()[4 * y + 1], 0xF3) << y;
    }
}

TEST(StretchPixBits, WhiteTransparentLeavesPixelsUnderWhite)
{
    PaintMap source(3, 1, 24), destination(3, 1, 8, {kWhite, kBlack, {200, 0, 0}});
    source.Set(0, 0, Packed(kWhite)), source.Set(1, 0, Packed({201, 1, 2})), source.Set(2, 0, Packed({254, 255, 255}));
    // The old value is black, index 1, so a pixel left alone under white differs from one painted
    // white, which would be index 0.
    for (int x = 0; x < 3; ++x)
        destination.Set(x, 0, 1);
    Stretch(source, destination, Whole(source), Whole(destination), kStretchWhiteTransparent);
    EXPECT_EQ(destination.Get(0, 0), 1u);
    EXPECT_EQ(destination.Get(1, 0), 2u);
    EXPECT_EQ(destination.Get(2, 0), 0u); // near white is still replaced
}

TEST(StretchPixBits, MaskSubtractModeNeverDithers)
{
    PaintMap source(16, 4, 24);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x)
            source.Set(x, y, Packed({128, 128, 128}));
    // Bit 0x40 asks for dithering. On an even grey the undithered result is the same for every
    // pixel, so a dither pattern shows up as a difference; with 0x100 also set the bit must have
    // no effect.
    PaintMap plain(16, 4, 1), dithered(16, 4, 1), withBit(16, 4, 1);
    Stretch(source, plain, Whole(source), Whole(plain), 0x100);
    Stretch(source, withBit, Whole(source), Whole(withBit), 0x140);
    Stretch(source, dithered, Whole(source), Whole(dithered), 0x40);
    EXPECT_EQ(withBit.Bytes(), plain.Bytes());
    EXPECT_NE(dithered.Bytes(), plain.Bytes());
}

TEST(StretchPixBits, NonWhiteRuleOnlyOnTheGeneralPath)
{
    // The colour sums to 700, well above the default threshold of 384, so it normally becomes a
    // clear bit. Growing from 2 to 4 pixels applies the non-white rule and sets all four; the
    // same-size copy ignores the rule and leaves them clear.
    PaintMap source(2, 1, 8, {{230, 240, 230}});
    PaintMap general(4, 1, 1), fused(2, 1, 1);
    Stretch(source, general, Whole(source), Whole(general), kStretchNonWhiteMono);
    Stretch(source, fused, Whole(source), Whole(fused), kStretchNonWhiteMono);
    EXPECT_EQ(general.bits()[0], 0xF0);
    EXPECT_EQ(fused.bits()[0], 0x00);
}

TEST(StretchPixBits, MonoThresholdDecidesEveryConversionToOneBit)
{
    PaintMap source(3, 1, 24), destination(3, 1, 1);
    source.Set(0, 0, Packed(kWhite)), source.Set(1, 0, Packed({254, 255, 255})), source.Set(2, 0, Packed({128, 128, 127}));
    // A pixel becomes 1 when red + green + blue is below the threshold. The sums here are 765, 764
    // and 383: at 765 the last two are set (011, 0x60), at 384 only the last (001, 0x20).
    int16_t previous = SetMonoThreshold(765);
    EXPECT_EQ(previous, 384);
    Stretch(source, destination, Whole(source), Whole(destination), 0);
    // The threshold is shared by later calls, so it has to be restored before the second drawing
    // and for the tests that follow.
    EXPECT_EQ(SetMonoThreshold(previous), 765);
    EXPECT_EQ(destination.bits()[0], 0x60);
    Stretch(source, destination, Whole(source), Whole(destination), 0);
    EXPECT_EQ(destination.bits()[0], 0x20);
}

// Lowering depth in the map's own storage: the same bits as source and
// destination, the old header and table as the source.
std::vector<uint32_t> ConvertInPlace(PaintMap& map, int depth, const std::vector<Rgb>& colors, int16_t mode)
{
    // Header and table are copied first so that the source description is separate from the new
    // one. The map's own header is never updated, which is why the result is read with PixelAt and
    // the new row length instead of map.Get.
    PaintObjectData oldHeader = *map.data();
    std::vector<uint8_t> oldTable(map.table(), map.table() + 4 * map.count());
    PaintObjectData newHeader = oldHeader;
    newHeader.rowBytes = static_cast<uint16_t>(PaintRowBytes(map.width(), depth));
    newHeader.info.biBitCount = static_cast<WORD>(depth);
    std::vector<uint8_t> newTable(1024);
    for (size_t i = 0; i < colors.size(); ++i)
        newTable[4 * i] = colors[i].blue, newTable[4 * i + 1] = colors[i].green, newTable[4 * i + 2] = colors[i].red;
    RECT whole = Whole(map);
    // Source and destination start at the same address. A converted row is shorter than the one it
    // came from (37 pixels need 37 bytes at 8 bits but 5 at 1 bit), so working up from the first
    // stored row, writing stays behind reading.
    StretchPixBits(&oldHeader, map.bits(), oldTable.data(), map.count(), &newHeader, map.bits(), newTable.data(),
                   static_cast<int16_t>(colors.size()), &whole, &whole, mode, nullptr);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < map.height(); ++y)
        for (int x = 0; x < map.width(); ++x)
            pixels.push_back(PixelAt(map.bits(), newHeader.rowBytes, map.height(), depth, x, y));
    return pixels;
}

TEST(StretchPixBits, InPlaceReductionEqualsConversionIntoAnotherMap)
{
    struct Reduction {
        int from, to;
        int16_t mode;
    };
    const std::vector<Rgb> many = {kWhite, {200, 40, 40}, {40, 200, 40}, {40, 40, 200}, kBlack};
    const std::vector<Rgb> mono = {kWhite, kBlack};
    for (Reduction r : {Reduction{8, 1, 0}, Reduction{24, 8, 0x40}, Reduction{24, 4, 0x40}, Reduction{8, 4, 0},
                        Reduction{4, 1, 0x40}}) {
        const std::vector<Rgb>& colors = r.to == 1 ? mono : many;
        PaintMap map(37, 5, r.from), other(37, 5, r.to);
        for (int i = 0; i < map.count(); ++i)
            map.SetColor(i, {static_cast<uint8_t>(i * 17), static_cast<uint8_t>(255 - i * 13), static_cast<uint8_t>(i * 101)});
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 37; ++x) {
                uint32_t v = static_cast<uint32_t>(x * 7 + y * 31);
                // Products above 24 bits are harmless, since Set stores only the low three bytes;
                // indexes are reduced to the range of the table.
                map.Set(x, y, r.from == 24 ? v * 0x010F05 : v % (r.from == 4 ? 16 : 256));
            }
        for (size_t i = 0; i < colors.size(); ++i)
            other.SetColor(static_cast<int>(i), colors[i]);
        RECT whole = Whole(map);
        // The reference conversion has to come first, because ConvertInPlace overwrites the map's
        // pixels. The count passed is that of the colours given, which keeps the zeroed rest of
        // the table from being matched as black.
        StretchPixBits(map.data(), map.bits(), map.table(), map.count(), other.data(), other.bits(), other.table(),
                       static_cast<int16_t>(colors.size()), &whole, &whole, r.mode, nullptr);
        std::vector<uint32_t> expected;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 37; ++x)
                expected.push_back(other.Get(x, y));
        EXPECT_EQ(ConvertInPlace(map, r.to, colors, r.mode), expected) << r.from << " to " << r.to;
    }
}

// Headers and requests that must draw nothing.
TEST(StretchPixBits, BadMapsAndRequestsDrawNothing)
{
    struct Bad {
        const char* name;
        // Each case damages one thing in an otherwise valid request. The lambdas capture nothing,
        // so they convert to plain function pointers.
        void (*spoil)(PaintObjectData* source, RECT* from, RECT* to);
    };
    const Bad cases[] = {
        {"depth 2", [](PaintObjectData* s, RECT*, RECT*) { s->info.biBitCount = 2; }},
        {"depth 16", [](PaintObjectData* s, RECT*, RECT*) { s->info.biBitCount = 16; }},
        {"zero width", [](PaintObjectData* s, RECT*, RECT*) { s->info.biWidth = 0; }},
        {"top-down height", [](PaintObjectData* s, RECT*, RECT*) { s->info.biHeight = -4; }},
        {"width past 16 bits", [](PaintObjectData* s, RECT*, RECT*) { s->info.biWidth = 40000; }},
        {"rows too short", [](PaintObjectData* s, RECT*, RECT*) { s->rowBytes = 4; }},
        {"rows past the block", [](PaintObjectData* s, RECT*, RECT*) { s->info.biHeight = 400; }},
        {"bits past the block", [](PaintObjectData* s, RECT*, RECT*) { s->bitsOffset = 0x7FFFFF00; }},
        {"table past the block", [](PaintObjectData* s, RECT*, RECT*) { s->colorCount = 0xFFFF; }},
        {"empty source", [](PaintObjectData*, RECT* from, RECT*) { from->right = from->left; }},
        {"inverted destination", [](PaintObjectData*, RECT*, RECT* to) { to->bottom = -3; }},
        {"outside the map", [](PaintObjectData*, RECT* from, RECT*) { *from = Rect(100, 0, 120, 4); }},
    };
    for (const Bad& bad : cases) {
        PaintMap source(16, 4, 8), destination(16, 4, 8);
        memset(source.bits(), 7, 16 * 4);
        // Whole uses the size stored in PaintMap, not the header, so the rectangles stay the same
        // whichever header field is spoiled.
        RECT from = Whole(source), to = Whole(destination);
        bad.spoil(source.data(), &from, &to);
        StretchPixMap(source.data(), destination.data(), &from, &to, 0, nullptr);
        EXPECT_EQ(destination.Bytes(), std::vector<uint8_t>(64, 0)) << bad.name;
    }
    PaintMap map(4, 4, 8);
    RECT whole = Whole(map);
    // There is nothing to compare for null arguments; the check is that the calls return.
    StretchPixMap(nullptr, map.data(), &whole, &whole, 0, nullptr);
    StretchPixMap(map.data(), nullptr, &whole, &whole, 0, nullptr);
    StretchPixMap(map.data(), map.data(), nullptr, &whole, 0, nullptr);
}

TEST(StretchPixBits, RowsTooWideForTheWorkBuffersAreRefused)
{
    struct Width {
        int width;
        int16_t mode;
        bool drawn;
    };
    // The limits are tested from both sides. Dithered, 10922 is drawn and 10923 refused: three
    // times the width is 32766 and 32769, around 32767. Undithered, 16383 is drawn and 16384
    // refused: twice the width is 32766 and 32768.
    for (Width w : {Width{16383, 0x40, false}, Width{10922, 0x40, true}, Width{10923, 0x40, false},
                    Width{16383, 0, true}, Width{16384, 0, false}}) {
        PaintMap source(1, 1, 24), destination(w.width, 1, 1);
        source.Set(0, 0, 0);
        RECT from = Whole(source), to = Whole(destination);
        StretchPixMap(source.data(), destination.data(), &from, &to, w.mode, nullptr);
        // One black pixel is stretched over the whole row, so the last pixel is set if the row was
        // drawn and still 0 if it was refused.
        EXPECT_EQ(destination.Get(w.width - 1, 0), w.drawn ? 1u : 0u) << w.width << " mode " << w.mode;
    }
}

TEST(StretchPixBits, AllocationFailureDrawsNothingAndLeaksNothing)
{
    // Black onto (white, black): exact, so every drawn pixel is index 1.
    PaintMap source(6, 3, 24), destination(9, 5, 8, {kWhite, kBlack});
    destination.data()->colorCount = 2;
    // Six blocks: the inverse table's three, the row buffer, two error rows.
    for (DWORD nth = 1; nth <= 7; ++nth) {
        memset(destination.bits(), 0x33, destination.data()->rowBytes * 5);
        WinplatResetMemoryTesting();
        int blocks = HeapBlocks();
        WinplatFailAllocation(nth, WINPLAT_FAIL_ALWAYS);
        Stretch(source, destination, Whole(source), Whole(destination), 0x40);
        // This must be read before the reset, which clears the counter; without the clearing,
        // round 7 would still see earlier failures.
        bool failed = WinplatGetMemoryCounters().injectedFailures > 0;
        WinplatResetMemoryTesting();
        EXPECT_EQ(HeapBlocks(), blocks) << nth;
        EXPECT_EQ(failed, nth <= 6) << nth;
        if (failed)
            EXPECT_EQ(destination.Bytes(), std::vector<uint8_t>(destination.data()->rowBytes * 5, 0x33)) << nth;
        else
            EXPECT_EQ(destination.Get(0, 0), 1u) << nth;
    }
}

} // namespace

namespace {

// Any pair of rectangles and any mode, however far outside the maps: the
// source is only read and no pixel outside the destination rectangle changes.
TEST(StretchPixBits, NothingOutsideTheDestinationRectangleIsTouched)
{
    // The seed is fixed so that a failing trial can be run again. Both lambdas below capture the
    // generator by reference and so advance a single sequence.
    std::mt19937 random(11);
    const int depths[] = {1, 4, 8, 24};
    const int16_t modes[] = {0, 1, 2, 0x40, 0x41, 0x100, 0x140, kStretchNonWhiteMono, 0x7FFF, -1};
    // Mostly near the map, at times anywhere in 16 bits.
    auto rect = [&random](int width, int height) {
        auto anywhere = [&random]() { return static_cast<int>(random() % 65536) - 32768; };
        int left = static_cast<int>(random() % (width + 6)) - 5;
        int top = static_cast<int>(random() % (height + 6)) - 5;
        int right = left + 1 + static_cast<int>(random() % (2 * width));
        int bottom = top + 1 + static_cast<int>(random() % (2 * height));
        // Five of the 24 outcomes spoil the rectangle: one swaps left and right, four throw one
        // edge anywhere from -32768 to 32767, which Rect's cast preserves.
        switch (random() % 24) {
        case 4: std::swap(left, right); break;
        case 0: left = anywhere(); break;
        case 1: right = anywhere(); break;
        case 2: top = anywhere(); break;
        case 3: bottom = anywhere(); break;
        default: break;
        }
        return Rect(left, top, right, bottom);
    };
    int drawn = 0;
    for (int trial = 0; trial < 1000; ++trial) {
        int srcDepth = depths[random() % 4], dstDepth = depths[random() % 4];
        PaintMap source(1 + random() % 40, 1 + random() % 30, srcDepth);
        PaintMap destination(1 + random() % 40, 1 + random() % 30, dstDepth);
        // The table runs straight up to the pixels, so this fills exactly the table and does
        // nothing at 24 bits.
        for (uint8_t* p = source.table(); p < source.bits(); ++p)
            *p = static_cast<uint8_t>(random());
        std::vector<uint8_t> sourceBytes = source.Bytes();
        for (size_t i = 0; i < sourceBytes.size(); ++i)
            source.bits()[i] = sourceBytes[i] = static_cast<uint8_t>(random());
        for (int i = 0; i < destination.data()->rowBytes * destination.height(); ++i)
            destination.bits()[i] = static_cast<uint8_t>(random());
        // The snapshot has the same size and depth, hence the same row length, so the raw copy
        // fits and Get reads both maps alike.
        PaintMap before(destination.width(), destination.height(), dstDepth);
        memcpy(before.bits(), destination.bits(), destination.data()->rowBytes * destination.height());

        RECT from = rect(source.width(), source.height());
        RECT to = rect(destination.width(), destination.height());
        RECT given = to;
        // The 10 has to match the number of entries in modes.
        int16_t mode = modes[random() % 10];
        StretchPixMap(source.data(), destination.data(), &from, &to, mode, nullptr);

        ASSERT_EQ(source.Bytes(), sourceBytes) << trial;
        ASSERT_EQ(to.left, given.left) << trial;
        if (destination.Bytes() != before.Bytes())
            ++drawn;
        for (int y = 0; y < destination.height(); ++y)
            for (int x = 0; x < destination.width(); ++x) {
                // An inverted rectangle contains no pixel, so in that case the whole destination
                // is compared.
                if (x >= given.left && x < given.right && y >= given.top && y < given.bottom)
                    continue;
                ASSERT_EQ(destination.Get(x, y), before.Get(x, y)) << trial << " at " << x << ", " << y;
            }
    }
    // Trials that are clipped away or refused pass without proving much, so a minimum number must
    // really have changed the destination.
    EXPECT_GT(drawn, 150) << "too few requests reached the maps to show anything";
}

} // namespace
