// Colour and pattern setting: the operator and operands chosen for solid
// colours, custom colours, bit patterns and tints.
#include <cstring>
#include <string>

#include "print/ps_color.h"
#include "tests/postscript/ps_fixture.h"

namespace {

ColorStruct RGBColorOf(uint16_t r, uint16_t g, uint16_t b, uint16_t extraFlags = 0)
{
    ColorStruct color{};
    RGBColor rgb = {r, g, b};
    ColorSpecFromRGB(&rgb, &color);
    color.flags |= extraFlags;
    return color;
}

ColorStruct CMYKColorOf(uint16_t c, uint16_t m, uint16_t y, uint16_t k)
{
    ColorStruct color{};
    CMYKColor cmyk = {c, m, y, k};
    ColorSpecFromCMYK(&cmyk, &color);
    return color;
}

ColorStruct CustomColor(const char* name, uint16_t c, uint16_t m, uint16_t y, uint16_t k)
{
    ColorStruct color = CMYKColorOf(c, m, y, k);
    color.flags |= kColorCustom;
    // The name is a length byte followed by its characters with no terminator: Gold is stored as
    // 4, G, o, l, d.
    color.name[0] = static_cast<uint8_t>(std::strlen(name));
    std::memcpy(color.name + 1, name, color.name[0]);
    return color;
}

PortPattern Pattern(int16_t index, int16_t kind)
{
    PortPattern pattern{};
    pattern.index = index;
    pattern.kind = kind;
    const uint8_t bits[8] = {0xAA, 0x55, 0xAA, 0x55, 0xFF, 0x00, 0x81, 0x7E};
    std::memcpy(pattern.bits, bits, 8);
    return pattern;
}

using PSColorTest = PostScriptStream;

TEST(ColorChannel, HighByteGivesTheChannelValue)
{
    // Only the high byte counts, so 0x00FF gives 0. In these cases high bytes from 0x7F up gain
    // one before the shift: 0x7F becomes 0x80, exactly a half, and 0xFF becomes 0x100, exactly
    // 1.0, while 0x7E stays as it is.
    struct Case {
        uint16_t channel;
        Fixed value;
    } cases[] = {
        {0, 0}, {0x00FF, 0}, {0x7E00, 0x7E00}, {0x7F00, 0x8000}, {0x7FFF, 0x8000}, {0xFE00, 0xFF00},
        {0xFFFF, kFixedOne},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorChannelToFixed(c.channel), c.value) << c.channel;
}

TEST_F(PSColorTest, SolidColoursChooseGreyRGBCMYKOrCustom)
{
    const ColorStruct white = RGBColorOf(0xFFFF, 0xFFFF, 0xFFFF);
    // Equal RGB channels come out as one grey operand, and the separation flag selects a different
    // operator. CMYK writes a zero channel as -1, but a custom colour keeps its zeros and adds its
    // name and a tint of 1. The operator's first letter is f for fills and p for pens.
    struct Case {
        ColorStruct fore;
        bool pen;
        const char* text;
    } cases[] = {
        {RGBColorOf(0x7F00, 0x7F00, 0x7F00), false, "0.5 fg\r\n"},
        {RGBColorOf(0x7F00, 0x7F00, 0x7F00, kColorSeparationGrey), true, "0.5 psg\r\n"},
        {RGBColorOf(0xFFFF, 0, 0x7F00), false, "1. 0. 0.5 f3\r\n"},
        {CMYKColorOf(0xFFFF, 0, 0, 0), false, "1. -1. -1. -1. f4\r\n"},
        {CustomColor("Gold", 0, 0x7F00, 0xFFFF, 0), false, "0. 0.5 1. 0. (Gold) 1. fc\r\n"},
        {CustomColor("Gold", 0, 0x7F00, 0xFFFF, 0), true, "0. 0.5 1. 0. (Gold) 1. pc\r\n"},
    };
    PortPattern solid = Pattern(1, kPatternSolidFore);
    for (const Case& c : cases) {
        if (c.pen)
            PSWritePenColor(&solid, &white, &c.fore, 8);
        else
            PSWriteFillColor(&solid, &white, &c.fore, 8);
        // Take also empties the stream, so each case is compared with its own output alone.
        EXPECT_EQ(Take(), c.text);
    }
    // A pattern of no set bits paints the back colour.
    PortPattern clear = Pattern(2, kPatternSolidBack);
    ColorStruct red = RGBColorOf(0xFFFF, 0, 0);
    PSWriteFillColor(&clear, &white, &red, 8);
    EXPECT_EQ(Take(), "1. fg\r\n");
    // A missing pattern or back colour writes nothing at all, even though the other arguments are
    // complete.
    PSWriteFillColor(nullptr, &white, &red, 8);
    PSWriteFillColor(&clear, nullptr, &red, 8);
    EXPECT_EQ(Take(), "");
}

TEST_F(PSColorTest, BitPatternsWriteForegroundBackgroundAndTheRows)
{
    PortPattern bits = Pattern(7, kPatternBits);
    ColorStruct red = RGBColorOf(0xFFFF, 0, 0);
    ColorStruct cyan = CMYKColorOf(0xFFFF, 0, 0, 0);
    // The back colour is passed before the fore colour but written after it: red goes out with k3,
    // then cyan with b4, then the eight rows in hex.
    PSWriteFillColor(&bits, &cyan, &red, 8);
    EXPECT_EQ(Take(), "1. 0. 0. k3\r\n1. -1. -1. -1. b4\r\n<AA55AA55FF00817E> fp\r\n");

    // Bit clear: the set bits paint the old back colour, the clear bits white.
    ColorStruct gold = CustomColor("Gold", 0, 0x7F00, 0xFFFF, 0);
    PSWritePenColor(&bits, &gold, &red, kPenModeBitClear);
    EXPECT_EQ(Take(), "0. 0.5 1. 0. (Gold) 1. kc\r\n1. bg\r\n<AA55AA55FF00817E> pp\r\n");
}

TEST_F(PSColorTest, TintsMixTheForeAndBackColours)
{
    const ColorStruct white = RGBColorOf(0xFFFF, 0xFFFF, 0xFFFF);
    const ColorStruct black = RGBColorOf(0, 0, 0);
    struct Case {
        // Picks the tint: 204 mixes the colours half and half, 224 gives the back colour a share
        // of 0x4CCC in 0xFFFF, about 30%.
        int16_t index;
        ColorStruct fore;
        ColorStruct back;
        const char* text;
    } cases[] = {
        // Red over white at one half: 0xFFFE, 0x7FFF, 0x7FFF.
        {204, RGBColorOf(0xFFFF, 0, 0), white, "1. 0.5 0.5 f3\r\n"},
        // Black over white at 30%: the back's share 0x4CCC as grey.
        {224, black, white, "0.29992 fg\r\n"},
        // White over black: the fore's share, 1 - 0x4CCC.
        {224, white, black, "0.69995 fg\r\n"},
        // Two CMYK colours: (1 - t) fore + t back, zeros as -1.
        {204, CMYKColorOf(0xFFFF, 0, 0, 0), CMYKColorOf(0, 0xFFFF, 0, 0), "0.5 0.5 -1. -1. f4\r\n"},
        // A custom fore colour over an RGB white (no CMY): half of Gold.
        {204, CustomColor("Gold", 0, 0x7F00, 0xFFFF, 0), white, "-1. 0.24609 0.5 -1. f4\r\n"},
    };
    // In the Gold case half of 0x7F00 is 0x3F80, whose high byte gives 63 / 256 = 0.24609, and
    // half of 0xFFFF has the high byte 0x7F, which gives 0.5. The mix is written with f4, without
    // the colour's name.
    for (const Case& c : cases) {
        PortPattern tint = Pattern(c.index, kPatternTint);
        PSWriteFillColor(&tint, &c.back, &c.fore, 8);
        EXPECT_EQ(Take(), c.text) << c.index;
    }
}

TEST_F(PSColorTest, BackgroundAndPatternColoursUseTheirOwnFamilies)
{
    ColorStruct grey = RGBColorOf(0x7F00, 0x7F00, 0x7F00, kColorSeparationGrey);
    ColorStruct magenta = CMYKColorOf(0, 0xFFFF, 0, 0);
    // A grey with the separation flag still uses bg here, unlike the pen's psg.
    PSWriteBackColor(&grey);
    PSWritePatternColor(&magenta);
    PSWriteBackColor(nullptr);
    EXPECT_EQ(Take(), "0.5 bg\r\n-1. 1. -1. -1. k4\r\n");
}

} // namespace
