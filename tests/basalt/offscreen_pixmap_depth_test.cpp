// COffscrnPixMap: raising the depth with the index remap, resolution, and
// adding colours.
#include "tests/basalt/offscreen_pixmap_fixture.h"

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
    COffscrnPixMap* map = MakeMap(100, 40, 8);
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
    EXPECT_EQ(map->SetDepthAndDpi(24, 72, 0), 0);
    EXPECT_EQ(map->GetDpi(), 72);
    EXPECT_EQ(map->GetPixelDepth(), 24);
    map->Dispose();
}
