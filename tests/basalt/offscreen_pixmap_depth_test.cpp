// COffscrnPixMap: raising the depth with the index remap, resolution, and
// adding colours.
#include "tests/basalt/offscreen_pixmap_fixture.h"

#include "paint/pixel_stretch.h"

namespace {

bool Is(const RGBQUAD& q, int r, int g, int b)
{
    return q.rgbRed == r && q.rgbGreen == g && q.rgbBlue == b;
}

bool IsFree(const RGBQUAD& q)
{
    return QuadsEqual(q, kFreeEntryMark);
}

} // namespace

TEST_F(PixMapTest, RaisingOneBitMovesBlackToTheLastEntry)
{
    for (int depth : {4, 8}) {
        SCOPED_TRACE(depth);
        COffscrnPixMap* map = MakeMap(11, 3, 1);
        Scribble(map);
        std::vector<uint32_t> before = Pixels(map);
        ASSERT_EQ(map->SetPixelDepth(static_cast<int16_t>(depth)), 0);
        int last = (1 << depth) - 1;
        EXPECT_EQ(map->GetPixelDepth(), depth);
        EXPECT_EQ(map->GetCTableSize(), last + 1);
        EXPECT_EQ(map->GetStorageSize(), map->CalcImageSize());
        EXPECT_EQ(Data(map)->rowBytes, RowBytesFor(11, depth));
        EXPECT_TRUE(Is(Table(map)[0], 255, 255, 255));
        for (int i = 1; i < last; ++i)
            ASSERT_TRUE(IsFree(Table(map)[i])) << i;
        EXPECT_TRUE(Is(Table(map)[last], 0, 0, 0));
        std::vector<uint32_t> after = Pixels(map);
        for (size_t i = 0; i < before.size(); ++i)
            ASSERT_EQ(after[i], before[i] == 1 ? static_cast<uint32_t>(last) : 0u) << i;
        map->Dispose();
    }
}

TEST_F(PixMapTest, RaisingATableWithoutWhiteMakesRoomForWhiteAtZero)
{
    COffscrnPixMap* map = MakeMap(7, 2, 4, ColorTableRequest(4, 0));
    for (int i = 0; i < 16; ++i)
        Table(map)[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i), 100, 0};
    Table(map)[0] = {0, 0, 255, 0}; // red
    Table(map)[5] = {0, 0, 0, 0};   // black
    for (int x = 0; x < 7; ++x) {
        Poke(map, x, 0, static_cast<uint32_t>(x));
        Poke(map, x, 1, static_cast<uint32_t>(x + 7));
    }
    ASSERT_EQ(map->SetPixelDepth(8), 0);
    EXPECT_TRUE(Is(Table(map)[0], 255, 255, 255));
    EXPECT_TRUE(Is(Table(map)[16], 255, 0, 0)) << "red moved to the first new entry";
    EXPECT_TRUE(IsFree(Table(map)[5])) << "black leaves its entry";
    EXPECT_TRUE(Is(Table(map)[255], 0, 0, 0));
    EXPECT_TRUE(IsFree(Table(map)[17]));
    EXPECT_TRUE(Is(Table(map)[3], 100, 3, 3));
    EXPECT_EQ(Peek(map, 0, 0), 16u);
    EXPECT_EQ(Peek(map, 5, 0), 255u);
    EXPECT_EQ(Peek(map, 3, 0), 3u);
    EXPECT_EQ(Peek(map, 6, 1), 13u);
    map->Dispose();

    // A white entry elsewhere changes places with entry 0.
    COffscrnPixMap* swapped = MakeMap(3, 1, 4, ColorTableRequest(4, 0));
    for (int i = 0; i < 16; ++i)
        Table(swapped)[i] = {static_cast<BYTE>(i), 50, 50, 0};
    Table(swapped)[4] = {255, 255, 255, 0};
    Poke(swapped, 0, 0, 0);
    Poke(swapped, 1, 0, 4);
    Poke(swapped, 2, 0, 2);
    ASSERT_EQ(swapped->SetPixelDepth(8), 0);
    EXPECT_TRUE(Is(Table(swapped)[0], 255, 255, 255));
    EXPECT_TRUE(Is(Table(swapped)[4], 50, 50, 0));
    EXPECT_EQ(Peek(swapped, 0, 0), 4u);
    EXPECT_EQ(Peek(swapped, 1, 0), 0u);
    EXPECT_EQ(Peek(swapped, 2, 0), 2u);
    swapped->Dispose();
}

