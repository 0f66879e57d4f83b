// COffscrnPixMap: colour tables, nearest colours, pixels and fills.
#include "tests/basalt/offscreen_pixmap_fixture.h"

#include "basalt/display_caps.h"
#include "win/gdi.h"

namespace {

bool Is(const RGBQUAD& q, int r, int g, int b)
{
    return q.rgbRed == r && q.rgbGreen == g && q.rgbBlue == b;
}

} // namespace

TEST_F(PixMapTest, EachColourTableKindGivesItsEntryCountAndEntries)
{
    int32_t screenColors = int32_t{1} << GetDisplayDepth();
    struct Case {
        int kind;
        int count;
        int32_t entries;
    } counts[] = {
        {1, 0, 2},  {1, 9, 2},   {2, 0, screenColors}, {2, 5, 2}, {3, 0, 256}, {3, 5, 2},
        {4, 7, 7},  {5, 12, 12}, {6, 3, 3},            {7, 0, 0}, {8, 9, 2},   {0, 0, 2},
    };
    for (const Case& c : counts)
        EXPECT_EQ(GetColorEntryCount(ColorTableRequest(c.kind, c.count)), c.entries)
            << c.kind << "/" << c.count;
    EXPECT_EQ(GetColorEntryCount(static_cast<int32_t>(0xC0000000u | 0x00030000u)), 256)
        << "bits 24-31 are not part of the kind";

    // Kind 1 and kinds 5-7: white, black.
    for (int kind : {1, 5, 6, 7}) {
        COffscrnPixMap* map = MakeMap(3, 3, 4, ColorTableRequest(kind, 16));
        EXPECT_TRUE(Is(Table(map)[0], 255, 255, 255)) << kind;
        EXPECT_TRUE(Is(Table(map)[1], 0, 0, 0)) << kind;
        map->Dispose();
    }
    // Kind 2 on a screen without a palette: the standard colours, cyclically.
    COffscrnPixMap* system = MakeMap(3, 3, 8, ColorTableRequest(2, 0));
    ASSERT_EQ(GetDisplayCaps(RASTERCAPS) & RC_PALETTE, 0);
    EXPECT_TRUE(Is(Table(system)[1], 128, 0, 0));
    EXPECT_TRUE(Is(Table(system)[8], 192, 192, 192));
    EXPECT_TRUE(Is(Table(system)[16 + 12], 0, 0, 255));
    system->Dispose();
    // Kind 3 at depth 4: the standard table, then white first and black last.
    COffscrnPixMap* standard = MakeMap(3, 3, 4, ColorTableRequest(3, 0));
    EXPECT_TRUE(Is(Table(standard)[0], 255, 255, 255));
    EXPECT_TRUE(Is(Table(standard)[9], 255, 0, 0));
    EXPECT_TRUE(Is(Table(standard)[15], 0, 0, 0));
    standard->Dispose();
    // Kind 3 at depth 8: the document's colour table.
    COffscrnPixMap* document = MakeMap(3, 3, 8, ColorTableRequest(3, 0));
    EXPECT_TRUE(Is(Table(document)[0], 255, 255, 255));
    EXPECT_TRUE(Is(Table(document)[10], 10, 245, 70));
    EXPECT_TRUE(Is(Table(document)[255], 0, 0, 0));
    // Kind 4 keeps the entries; resizing cuts the table to the request.
    Table(document)[3] = {9, 8, 7, 0};
    EXPECT_EQ(document->IPixMapCTable(ColorTableRequest(4, 0), 0), 0);
    EXPECT_TRUE(Is(Table(document)[3], 7, 8, 9));
    EXPECT_EQ(document->IPixMapCTable(ColorTableRequest(1, 0), 1), 0);
    EXPECT_EQ(document->GetCTableSize(), 2);
    document->Dispose();
    COffscrnPixMap* deep = MakeMap(3, 3, 24);
    EXPECT_EQ(deep->IPixMapCTable(ColorTableRequest(3, 0), 1), 0);
    EXPECT_EQ(deep->GetCTableSize(), 0);
    deep->Dispose();
}

