// The state procedures: pens, brushes, patterns, colours, modes and the rules
// that turn them into GDI state, read back from the pixels they paint.
#include <gtest/gtest.h>

#include "core/fixed_fraction.h"
#include "port_fixture.h"
#include "render/state_procs.h"
#include "shell/palettes/color_model.h"
#include "shell/palettes/pattern_brushes.h"

namespace {

const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kWhite = RGB(255, 255, 255);

ColorStruct Colour(uint8_t r, uint8_t g, uint8_t b)
{
    RGBColor rgb{static_cast<uint16_t>(r * 257), static_cast<uint16_t>(g * 257), static_cast<uint16_t>(b * 257)};
    ColorStruct c{};
    ColorSpecFromRGB(&rgb, &c);
    return c;
}

class StateProcs : public PortTest {
protected:
    void SetUp() override
    {
        PortTest::SetUp();
        ASSERT_TRUE(CreateGrayPatternBitmap()); // made at start-up for pattern brushes
        Procs().resetState();
    }
    void TearDown() override
    {
        CloseDrawPort(port_);
        DeleteGrayPatternBitmap();
        PortTest::TearDown();
    }
    // A GDI rectangle with the port's prepared pen and brush.
    void DrawRect(int left, int top, int right, int bottom)
    {
        PreparePenAndFill();
        Rectangle(surface_.dc, left, top, right, bottom);
    }
    // The port's prepared brush over exactly the rectangle.
    void FillRectWithBrush(int left, int top, int right, int bottom)
    {
        PreparePenAndFill();
        PatBlt(surface_.dc, left, top, right - left, bottom - top, PATCOPY);
    }
    int Count(COLORREF colour) const { return surface_.Count(colour, 0, 0, kWidth, kHeight); }
};

TEST_F(StateProcs, PenSizesBecomeSquarePixelPens)
{
    struct Case {
        Fixed width, height, scale;
        int frame; // black pixels of a 10 x 10 rectangle's frame
    } cases[] = {
        {0, 0, kFixedOne, 0},                         // no pen
        {1, 1, kFixedOne, 36},                        // below one pixel: one pixel
        {FixedOf(2.0), FixedOf(5.0), kFixedOne, 64},  // 2.0 by 2.0, inside the frame
        {FixedOf(1.5), 0, FixedOf(2.0), 84},          // three pixels at scale 2
    };
    for (const Case& c : cases) {
        RECT all{0, 0, kWidth, kHeight};
        FillRect(surface_.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        Procs().setScale(c.scale, 0);
        Procs().setPenSize(c.width, c.height);
        EXPECT_EQ(+port_->penHeight, c.width);
        DrawRect(5, 5, 15, 15);
        EXPECT_EQ(Count(kBlack), c.frame) << c.width;
    }
}

TEST_F(StateProcs, PenModesSelectTheirRasterCodes)
{
    struct Case {
        int16_t mode, portType;
        int rop;
    } cases[] = {
        {8, 0, R2_COPYPEN}, {9, 0, R2_MASKPEN}, {10, 0, R2_NOTXORPEN}, {10, 1, R2_XORPEN},
        {10, 2, R2_XORPEN}, {11, 0, R2_MERGENOTPEN}, {12, 0, R2_NOTCOPYPEN}, {13, 0, R2_MASKNOTPEN},
        {14, 0, R2_XORPEN}, {15, 0, R2_MERGEPEN},
    };
    for (const Case& c : cases) {
        Procs().setPortType(c.portType);
        Procs().setPenMode(c.mode);
        EXPECT_EQ(GetROP2(surface_.dc), c.rop) << c.mode;
        EXPECT_EQ(+port_->penMode, c.mode);
    }
    // The source modes and modes past 15 leave the DC's code.
    Procs().setPenMode(14);
    for (int16_t mode : {0, 1, 3, 4, 7, 16, -2}) {
        Procs().setPenMode(mode);
        EXPECT_EQ(GetROP2(surface_.dc), R2_XORPEN) << mode;
        EXPECT_EQ(+port_->penMode, mode);
    }
    Procs().setPortType(2);
    EXPECT_EQ(Procs().getPortType(), 1); // a 1-bit pixel map answers 1
    EXPECT_EQ(+port_->portType, 2);
}

TEST_F(StateProcs, FillPatternsPaintBitsInForeAndBackColours)
{
    ColorStruct red = Colour(255, 0, 0);
    ColorStruct blue = Colour(0, 0, 255);
    const uint8_t stripes[8] = {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0};
    Procs().setFillPatternAndColors(stripes, &red, &blue);
    EXPECT_EQ(+port_->fillPattern.kind, kPatternBits);
    EXPECT_EQ(+port_->fillPattern.index, kPatternGivenBits);
    FillRectWithBrush(0, 0, 16, 8);
    // Brush origin 0: columns 0-3 set (fore), 4-7 clear (back).
    EXPECT_EQ(GetPixel(surface_.dc, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(surface_.dc, 5, 1), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(surface_.dc, 9, 6), RGB(255, 0, 0));
    EXPECT_EQ(surface_.Count(RGB(255, 0, 0), 0, 0, 16, 8), 64);

    // Solid classifications paint one colour.
    const uint8_t none[8] = {};
    Procs().setFillPatternAndColors(none, &red, &blue);
    EXPECT_EQ(+port_->fillPattern.kind, kPatternSolidBack);
    FillRectWithBrush(20, 0, 30, 10);
    EXPECT_EQ(surface_.Count(RGB(0, 0, 255), 20, 0, 30, 10), 100);
}

TEST_F(StateProcs, OriginShiftsTheBrushOriginWithTheDocument)
{
    struct Case {
        double v, h;
        int16_t x, y;
    } cases[] = {
        // A point exactly on a half belongs to the pixel before it.
        {0, 0, 0, 0}, {0, 3.0, 5, 0}, {0, 2.5, 6, 0}, {1.0, 3.0, 5, 7}, {1.5, 3.25, 5, 7},
        {-3.0, -11.0, 3, 3}, {16.0, 8.0, 0, 0}, {-1.0, 0, 0, 1}, {-2.5, -2.5, 3, 3},
    };
    for (const Case& c : cases) {
        LongPt o{FixedOf(c.v), FixedOf(c.h)};
        Procs().setOrigin(&o);
        EXPECT_EQ(+port_->brushOriginX, c.x) << c.h;
        EXPECT_EQ(+port_->brushOriginY, c.y) << c.v;
        LongPt back{};
        Procs().getOrigin(&back);
        EXPECT_EQ(back.h, o.h);
    }
}

TEST_F(StateProcs, PatternIndexesAndTints)
{
    ColorStruct red = Colour(255, 0, 0);
    ColorStruct blue = Colour(0, 0, 255);
    Procs().setColors(&red, &blue);
    Procs().setPenSize(0, 0);

    // 184: 30 per cent fore, 70 per cent back.
    Procs().setFillPatternIndex(184);
    EXPECT_EQ(+port_->fillPattern.kind, kPatternTint);
    FillRectWithBrush(0, 0, 8, 8);
    COLORREF mixed = GetPixel(surface_.dc, 3, 3);
    EXPECT_EQ(GetRValue(mixed), ((30 * 65535) / 100) >> 8);
    EXPECT_EQ(GetBValue(mixed), ((70 * 65535) / 100) >> 8);
    EXPECT_EQ(surface_.Count(mixed, 0, 0, 8, 8), 64);

    // An index past 254 weighs no more than the fore colour.
    Procs().setFillPatternIndex(900);
    FillRectWithBrush(8, 0, 16, 8);
    EXPECT_EQ(surface_.Count(RGB(255, 0, 0), 8, 0, 16, 8), 64);

    // 154 and 254 are plain patterns of their bits.
    for (int16_t plain : {154, 254}) {
        Procs().setFillPatternIndex(plain);
        EXPECT_NE(+port_->fillPattern.kind, kPatternTint) << plain;
    }
    EXPECT_EQ(+port_->fillPattern.kind, kPatternSolidFore); // 254: every bit set

    // The same index again does nothing.
    port_->fillPattern.bits[0] = 0x5A;
    Procs().setFillPatternIndex(254);
    EXPECT_EQ(+port_->fillPattern.bits[0], 0x5A);

    // Index 0: no fill, and no pen.
    Procs().setFillPatternIndex(0);
    Procs().setPenSize(1, 1);
    Procs().setPenPatternIndex(0);
    DrawRect(10, 10, 20, 20);
    EXPECT_EQ(surface_.Count(kWhite, 10, 10, 20, 20), 100);
}

TEST_F(StateProcs, ColoursReachTheDC)
{
    ColorStruct green = Colour(0, 128, 0);
    green.flags = 0;
    Procs().setForeColor(&green);
    ColorStruct stored = LoadPortField<ColorStruct>(&port_->foreColor);
    EXPECT_EQ(stored.flags, kColorFromRGB);
    EXPECT_EQ(GetTextColor(surface_.dc), RGB(0, 128, 0));
    ColorStruct grey = Colour(100, 100, 100);
    Procs().setBackColor(&grey);
    EXPECT_EQ(GetBkColor(surface_.dc), RGB(100, 100, 100));

    // A tinted pen mixes the two as well.
    Procs().setPenPatternIndex(204); // 50 per cent
    Procs().setPenSize(FixedOf(1.0), 0);
    Procs().setFillPatternIndex(0);
    DrawRect(0, 0, 6, 6);
    COLORREF pen = GetPixel(surface_.dc, 0, 2);
    EXPECT_EQ(GetGValue(pen), ((50 * 128 * 257 + 50 * 100 * 257) / 100) >> 8);
}

// A 1-bit map whose back colour is white and whose fill colour is black.
int16_t WhiteBackBlackFill(uint32_t owner, uint32_t* back, uint32_t* fill)
{
    if (owner != 7)
        return 0;
    *back = 0xFFFFFF;
    *fill = 0x000000;
    return 1;
}

TEST_F(StateProcs, OneBitMapsReduceColoursAgainstTheMapColours)
{
    SetPixMapColorsProc(WhiteBackBlackFill);
    Procs().setPortType(2);
    port_->ownerPixMap = 7;
    struct Case {
        ColorStruct colour;
        bool fore;
        COLORREF dc;
        uint16_t stored;
    } cases[] = {
        {Colour(255, 255, 255), true, RGB(0, 0, 0), 65535}, // the map's back colour
        {Colour(200, 0, 0), true, RGB(255, 255, 255), 0},
        {Colour(0, 0, 0), false, RGB(255, 255, 255), 0},     // the map's fill colour
        {Colour(0, 0, 200), false, RGB(0, 0, 0), 65535},
    };
    for (const Case& c : cases) {
        if (c.fore)
            Procs().setForeColor(&c.colour);
        else
            Procs().setBackColor(&c.colour);
        COLORREF dc = c.fore ? GetTextColor(surface_.dc) : GetBkColor(surface_.dc);
        ColorStruct stored = LoadPortField<ColorStruct>(c.fore ? static_cast<void*>(&port_->foreColor)
                                                               : static_cast<void*>(&port_->backColor));
        EXPECT_EQ(dc, c.dc);
        EXPECT_EQ(stored.rgb.red, c.stored);
        EXPECT_EQ(stored.rgb.blue, c.stored);
    }
    SetPixMapColorsProc(nullptr);
}

TEST_F(StateProcs, TextAlignmentScaleAndSimpleFields)
{
    struct Align {
        int16_t code;
        UINT flags;
    } aligns[] = {{-1, 26}, {0, 24}, {1, 30}, {9, 2}, {10, 0}, {11, 6}};
    for (const Align& a : aligns) {
        Procs().setTextAlign(a.code);
        EXPECT_EQ(GetTextAlign(surface_.dc), a.flags) << a.code;
        EXPECT_EQ(+port_->textAlign, a.code);
    }
    Procs().setTextAlign(5); // no flags: the DC keeps its alignment
    EXPECT_EQ(GetTextAlign(surface_.dc), 6u);

    Procs().setTextScale(FixedOf(1.5), FixedOf(0.75));
    EXPECT_EQ(port_->textScaleNumer[0] * 1.0 / port_->textScaleDenom[0], 1.5);
    EXPECT_EQ(port_->textScaleNumer[1] * 1.0 / port_->textScaleDenom[1], 0.75);
    Procs().setTextSize(9);
    EXPECT_EQ(+port_->textScaleNumer[0], 1);
    EXPECT_EQ(+port_->textScaleDenom[1], 1);

    Procs().setScale(FixedOf(3.0), 0);
    Fixed h = 0, v = 0;
    Procs().getScale(&h, &v);
    EXPECT_EQ(h, FixedOf(3.0));
    EXPECT_EQ(v, FixedOf(3.0));
    EXPECT_EQ(+port_->viewScaleV, FixedOf(3.0));

    DashRecord dash{};
    dash.count = 2;
    dash.lengths[0] = dash.lengths[1] = FixedOf(4);
    Procs().setDashRecord(&dash);
    EXPECT_EQ(+port_->dashOn, 1);
    dash.count = 0;
    Procs().setDashRecord(&dash);
    EXPECT_EQ(+port_->dashOn, 0);

    ArcArrowSetting arc{};
    arc.ends = 0;
    Procs().setArcArrows(&arc);
    EXPECT_EQ(+port_->arrowsOn, 0);
    EXPECT_EQ(+port_->arrowEnds, 0);
    ArrowRecord line{};
    Procs().setLineArrows(&line);
    EXPECT_EQ(+port_->arrowsOn, 0); // ends 0
    Procs().setArrowEnds(2);
    Procs().setLineArrows(&line);
    EXPECT_EQ(+port_->arrowsOn, 1);

    TransformMatrix m = DefaultTransformMatrix();
    m.m02 = 450;
    Procs().setRotation(m);
    EXPECT_EQ(+port_->rotationOn, 1);
    EXPECT_EQ(+port_->rotation.m02, 450);

    Procs().setDefaultText();
    EXPECT_EQ(+port_->textFont, 1);
    EXPECT_EQ(+port_->textSize, 12);
}

TEST_F(StateProcs, MoveToAndLineToKeepThePenInDocumentPoints)
{
    port_->viewScaleH = port_->viewScaleV = FixedOf(2.0);
    LongPt at{FixedOf(3.25), FixedOf(4.0)};
    Procs().moveTo(&at);
    DWORD pos = GetCurrentPosition(surface_.dc);
    EXPECT_EQ(LOWORD(pos), 8);
    EXPECT_EQ(HIWORD(pos), 7); // 6.5 rounds up
    LongPt to{FixedOf(5), FixedOf(6)};
    Procs().lineTo(&to);
    LongPt pen{};
    Procs().getPen(&pen);
    EXPECT_EQ(pen.h, to.h);
    EXPECT_EQ(pen.v, to.v);
}

TEST(FixedToFraction, PowerOfTwoDenominators)
{
    struct Case {
        Fixed value;
        int16_t n;
        uint16_t d;
    } cases[] = {
        {FixedOf(1.0), 16384, 16384}, {FixedOf(1.5), 24576, 16384}, {FixedOf(3.0), 24576, 8192},
        {FixedOf(-2.0), -32768, 16384}, {FixedOf(100.0), 25600, 256}, {FixedOf(0.0), 0, 16384},
        {FixedOf(30000.0), 30000, 1}, {kFixedMax, 32767, 1},
    };
    for (const Case& c : cases) {
        int16_t n = 0;
        uint16_t d = 0;
        FixedToFraction(c.value, &n, &d);
        EXPECT_EQ(n, c.n) << c.value;
        EXPECT_EQ(d, c.d) << c.value;
    }
}

} // namespace
