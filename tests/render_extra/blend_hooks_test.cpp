// Colour blending towards a target and the slot-67 patch that applies it.
#include <gtest/gtest.h>

#include "render/blend_hooks.h"
#include "tests/render/gdi_port_fixture.h"

namespace {

// Checks the blend of 16-bit colour channels by a fixed-point fraction, first on single values and
// whole colours, then as a patch on the port's setColors procedure. In the patched case the
// colours set on the port are read back from its fields, so the test sees what the patch stored.
constexpr Fixed kHalf = kFixedOne / 2;

TEST(BlendChannelTest, InterpolatesRoundingHalvesUpAndExtrapolatesWithinRange)
{
    // Half of 65535 is 32767.5 and gives 32768 in both directions. Fractions outside 0 to 1
    // extrapolate: 1.5 from 0 to 1000 gives 1500, while -0.5 would give -500 and stops at 0. The
    // 0x7FFFFFFF row has a product that doesn't fit in 32 bits and must still end at 65535.
    const struct {
        uint16_t a, b;
        Fixed t;
        uint16_t result;
    } cases[] = {
        {0, 65535, kHalf, 32768},       {65535, 0, kHalf, 32768},   {100, 200, kFixedOne, 200},
        {200, 100, kFixedOne, 100},     {100, 200, 0, 100},         {0, 1000, kFixedOne + kHalf, 1500},
        {0, 1000, -kHalf, 0},           {1000, 0, kFixedOne + kHalf, 0}, {0, 65535, 2 * kFixedOne, 65535},
        {0, 65535, 0x7FFFFFFF, 65535},  {10, 11, kHalf, 11},        {7, 7, 3 * kFixedOne, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BlendChannel(c.a, c.b, c.t), c.result) << c.a << " " << c.b << " " << c.t;
}

TEST(BlendChannelTest, RgbAndCmykBlendEveryChannel)
{
    RGBColor a = {0, 1000, 65535}, b = {65535, 3000, 0}, out;
    BlendRGB(&out, &a, &b, kHalf);
    EXPECT_EQ(out.red, 32768);
    EXPECT_EQ(out.green, 2000);
    EXPECT_EQ(out.blue, 32768);
    const uint16_t ca[4] = {0, 0, 0, 0}, cb[4] = {4, 8, 12, 65535};
    uint16_t cmyk[4];
    BlendCMYK(cmyk, ca, cb, kFixedOne / 4);
    // A quarter of 4 is 1 and of 12 is 3; a quarter of 65535 is 16383.75, which rounds to 16384.
    EXPECT_EQ(cmyk[0], 1);
    EXPECT_EQ(cmyk[2], 3);
    EXPECT_EQ(cmyk[3], 16384);
}

class BlendColorsTest : public GdiPortTest {
protected:
    void TearDown() override
    {
        // Removed here as well, so a test that stops early doesn't leave the patch in place.
        RemoveBlendColors();
        GdiPortTest::TearDown();
    }
};

TEST_F(BlendColorsTest, SlotSixtySevenBlendsTowardsTheTargetsUntilRemoved)
{
    ColorStruct grey = Colour(RGB(128, 128, 128)), white = Colour(kWhite);
    PortColorsProc original = procs()->setColors;
    InstallBlendColors(&grey, kFixedOne, &white, kHalf);
    EXPECT_TRUE(BlendColorsInstalled());
    // Installed again, the kept slot stays the original one.
    InstallBlendColors(&grey, kFixedOne, &white, kHalf);
    // The foreground fraction is one, so red becomes the grey target outright. The background goes
    // halfway from black to white, 32768.
    SetColours(kRed, kBlack);
    ColorStruct fore = LoadPortField<ColorStruct>(&port_.foreColor);
    ColorStruct back = LoadPortField<ColorStruct>(&port_.backColor);
    EXPECT_EQ(fore.rgb.red, grey.rgb.red);
    EXPECT_EQ(fore.rgb.green, grey.rgb.green);
    EXPECT_EQ(fore.flags, kColorFromRGB);
    EXPECT_EQ(back.rgb.red, 32768);
    EXPECT_EQ(back.rgb.blue, 32768);

    // One removal undoes both installations, and the same colours then arrive unblended.
    RemoveBlendColors();
    EXPECT_FALSE(BlendColorsInstalled());
    EXPECT_EQ(procs()->setColors, original);
    SetColours(kRed, kBlack);
    fore = LoadPortField<ColorStruct>(&port_.foreColor);
    EXPECT_EQ(fore.rgb.red, 65535);
    EXPECT_EQ(fore.rgb.green, 0);
}

} // namespace