TEST_F(PixMapTest, ResizingTheTableMovesThePixelRowsWithIt)
{
    COffscrnPixMap* map = MakeMap(9, 4, 8);
    Scribble(map);
    std::vector<uint32_t> before = Pixels(map);
    EXPECT_EQ(map->SetCTableSize(20), 0);
    EXPECT_EQ(Data(map)->bitsOffset, 52u + 80u);
    EXPECT_EQ(Data(map)->info.biClrUsed, 20u);
    EXPECT_EQ(map->GetStorageSize(), map->CalcImageSize());
    EXPECT_EQ(Pixels(map), before);
    EXPECT_EQ(map->SetCTableSize(200), 0);
    EXPECT_EQ(Pixels(map), before);
    EXPECT_EQ(map->SetCTableSize(257), -1);
    EXPECT_EQ(map->GetCTableSize(), 200) << "too many entries change nothing";

    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(map->SetCTableSize(256), 1) << "the handle resize's failure";
    WinplatResetMemoryTesting();
    EXPECT_EQ(map->GetCTableSize(), 200) << "a failed growth puts the count back";
    EXPECT_EQ(Pixels(map), before);
    map->Dispose();
}

TEST_F(PixMapTest, TableEntriesGoInAndOutAsQuadsOrColoursClippedToTheTable)
{
    COffscrnPixMap* map = MakeMap(2, 2, 4);
    RGBColor in[3] = {{0x1234, 0x5678, 0x9ABC}, {0xFF00, 0, 0}, {0, 0, 0x8000}};
    map->SetCTableEntries(in, 14, 3, 1);
    EXPECT_TRUE(Is(Table(map)[14], 0x12, 0x56, 0x9A));
    EXPECT_TRUE(Is(Table(map)[15], 0xFF, 0, 0));
    RGBColor out[4] = {};
    map->GetCTableEntries(out, 14, 4, 1);
    EXPECT_EQ(out[0].red, 0x1212);
    EXPECT_EQ(out[0].blue, 0x9A9A);
    EXPECT_EQ(out[2].red, 0) << "nothing past the table";
    RGBQUAD quads[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    map->SetCTableEntries(quads, 0, 2, 0);
    RGBQUAD back[2] = {};
    map->GetCTableEntries(back, 0, 2, 0);
    EXPECT_EQ(std::memcmp(back, quads, sizeof quads), 0);
    map->GetCTableEntries(out, 16, 1, 1);
    map->Dispose();
}

TEST_F(PixMapTest, TheNearestColourIsTheFirstAtTheSmallestDistance)
{
    COffscrnPixMap* map = MakeMap(2, 2, 4, ColorTableRequest(4, 0));
    for (int i = 0; i < 16; ++i)
        Table(map)[i] = {200, 200, 200, 0};
    Table(map)[5] = {0, 0, 20, 0};
    Table(map)[9] = {0, 0, 40, 0}; // as far from red 30 as entry 5
    RGBColor red30 = {30 << 8, 0, 0};
    EXPECT_EQ(map->GetNearestColor(&red30), 5);
    RGBColor red39 = {39 << 8, 0, 0};
    EXPECT_EQ(map->GetNearestColor(&red39), 9);
    map->Dispose();
}

TEST_F(PixMapTest, PixelValuesAtEveryDepthAndNothingOutside)
{
    for (int depth : {1, 4, 8, 24}) {
        SCOPED_TRACE(depth);
        COffscrnPixMap* map = MakeMap(13, 5, depth);
        Scribble(map);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 13; ++x)
                ASSERT_EQ(map->GetPixelValue(x, y), static_cast<int32_t>(Peek(map, x, y)));
        EXPECT_EQ(map->GetPixelValue(13, 0), -1);
        EXPECT_EQ(map->GetPixelValue(0, -1), -1);
        EXPECT_EQ(map->GetPixelValue(0, 5), -1);
        map->Dispose();
    }
    COffscrnPixMap* deep = MakeMap(2, 2, 24);
    uint8_t* row = Bits(deep) + Data(deep)->rowBytes; // the top row
    row[0] = 0x10;
    row[1] = 0x20;
    row[2] = 0x30;
    EXPECT_EQ(deep->GetPixelValue(0, 0), 0x102030);
    RGBColor c;
    deep->GetPixelColor({0, 0}, &c);
    EXPECT_EQ(c.red, 0x3030);
    EXPECT_EQ(c.blue, 0x1010);
    deep->Dispose();
}

