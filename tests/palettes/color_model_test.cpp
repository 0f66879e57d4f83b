// The colour model: conversions against known values, round trips, whole
// records, comparisons, and the current colours kept through colour pairs.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "basalt/basalt.h"
#include "basalt/dcluster.h"
#include "core/active_document.h"
#include "core/app_globals.h"
#include "core/basalt_services.h"
#include "core/services.h"
#include "shapes/kinds/style_registry.h"
#include "shell/palettes/color_model.h"

namespace {

struct HslCase {
    RGBColor rgb;
    HSLColor hsl;
};

TEST(ColorModel, RGB2HSLGivesTheKnownHues)
{
    const HslCase cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{0xFFFF, 0xFFFF, 0xFFFF}, {0, 0, 0xFFFF}},
        {{0x8000, 0x8000, 0x8000}, {0, 0, 0x8000}},
        {{0xFFFF, 0, 0}, {0, 0xFFFF, 0x8000}},
        {{0, 0xFFFF, 0}, {0x5554, 0xFFFF, 0x8000}}, // 2.0 x 0x2AAA
        {{0, 0, 0xFFFF}, {0xAAA8, 0xFFFF, 0x8000}}, // 4.0 x 0x2AAA
        {{0xFFFF, 0, 0x8000}, {0xEAAB, 0xFFFF, 0x8000}}, // a negative hue turns once
        {{0xFFFF, 0, 0xFFFF}, {0xD552, 0xFFFF, 0x8000}}, // red and blue both max: blue's rule wins
        {{0x4000, 0x2000, 0x2000}, {0, 0x5555, 0x3000}}, // S = d / (max + min)
        {{0xFFFF, 0xC000, 0xC000}, {0, 0xFFFF, 0xE000}}, // S = d / (2 - max - min)
    };
    for (const HslCase& c : cases) {
        HSLColor hsl = {1, 1, 1};
        RGB2HSL(&c.rgb, &hsl);
        EXPECT_EQ(hsl.hue, c.hsl.hue) << c.rgb.red << "," << c.rgb.green << "," << c.rgb.blue;
        EXPECT_EQ(hsl.saturation, c.hsl.saturation) << c.rgb.red << "," << c.rgb.green << "," << c.rgb.blue;
        EXPECT_EQ(hsl.lightness, c.hsl.lightness) << c.rgb.red << "," << c.rgb.green << "," << c.rgb.blue;
    }
}

TEST(ColorModel, HSL2RGBWithoutSaturationCopiesTheLightnessWord)
{
    for (uint16_t lightness : {0x0000, 0x1234, 0xFFFF}) {
        HSLColor hsl = {0x4000, 0, lightness};
        RGBColor rgb = {1, 2, 3};
        HSL2RGB(&hsl, &rgb);
        EXPECT_EQ(rgb.red, lightness);
        EXPECT_EQ(rgb.green, lightness);
        EXPECT_EQ(rgb.blue, lightness);
    }
    HSLColor red = {0, 0xFFFF, 0x8000};
    RGBColor rgb = {};
    HSL2RGB(&red, &rgb);
    EXPECT_EQ(rgb.red, 0xFFFF);
    EXPECT_EQ(rgb.green, 0);
    EXPECT_EQ(rgb.blue, 0);
}

TEST(ColorModel, HSLRoundTripsStayWithinFixedPointError)
{
    int worst = 0;
    for (uint32_t r = 0; r <= 0xFFFF; r += 0x1999)
        for (uint32_t g = 0; g <= 0xFFFF; g += 0x3333)
            for (uint32_t b = 0; b <= 0xFFFF; b += 0x2AAA) {
                RGBColor rgb = {static_cast<uint16_t>(r), static_cast<uint16_t>(g), static_cast<uint16_t>(b)};
                HSLColor hsl;
                RGBColor back;
                RGB2HSL(&rgb, &hsl);
                HSL2RGB(&hsl, &back);
                worst = std::max({worst, std::abs(back.red - rgb.red), std::abs(back.green - rgb.green),
                                  std::abs(back.blue - rgb.blue)});
            }
    // A sixth of a turn is 0x2AAA, a little short of 65536 / 6.
    EXPECT_LE(worst, 32);
}