TEST_F(PixMapTest, RaisingToTwentyFourBitsWritesTheTableColours)
{
    for (int depth : {1, 4, 8}) {
        SCOPED_TRACE(depth);
        COffscrnPixMap* map = MakeMap(9, 4, depth);
        map->foreQuad = {30, 20, 10, 0};
        Scribble(map);
        std::vector<uint32_t> before = Pixels(map);
        std::vector<RGBQUAD> table(Table(map), Table(map) + Data(map)->colorCount);
        if (depth == 1)
            table = {map->backQuad, map->foreQuad};
        ASSERT_EQ(map->SetPixelDepth(24), 0);
        EXPECT_EQ(map->GetPixelDepth(), 24);
        EXPECT_EQ(Data(map)->bitsOffset, 52u);
        EXPECT_EQ(map->GetStorageSize(), 52 + RowBytesFor(9, 24) * 4);
        std::vector<uint32_t> after = Pixels(map);
        for (size_t i = 0; i < before.size(); ++i) {
            const RGBQUAD& q = table[before[i]];
            ASSERT_EQ(after[i], static_cast<uint32_t>(q.rgbRed | q.rgbGreen << 8 | q.rgbBlue << 16)) << i;
        }
        map->Dispose();
    }
}

TEST_F(PixMapTest, TheSameOrAnUnknownDepthChangesNothing)
{
    COffscrnPixMap* map = MakeMap(5, 5, 4);
    Scribble(map);
    std::vector<uint8_t> before(static_cast<uint8_t*>(map->DereferenceStorage()),
                                static_cast<uint8_t*>(map->DereferenceStorage()) + map->GetStorageSize());
    for (int depth : {4, 2, 16, 32, 0, -1})
        EXPECT_EQ(map->SetPixelDepth(static_cast<int16_t>(depth)), 0) << depth;
    std::vector<uint8_t> after(static_cast<uint8_t*>(map->DereferenceStorage()),
                               static_cast<uint8_t*>(map->DereferenceStorage()) + map->GetStorageSize());
    EXPECT_EQ(after, before);

    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(map->SetPixelDepth(8), 1);
    WinplatResetMemoryTesting();
    std::vector<uint8_t> kept(static_cast<uint8_t*>(map->DereferenceStorage()),
                              static_cast<uint8_t*>(map->DereferenceStorage()) + map->GetStorageSize());
    EXPECT_EQ(kept, before) << "a refused growth puts the old header back";
    map->Dispose();
}

TEST_F(PixMapTest, AddingAColourFillsAFreeEntryOrDeepens)
{
    COffscrnPixMap* mono = MakeMap(4, 4, 1);
    RGBColor white = {0xFFFF, 0xFFFF, 0xFFFF};
    EXPECT_EQ(mono->AddColorToPix(&white, 1), 1) << "the back colour is already there";
    EXPECT_EQ(mono->GetPixelDepth(), 1);
    RGBColor green = {0, 0xC000, 0};
    EXPECT_EQ(mono->AddColorToPix(&green, 0), 0);
    EXPECT_EQ(mono->GetPixelDepth(), 1);
    EXPECT_EQ(mono->AddColorToPix(&green, 1), 1) << "entry 1 after raising to 4 bits";
    EXPECT_EQ(mono->GetPixelDepth(), 4);
    EXPECT_TRUE(Is(Table(mono)[1], 0, 0xC0, 0));
    EXPECT_EQ(mono->ColorInPixMap(&green), 2);
    mono->Dispose();

    COffscrnPixMap* full = MakeMap(2, 2, 8); // the document table: no free entry
    RGBColor odd = {0x0100, 0x0200, 0x0300};
    std::vector<uint8_t> before(static_cast<uint8_t*>(full->DereferenceStorage()),
                                static_cast<uint8_t*>(full->DereferenceStorage()) + full->GetStorageSize());
    EXPECT_EQ(full->AddColorToPix(&odd, 0), 0);
    std::vector<uint8_t> after(static_cast<uint8_t*>(full->DereferenceStorage()),
                               static_cast<uint8_t*>(full->DereferenceStorage()) + full->GetStorageSize());
    EXPECT_EQ(after, before);
    EXPECT_EQ(full->AddColorToPix(&odd, 1), 0);
    EXPECT_EQ(full->GetPixelDepth(), 24);
    full->Dispose();
}

TEST_F(PixMapTest, ResolutionIsPixelsPerInchOfTheBounds)
{
    for (int depth : {1, 4, 8, 24}) {
        SCOPED_TRACE(depth);
        COffscrnPixMap* map = MakeMap(100, 40, depth);
        EXPECT_EQ(map->GetDpi(), 72);
        EXPECT_EQ(map->SetDpi(144, 0), 0);
        LongRect b;
        map->GetBound(&b);
        EXPECT_EQ(b.right - b.left, 50 << 16);
        EXPECT_EQ(b.bottom - b.top, 20 << 16);
        EXPECT_EQ(map->GetDpi(), 144);
        EXPECT_EQ(map->GetPixelCount().x, 100) << "the pixels stay";
        EXPECT_EQ(map->SetDpi(0, 0), -1);
        EXPECT_EQ(map->SetDepthAndDpi(0, 300, 0), 0);
        EXPECT_EQ(map->GetDpi(), 300);
        map->Dispose();
    }
    COffscrnPixMap* map = MakeMap(100, 40, 8);
    EXPECT_EQ(map->SetDepthAndDpi(24, 150, 0), 0);
    EXPECT_EQ(map->GetDpi(), 150);
    EXPECT_EQ(map->GetPixelDepth(), 24);
    map->Dispose();
}