TEST_F(PixMapTest, PixelColoursNeverReadPastTheTable)
{
    COffscrnPixMap* map = MakeMap(4, 4, 8);
    RGBColor fill = {0x1100, 0x2200, 0x3300};
    map->SetFillColor(&fill);
    Poke(map, 1, 1, 10);
    RGBColor c;
    map->GetPixelColor({1, 1}, &c);
    EXPECT_EQ(c.red, 10 * 257);
    EXPECT_EQ(c.green, 245 * 257);
    map->GetPixelColor({-1, 2}, &c);
    EXPECT_EQ(c.red, 0x1100) << "outside the image: the fill colour";
    EXPECT_EQ(c.blue, 0x3300);
    ASSERT_EQ(map->SetCTableSize(8), 0);
    map->GetPixelColor({1, 1}, &c);
    EXPECT_EQ(c.green, 0x2200) << "an index past the table: the fill colour";
    map->Dispose();
}

TEST_F(PixMapTest, FillsWriteOneValueOverThePixelArea)
{
    struct Case {
        int depth;
        RGBColor color;
        uint8_t byte; // every byte of the pixel area, padding included
    } cases[] = {
        {1, {0xFFFF, 0xFFFF, 0xFFFF}, 0x00},
        {1, {0, 0, 0}, 0xFF},
        {1, {0x8000, 0, 0}, 0xFF},
        {4, {0xFFFF, 0xFFFF, 0xFFFF}, 0x00},
        {4, {0xFF00, 0, 0}, 0x99},          // standard entry 9
        {8, {0x0A00, 0xF500, 0x4600}, 10},  // document entry 10
        {8, {0, 0, 0}, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        COffscrnPixMap* map = MakeMap(5, 3, c.depth);
        RGBColor color = c.color;
        std::memset(Bits(map), 0x5A, static_cast<size_t>(Data(map)->rowBytes) * 3);
        map->FillWithPixel(&color);
        for (int i = 0; i < Data(map)->rowBytes * 3; ++i)
            ASSERT_EQ(Bits(map)[i], c.byte) << i;
        map->Dispose();
    }
    COffscrnPixMap* deep = MakeMap(5, 3, 24);
    std::memset(Bits(deep), 0x5A, 16 * 3);
    RGBColor color = {0x1200, 0x3400, 0x5600};
    deep->FillWithPixel(&color);
    for (int y = 0; y < 3; ++y) {
        const uint8_t* row = Bits(deep) + 16 * y;
        for (int x = 0; x < 5; ++x)
            ASSERT_TRUE(row[3 * x] == 0x56 && row[3 * x + 1] == 0x34 && row[3 * x + 2] == 0x12);
        EXPECT_EQ(row[15], 0x5A) << "row padding is left";
    }
    deep->Dispose();
}

TEST_F(PixMapTest, ColourMembershipAnswersPositions)
{
    COffscrnPixMap* mono = MakeMap(4, 4, 1);
    mono->foreQuad = {0, 0, 200, 0};
    RGBColor white = {0xFFFF, 0xFFFF, 0xFFFF};
    RGBColor foreground = {200 << 8, 0, 0};
    RGBColor other = {1 << 8, 0, 0};
    EXPECT_EQ(mono->ColorInPixMap(&white), 1);
    EXPECT_EQ(mono->ColorInPixMap(&foreground), 2);
    EXPECT_EQ(mono->ColorInPixMap(&other), 0);
    mono->Dispose();
    COffscrnPixMap* map = MakeMap(4, 4, 8);
    RGBColor tenth = {0x0A00, 0xF500, 0x4600};
    EXPECT_EQ(map->ColorInPixMap(&tenth), 11);
    map->Dispose();
    COffscrnPixMap* deep = MakeMap(4, 4, 24);
    EXPECT_EQ(deep->ColorInPixMap(&white), 0);
    deep->Dispose();
}