TEST(ColorModel, CMYAndCMYKComplementAndRoundTrip)
{
    RGBColor rgb = {0x1234, 0xFFFF, 0};
    CMYColor cmy;
    RGB2CMY(&rgb, &cmy);
    EXPECT_EQ(cmy.cyan, 0xEDCB);
    EXPECT_EQ(cmy.magenta, 0);
    EXPECT_EQ(cmy.yellow, 0xFFFF);
    RGBColor back = {};
    CMY2RGB(&cmy, &back);
    EXPECT_TRUE(EqualRGBColor(&back, &rgb));

    CMYKColor cmyk = {1, 1, 1, 1};
    RGB2CMYK(&rgb, &cmyk);
    EXPECT_EQ(cmyk.cyan, 0xEDCB);
    EXPECT_EQ(cmyk.black, 0);
    back = {};
    CMYK2RGB(&cmyk, &back);
    EXPECT_TRUE(EqualRGBColor(&back, &rgb));
}

TEST(ColorModel, CMYK2RGBRemovesUnderColourWithADivisorOfOneAndAQuarter)
{
    struct Case {
        CMYKColor cmyk;
        RGBColor rgb;
    };
    const Case cases[] = {
        {{0, 0, 0, 0xFFFF}, {0, 0, 0}},                  // equal inks take black whole
        {{0x1000, 0x1000, 0x1000, 0x2000}, {0xCFFF, 0xCFFF, 0xCFFF}},
        {{0x1000, 0, 0, 0x5000}, {0xAFFF, 0xBFFF, 0xBFFF}}, // 0x5000 / 1.25 = 0x4000
        {{0xF000, 0, 0, 0x5000}, {0, 0xBFFF, 0xBFFF}},      // a sum above 0xFFFF saturates
        {{0, 0, 0, 0x0001}, {0xFFFE, 0xFFFE, 0xFFFE}},      // no inks are equal inks
        {{0x2000, 0x1000, 0, 0x0004}, {0xDFFC, 0xEFFC, 0xFFFC}}, // 4 / 1.25 = 3.2, toward zero
    };
    for (const Case& c : cases) {
        RGBColor rgb = {};
        CMYK2RGB(&c.cmyk, &rgb);
        EXPECT_TRUE(EqualRGBColor(&rgb, &c.rgb)) << std::hex << rgb.red << " " << rgb.green << " " << rgb.blue;
    }
}

TEST(ColorModel, RecordsAreDefinedByOneValueAndDeriveTheOther)
{
    ColorStruct color;
    std::memset(&color, 0xA5, sizeof color);
    RGBColor rgb = {0xFFFF, 0x8000, 0};
    ColorSpecFromRGB(&rgb, &color);
    EXPECT_EQ(color.flags, kColorFromRGB);
    EXPECT_TRUE(EqualRGBColor(&color.rgb, &rgb));
    CMYKColor derived = {0, 0x7FFF, 0xFFFF, 0};
    EXPECT_TRUE(EqualCMYKColor(&color.cmyk, &derived));
    EXPECT_EQ(color.name[0], 0);
    EXPECT_TRUE(IsPlainColor(&color));

    CMYKColor cmyk = {0x1000, 0, 0, 0x5000};
    ColorSpecFromCMYK(&cmyk, &color);
    EXPECT_EQ(color.flags, kColorFromCMYK);
    EXPECT_TRUE(EqualCMYKColor(&color.cmyk, &cmyk));
    RGBColor fromInks = {0xAFFF, 0xBFFF, 0xBFFF};
    EXPECT_TRUE(EqualRGBColor(&color.rgb, &fromInks));
    EXPECT_FALSE(IsPlainColor(&color));

    ColorSpecFromPixel24(0x3456, 0x0012, &color);
    RGBColor fromPixel = {0x1200, 0x3400, 0x5600};
    EXPECT_TRUE(EqualRGBColor(&color.rgb, &fromPixel));
    color.rgb.green = 0x34FF; // low bytes do not reach the pixel
    EXPECT_EQ(RGBColorToPixel24(&color), 0x123456u);
}