TEST_F(PixMapTest, ResamplingThatCannotDrawKeepsTheImage)
{
    // Resampling draws the old image through the map's port; when offscreen
    // drawing cannot begin (no block for the 403-byte port), the old bytes
    // come back.
    table_.Bind<svc::NewPtr>([](int32_t size) -> void* { return size == 403 ? nullptr : NewPtr(size); });
    COffscrnPixMap* map = MakeMap(10, 6, 4);
    Scribble(map);
    std::vector<uint32_t> before = Pixels(map);
    EXPECT_EQ(map->SetDpi(144, 1), -1);
    EXPECT_EQ(map->GetPixelCount().x, 10);
    EXPECT_EQ(Pixels(map), before);
    LongRect wider = {0, 0, 6 << 16, 20 << 16};
    EXPECT_EQ(map->StrechBound(&wider), -1);
    EXPECT_EQ(map->GetPixelCount().x, 10);
    EXPECT_EQ(Pixels(map), before);
    EXPECT_EQ(map->SetDepthAndDpi(8, 144, 1), -1) << "the resolution's error is passed on";
    EXPECT_EQ(map->GetPixelDepth(), 4);
    map->Dispose();
}

namespace {

// Stand-ins for the image statistics of the paint services: a fixed mean
// (the engine's default threshold) and a fixed choice of colours.
int32_t FixedMean(PaintObjectData*, LongRect*)
{
    return 384;
}

int16_t ThreeColours(PaintObjectData*, int16_t count, uint8_t* out)
{
    const uint8_t chosen[4][4] = {{0, 0, 0, 0}, {200, 100, 50, 0}, {255, 255, 255, 0}, {10, 20, 30, 0}};
    int16_t n = count < 4 ? count : 4;
    std::memcpy(out, chosen, static_cast<size_t>(4 * n));
    return n;
}

} // namespace

class LowerDepthTest : public PixMapTest {
protected:
    void SetUp() override
    {
        PixMapTest::SetUp();
        table_.Bind<svc::StretchPixBits>(&StretchPixBits);
        table_.Bind<svc::SetMonoThreshold>(&SetMonoThreshold);
        table_.Bind<svc::AveragePixMapIntensity>(&FixedMean);
        table_.Bind<svc::MedianCutColors>(&ThreeColours);
    }
};

TEST_F(LowerDepthTest, LoweringToOneBitKeepsDarkPixelsSetAndPutsTheThresholdBack)
{
    for (int depth : {4, 8, 24}) {
        SCOPED_TRACE(depth);
        SetMonoThreshold(100);
        COffscrnPixMap* map = MakeMap(11, 3, depth);
        uint32_t black = depth == 24 ? 0 : static_cast<uint32_t>((1 << depth) - 1);
        Poke(map, 2, 1, black);
        Poke(map, 10, 2, black);
        ASSERT_EQ(map->SetPixelDepth(1), 0);
        EXPECT_EQ(SetMonoThreshold(100), 100) << "the threshold is put back";
        EXPECT_EQ(map->GetPixelDepth(), 1);
        EXPECT_EQ(map->GetCTableSize(), 2);
        EXPECT_EQ(map->GetStorageSize(), 52 + 8 + 4 * 3);
        EXPECT_TRUE(SameColor(Table(map)[0], kWhiteQuad));
        EXPECT_TRUE(SameColor(Table(map)[1], kBlackQuad));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 11; ++x)
                ASSERT_EQ(Peek(map, x, y), (x == 2 && y == 1) || (x == 10 && y == 2) ? 1u : 0u) << x << "," << y;
        map->Dispose();
    }
}

