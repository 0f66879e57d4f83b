// The emulated system palette and the realisation of logical palettes into it.
#include <gtest/gtest.h>

#include "platform/gdi/palette_realise.h"
#include "platform/gdi/palette_system.h"

namespace {

class SystemPaletteTest : public testing::Test {
protected:
    void SetUp() override { SystemPaletteReset(); }
    void TearDown() override { SystemPaletteReset(); }
};

PALETTEENTRY Entry(uint8_t r, uint8_t g, uint8_t b, uint8_t flags = 0)
{
    return PALETTEENTRY{r, g, b, flags};
}

TEST_F(SystemPaletteTest, StaticColoursSitAtBothEnds)
{
    struct Case {
        uint16_t slot;
        uint8_t r, g, b;
    } cases[] = {{0, 0, 0, 0},         {7, 192, 192, 192},   {8, 192, 220, 192}, {9, 166, 202, 240},
                 {246, 255, 251, 240}, {247, 160, 160, 164}, {249, 255, 0, 0},   {255, 255, 255, 255}};
    for (const Case& c : cases) {
        SystemPaletteEntry e = SystemPaletteGet(c.slot);
        EXPECT_EQ(e.red, c.r) << c.slot;
        EXPECT_EQ(e.green, c.g) << c.slot;
        EXPECT_EQ(e.blue, c.b) << c.slot;
        EXPECT_TRUE(SystemPaletteIsStatic(c.slot));
        // The RGBQUAD view follows, blue first.
        EXPECT_EQ(SystemPaletteQuads()[c.slot * 4], c.b);
        EXPECT_EQ(SystemPaletteQuads()[c.slot * 4 + 2], c.r);
    }
    int free = 0;
    for (uint16_t i = 0; i < kSystemPaletteSize; ++i)
        free += !SystemPaletteInUse(i);
    EXPECT_EQ(free, 236);
    // The default palette's order: the low ten, then the high ten.
    EXPECT_EQ(kStaticColours[10].peRed, 255);
    EXPECT_EQ(kStaticColours[10].peBlue, 240);
    EXPECT_EQ(kStaticColours[19].peGreen, 255);
}

TEST_F(SystemPaletteTest, RealisationSharesExactColoursAndHonoursFlags)
{
    PaletteObject palette;
    palette.entries = {
        Entry(255, 0, 0),                    // a static colour: shared
        Entry(10, 20, 30),                   // new: the first free slot
        Entry(10, 20, 30),                   // the same colour collapses onto it
        Entry(10, 20, 30, PC_NOCOLLAPSE),    // but not when asked
        Entry(40, 50, 60, PC_RESERVED),      // a slot of its own, for animation
        Entry(5, 0, 0, PC_EXPLICIT),         // names slot 5
    };
    EXPECT_EQ(PaletteRealise(palette, false), 6u);
    std::vector<uint8_t> expected = {249, 10, 10, 11, 12, 5};
    EXPECT_EQ(palette.slots, expected);
    EXPECT_TRUE(SystemPaletteIsReserved(12));
    EXPECT_EQ(SystemPaletteGet(11).blue, 30);
    // Nothing changes the second time.
    EXPECT_EQ(PaletteRealise(palette, false), 0u);
    EXPECT_EQ(palette.slots, expected);

    // A background palette fits into what is left and cannot share the reserved slot.
    PaletteObject other;
    other.entries = {Entry(40, 50, 60), Entry(10, 20, 30)};
    EXPECT_EQ(PaletteRealise(other, true), 2u);
    EXPECT_EQ(other.slots, (std::vector<uint8_t>{13, 10}));
    // In the foreground it takes the slots back from the first palette.
    EXPECT_EQ(PaletteRealise(other, false), 2u);
    EXPECT_EQ(other.slots, (std::vector<uint8_t>{10, 11}));
}

TEST_F(SystemPaletteTest, AFullSystemPaletteMapsTheRestToTheNearestColour)
{
    PaletteObject palette;
    for (int i = 0; i < 240; ++i)
        palette.entries.push_back(Entry(static_cast<uint8_t>(i), 1, 2));
    EXPECT_EQ(PaletteRealise(palette, false), 240u);
    EXPECT_EQ(palette.slots[0], 10);
    EXPECT_EQ(palette.slots[235], 245);
    // Entries 236-239 (red 236-239) find red 235 in slot 245 the nearest.
    for (int i = 236; i < 240; ++i)
        EXPECT_EQ(palette.slots[i], 245) << i;
}

TEST_F(SystemPaletteTest, NoStaticUseFreesAllButBlackAndWhite)
{
    SystemPaletteSetUse(2);
    int free = 0;
    for (uint16_t i = 0; i < kSystemPaletteSize; ++i)
        free += !SystemPaletteInUse(i);
    EXPECT_EQ(free, 254);
    PaletteObject palette;
    palette.entries = {Entry(1, 2, 3)};
    PaletteRealise(palette, false);
    EXPECT_EQ(palette.slots[0], 1);
    SystemPaletteSetUse(1);
    EXPECT_EQ(SystemPaletteGet(1).red, 128);
    EXPECT_TRUE(SystemPaletteIsStatic(1));
}

TEST_F(SystemPaletteTest, ColoursFindTheirSlots)
{
    PaletteObject palette;
    palette.entries = {Entry(10, 20, 30), Entry(200, 100, 50)};
    // Before realisation an entry takes the nearest slot in use.
    EXPECT_EQ(PaletteSlotFor(&palette, PALETTEINDEX(1)), PaletteSlotFor(nullptr, RGB(200, 100, 50)));
    PaletteRealise(palette, false);
    EXPECT_EQ(PaletteSlotFor(&palette, PALETTEINDEX(1)), 11);
    EXPECT_EQ(PaletteSlotFor(&palette, PALETTEINDEX(7)), 10);          // out of range: entry 0
    EXPECT_EQ(PaletteSlotFor(&palette, PALETTERGB(190, 90, 60)), 11);  // nearest entry
    // A plain colour draws in the nearest static colour, not a palette entry.
    EXPECT_EQ(PaletteSlotFor(&palette, RGB(200, 100, 50)), 3);         // dark yellow
    EXPECT_EQ(PaletteSlotFor(&palette, RGB(250, 5, 5)), 249);
    EXPECT_EQ(PaletteNearestEntry(palette, RGB(0, 0, 0)), 0u);
    EXPECT_EQ(PaletteNearestEntry(palette, RGB(255, 120, 0)), 1u);
}

} // namespace