TEST(ColorModel, EqualColorSpecComparesNamesAsStrings)
{
    RGBColor rgb = {1, 2, 3};
    ColorStruct a;
    ColorStruct b;
    std::memset(&a, 0x11, sizeof a);
    std::memset(&b, 0x22, sizeof b);
    ColorSpecFromRGB(&rgb, &a);
    ColorSpecFromRGB(&rgb, &b);
    EXPECT_TRUE(EqualColorSpec(&a, &b)); // bytes behind the empty name do not count

    std::memcpy(a.name, "\003Red", 5);
    EXPECT_FALSE(EqualColorSpec(&a, &b));
    EXPECT_FALSE(IsPlainColor(&a)); // flags 0x8000 with a name: kept as a named colour
    std::memcpy(b.name, "\003Red", 5);
    EXPECT_TRUE(EqualColorSpec(&a, &b));
    b.cmyk.black = 1;
    EXPECT_FALSE(EqualColorSpec(&a, &b));

    // A name that fills the field without its NUL ends with the field.
    ColorStruct c = a;
    ColorStruct d = a;
    std::memset(c.name, 'x', sizeof c.name);
    std::memset(d.name, 'x', sizeof d.name);
    EXPECT_TRUE(EqualColorSpec(&c, &d));
    d.name[kColorNameSize - 1] = 'y';
    EXPECT_FALSE(EqualColorSpec(&c, &d));
}

class CurrentColorTest : public testing::Test {
protected:
    void SetUp() override
    {
        MakeServiceThunk();
        ASSERT_EQ(NewColorRegistries(), 0);
        AccessAppGlobal(41, saved_, kAppGlobalGet);
        AccessAppGlobal(42, saved_ + 6, kAppGlobalGet);
        savedPair_ = GetAppGlobalShort(160);
        SetAppGlobalShort(160, 0);
    }

    void TearDown() override
    {
        AccessAppGlobal(41, saved_, kAppGlobalSet);
        AccessAppGlobal(42, saved_ + 6, kAppGlobalSet);
        SetAppGlobalShort(160, savedPair_);
        ActiveDocumentBlock& doc = ActiveDocument();
        for (void** registry : {&doc.namedColorRegistry, &doc.colorPairRegistry}) {
            ClusterDispose(static_cast<DCluster*>(*registry));
            *registry = nullptr;
        }
        InitBasalt(nullptr);
        FreeServiceThunk();
    }

    static ColorStruct Named(const char* name, RGBColor rgb)
    {
        ColorStruct color;
        ColorSpecFromRGB(&rgb, &color);
        color.name[0] = static_cast<uint8_t>(std::strlen(name));
        std::memcpy(color.name + 1, name, std::strlen(name) + 1);
        return color;
    }

    uint8_t saved_[12] = {};
    int16_t savedPair_ = 0;
};

} // namespace

TEST_F(CurrentColorTest, PlainColoursLiveInTheDocumentsRGBFields)
{
    RGBColor fore = {0x1111, 0x2222, 0x3333};
    ColorStruct color;
    ColorSpecFromRGB(&fore, &color);
    EXPECT_EQ(SetCurrentColorSpec(1, &color), 0);
    RGBColor stored = {};
    AccessAppGlobal(42, &stored, kAppGlobalGet);
    EXPECT_TRUE(EqualRGBColor(&stored, &fore));

    ColorStruct read;
    GetCurrentColorSpec(1, &read);
    EXPECT_TRUE(EqualColorSpec(&read, &color));
}

TEST_F(CurrentColorTest, NamedColoursAreKeptThroughAColourPair)
{
    ColorStruct sky = Named("Sky", {0x8000, 0xC000, 0xFFFF});
    int16_t pair = SetCurrentColorSpec(0, &sky);
    ASSERT_GT(pair, 0);
    EXPECT_EQ(GetAppGlobalShort(160), pair);
    RGBColor back = {};
    AccessAppGlobal(41, &back, kAppGlobalGet);
    EXPECT_TRUE(EqualRGBColor(&back, &sky.rgb)); // the RGB field holds the named colour's RGB

    ColorStruct read;
    GetCurrentColorSpec(0, &read);
    EXPECT_TRUE(EqualColorSpec(&read, &sky));

    // A plain foreground leaves the pair with an empty foreground half.
    RGBColor black = {0, 0, 0};
    ColorStruct plain;
    ColorSpecFromRGB(&black, &plain);
    int16_t kept = SetCurrentColorSpec(1, &plain);
    ASSERT_GT(kept, 0);
    ColorPair entry = {-1, -1};
    ASSERT_TRUE(GetColorPairEntry(kept, &entry));
    EXPECT_EQ(entry.fore, 0);
    EXPECT_GT(entry.back, 0);
    GetCurrentColorSpec(0, &read);
    EXPECT_TRUE(EqualColorSpec(&read, &sky));

    // Both plain: no pair at all.
    EXPECT_EQ(SetCurrentColorSpec(0, &plain), 0);
    EXPECT_EQ(GetAppGlobalShort(160), 0);
}