TEST_F(LowerDepthTest, LoweringToATableTakesTheChosenColoursBetweenWhiteAndBlack)
{
    COffscrnPixMap* map = MakeMap(1, 1, 24);
    EXPECT_EQ(map->GetStorageSize(), 56);
    Poke(map, 0, 0, 200 | 100 << 8 | 50 << 16);
    ASSERT_EQ(map->SetPixelDepth(8), 0);
    EXPECT_EQ(map->GetStorageSize(), 1080);
    EXPECT_EQ(Data(map)->bitsOffset, 52u + 1024u);
    EXPECT_TRUE(SameColor(Table(map)[0], kWhiteQuad));
    EXPECT_TRUE(Table(map)[1].rgbRed == 200 && Table(map)[1].rgbGreen == 100 && Table(map)[1].rgbBlue == 50);
    EXPECT_TRUE(Table(map)[2].rgbRed == 10 && Table(map)[2].rgbBlue == 30) << "black and white are not taken twice";
    EXPECT_TRUE(QuadsEqual(Table(map)[3], kFreeEntryMark));
    EXPECT_TRUE(SameColor(Table(map)[255], kBlackQuad));
    EXPECT_EQ(Peek(map, 0, 0), 1u);
    map->Dispose();

    COffscrnPixMap* colours = MakeMap(6, 2, 8);
    Poke(colours, 3, 1, 255);
    ASSERT_EQ(colours->SetPixelDepth(4), 0);
    EXPECT_EQ(colours->GetStorageSize(), colours->CalcImageSize());
    EXPECT_EQ(Peek(colours, 3, 1), 15u);
    EXPECT_EQ(Peek(colours, 0, 0), 0u);
    colours->Dispose();
}

TEST_F(LowerDepthTest, ALoweringWithoutWorkingMemoryLeavesTheMapAsItWas)
{
    COffscrnPixMap* map = MakeMap(7, 3, 8);
    Scribble(map);
    std::vector<uint8_t> before(static_cast<uint8_t*>(map->DereferenceStorage()),
                                static_cast<uint8_t*>(map->DereferenceStorage()) + map->GetStorageSize());
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(map->SetPixelDepth(1), 1);
    WinplatResetMemoryTesting();
    std::vector<uint8_t> after(static_cast<uint8_t*>(map->DereferenceStorage()),
                               static_cast<uint8_t*>(map->DereferenceStorage()) + map->GetStorageSize());
    EXPECT_EQ(after, before);
    map->Dispose();
}

TEST_F(LowerDepthTest, TheOutlineOfAColourImageIsOneBit)
{
    COffscrnPixMap* map = MakeMap(7, 7, 8);
    for (int y = 1; y < 6; ++y)
        for (int x = 1; x < 6; ++x)
            Poke(map, x, y, 255);
    map->OutlineMap();
    EXPECT_EQ(map->GetPixelDepth(), 1);
    int set = 0;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            set += static_cast<int>(Peek(map, x, y));
    EXPECT_EQ(set, 16);
    EXPECT_EQ(Peek(map, 3, 3), 0u);
    EXPECT_EQ(Peek(map, 1, 3), 1u);
    map->Dispose();
}

TEST_F(LowerDepthTest, RandomlyDamagedHeadersNeverLeadOutsideTheBlock)
{
    // Every operation on a paint object's data, over headers with random
    // bytes in random places; the sanitizers see any read or write outside.
    table_.Bind<svc::GetObjectLongRect>([](LongRect* r, int16_t) { *r = {0, 0, 3 << 16, 9 << 16}; });
    uint32_t seed = 99;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int round = 0; round < 300; ++round) {
        int depth = std::vector<int>{1, 4, 8, 24}[round % 4];
        COffscrnPixMap* good = MakeMap(9, 3, depth);
        int32_t size = good->GetStorageSize();
        std::vector<uint8_t> data(static_cast<uint8_t*>(good->DereferenceStorage()),
                                  static_cast<uint8_t*>(good->DereferenceStorage()) + size);
        good->Dispose();
        for (int k = 0; k < 3; ++k)
            data[next() % 52] = static_cast<uint8_t>(next());
        Object(7).data = data;
        Object(7).record[8] = 55;
        std::memcpy(Object(7).record.data() + 22, &size, 4);

        COffscrnPixMap* map = NewOffscrnPixMap();
        ASSERT_EQ(map->IFromMardelObj(7), 0);
        map->GetPixelValue(static_cast<int32_t>(next() % 12), static_cast<int32_t>(next() % 5));
        RGBColor c = {static_cast<uint16_t>(next()), static_cast<uint16_t>(next()), 0};
        RGBColor out;
        map->GetPixelColor({2, 1}, &out);
        map->GetNearestColor(&c);
        map->ColorInPixMap(&c);
        RGBQUAD quads[4];
        map->GetCTableEntries(quads, 0, 4, 0);
        map->SetCTableEntries(quads, 0, 4, 0);
        RECT r;
        map->MinPixRectangle(&r);
        map->FlipPixMap(static_cast<int16_t>(next() % 3));
        map->Invert();
        map->FillWithPixel(&c);
        map->SetCTableSize(static_cast<uint16_t>(next() % 300));
        map->OutlineMap();
        map->SetPixelDepth(std::vector<int16_t>{1, 4, 8, 24}[next() % 4]);
        map->AddColorToPix(&c, 1);
        map->Dispose();
        ASSERT_EQ(Object(7).locks, 0);
    }
}
