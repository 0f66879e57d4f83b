// Shapes and text drawn into 24-bit maps go through the map's 1-bit mask: the
// marked pixels take the port's exact fore colour, and the back colour where a
// pattern's clear bits lie; the pen mode picks copy, not-xor or or.
#include <cstdlib>
#include <string>

#include "tests/basalt/pixmap_port_fixture.h"
#include "win/testing/gdi.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

// Peek's form of a colour: red | green << 8 | blue << 16.
constexpr uint32_t Packed(uint8_t r, uint8_t g, uint8_t b)
{
    return r | g << 8 | static_cast<uint32_t>(b) << 16;
}

class MaskedDrawTest : public PixPortTest {
protected:
    // A white 24-bit map, drawn into: the live table is its private one.
    COffscrnPixMap* BeginMap()
    {
        COffscrnPixMap* map = HalfScaleMap(24);
        if (map == nullptr || map->BeginOffscreen() != 0)
            return nullptr;
        return map;
    }

    static bool MaskIsClear(COffscrnPixMap* map)
    {
        if (map->maskMap == nullptr)
            return false;
        for (uint32_t v : Pixels(map->maskMap))
            if (v != 0)
                return false;
        return true;
    }

    // Saves the map's image for a look when MARDEL_MASK_PNG_DIR is set.
    static void Keep(COffscrnPixMap* map, const char* name)
    {
        const char* dir = std::getenv("MARDEL_MASK_PNG_DIR");
        if (dir == nullptr)
            return;
        HDC dc = CreateDC("DIB", nullptr, nullptr, &Data(map)->info);
        ASSERT_NE(dc, 0u);
        EXPECT_TRUE(WinplatSaveDCPng(dc, nullptr, (std::string(dir) + "/" + name + ".png").c_str()));
        DeleteDC(dc);
    }
};

TEST_F(MaskedDrawTest, SolidShapePaintsTheExactForeColourAndClearsTheMask)
{
    COffscrnPixMap* map = BeginMap();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->maskMap, nullptr);
    ASSERT_EQ(map->maskMap->GetPixelDepth(), 1);
    PortProcTable* procs = LivePortProcs();
    ASSERT_EQ(static_cast<void*>(procs), map->maskProcs);
    RGBColor odd = {65535, 0, 32896};
    ColorStruct fore;
    ColorSpecFromRGB(&odd, &fore);
    ColorStruct back = ColourOf(0, 255, 0);
    procs->setColors(&fore, &back);
    LongRect box = {Pts(24), Pts(14), Pts(32), Pts(26)}; // pixels (2, 2) to (8, 6)
    procs->rect(kVerbPaint, &box);
    ASSERT_EQ(map->EndOffscreen(), 0);
    Keep(map, "masked_solid");

    EXPECT_TRUE(MaskIsClear(map));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x) {
            bool inside = x >= 2 && x < 8 && y >= 2 && y < 6;
            ASSERT_EQ(Peek(map, x, y), inside ? Packed(0xFF, 0x00, 0x80) : kWhite) << x << "," << y;
        }
    map->Dispose();
}

TEST_F(MaskedDrawTest, GreyPatternTakesForeOnSetBitsAndBackOnClearBits)
{
    COffscrnPixMap* map = BeginMap();
    ASSERT_NE(map, nullptr);
    PortProcTable* procs = LivePortProcs();
    ColorStruct fore = ColourOf(200, 0, 0);
    ColorStruct back = ColourOf(0, 0, 200);
    procs->setColors(&fore, &back);
    const uint8_t grey[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    procs->setFillPatternBits(grey);
    LongRect box = {Pts(24), Pts(14), Pts(40), Pts(34)}; // pixels (2, 2) to (12, 10)
    procs->rect(kVerbFill, &box);
    ASSERT_EQ(map->EndOffscreen(), 0);
    Keep(map, "masked_grey");

    EXPECT_TRUE(MaskIsClear(map));
    const uint32_t red = Packed(200, 0, 0), blue = Packed(0, 0, 200);
    for (int y = 2; y < 10; ++y)
        for (int x = 2; x < 12; ++x) {
            uint32_t v = Peek(map, x, y);
            ASSERT_TRUE(v == red || v == blue) << x << "," << y << " " << std::hex << v;
            // A checkerboard: each neighbour has the other colour.
            if (x > 2) {
                ASSERT_NE(v, Peek(map, x - 1, y)) << x << "," << y;
            }
            if (y > 2) {
                ASSERT_NE(v, Peek(map, x, y - 1)) << x << "," << y;
            }
        }
    EXPECT_EQ(Peek(map, 1, 5), kWhite);
    EXPECT_EQ(Peek(map, 12, 5), kWhite);
    map->Dispose();
}

TEST_F(MaskedDrawTest, PatternedOvalMatchesTheSameOvalOnAnOrdinarySurface)
{
    COffscrnPixMap* map = BeginMap();
    ASSERT_NE(map, nullptr);
    PortProcTable* procs = LivePortProcs();
    ColorStruct fore = ColourOf(0, 0, 160);
    ColorStruct back = ColourOf(250, 200, 0);
    procs->setColors(&fore, &back);
    const uint8_t grey[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    procs->setFillPatternBits(grey);
    LongRect box = {Pts(22), Pts(12), Pts(50), Pts(48)};
    procs->oval(kVerbFrame | kVerbFill, &box);
    ASSERT_EQ(map->EndOffscreen(), 0);
    Keep(map, "masked_oval");
    EXPECT_TRUE(MaskIsClear(map));

    // The same calls through a port over a 24-bit surface with the map's view.
    Canvas reference(20, 16);
    DrawPort plain;
    OpenReferencePort(&plain, reference.dc());
    PortProcTable* live = LivePortProcs();
    live->setColors(&fore, &back);
    live->setFillPatternBits(grey);
    live->oval(kVerbFrame | kVerbFill, &box);
    CloseDrawPort(&plain);
    SetCurrentPort(&outer_);

    int coloured = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x) {
            COLORREF c = GetPixel(reference.dc(), x, y);
            uint32_t expected = Packed(GetRValue(c), GetGValue(c), GetBValue(c));
            ASSERT_EQ(Peek(map, x, y), expected) << x << "," << y;
            coloured += expected != kWhite;
        }
    EXPECT_GT(coloured, 150);
    map->Dispose();
}

TEST_F(MaskedDrawTest, PenModeTenInvertsBetweenWhiteAndTheForeColour)
{
    COffscrnPixMap* map = BeginMap();
    ASSERT_NE(map, nullptr);
    const uint32_t teal = Packed(0, 128, 128);
    Poke(map, 4, 3, teal);
    PortProcTable* procs = LivePortProcs();
    ColorStruct fore = ColourOf(0, 128, 128);
    ColorStruct back = ColourOf(255, 255, 255);
    procs->setColors(&fore, &back);
    procs->setPenMode(10);
    LongRect box = {Pts(24), Pts(14), Pts(32), Pts(26)}; // pixels (2, 2) to (8, 6)
    procs->rect(kVerbPaint, &box);
    ASSERT_EQ(map->EndOffscreen(), 0);
    EXPECT_EQ(Peek(map, 4, 3), kWhite);
    EXPECT_EQ(Peek(map, 3, 3), teal);
    EXPECT_EQ(Peek(map, 1, 3), kWhite);
    map->Dispose();
}

TEST_F(MaskedDrawTest, ClipIntersectionTouchesNeitherMaskNorImage)
{
    COffscrnPixMap* map = BeginMap();
    ASSERT_NE(map, nullptr);
    std::vector<uint32_t> before = Pixels(map);
    PortProcTable* procs = LivePortProcs();
    DrawPort* port = CurrentPort();
    HRGN whole = CreateRectRgn(0, 0, 20, 16);
    port->clipRegion = whole;
    LongRect box = {Pts(24), Pts(14), Pts(32), Pts(26)}; // pixels (2, 2) to (8, 6)
    procs->rect(kVerbClipSect, &box);
    // The port's own clip took the shape.
    HRGN clip = port->clipRegion;
    RECT area = {};
    ASSERT_NE(clip, 0u);
    GetRgnBox(clip, &area);
    EXPECT_TRUE(area.left == 2 && area.top == 2 && area.right == 8 && area.bottom == 6);
    ASSERT_EQ(map->EndOffscreen(), 0);
    EXPECT_EQ(Pixels(map), before);
    EXPECT_TRUE(MaskIsClear(map));
    map->Dispose();
}

TEST_F(MaskedDrawTest, AnotherPortDrawnMeanwhileIsDrawnAsUsual)
{
    COffscrnPixMap* map = BeginMap();
    ASSERT_NE(map, nullptr);
    DrawPort* own = CurrentPort();
    PortProcTable* procs = LivePortProcs();
    std::vector<uint32_t> before = Pixels(map);
    SetCurrentPort(&outer_);
    ColorStruct black = ColourOf(0, 0, 0);
    ColorStruct white = ColourOf(255, 255, 255);
    procs->setColors(&black, &white);
    LongRect box = {Pts(2), Pts(2), Pts(6), Pts(6)};
    procs->rect(kVerbPaint, &box);
    SetCurrentPort(own);
    ASSERT_EQ(map->EndOffscreen(), 0);
    EXPECT_EQ(canvas_->NotWhite().size(), 16u);
    EXPECT_EQ(Pixels(map), before);
    map->Dispose();
}

TEST_F(MaskedDrawTest, TextTakesTheForeColourAndMovesTheImageDCsPosition)
{
    COffscrnPixMap* map = BeginMap();
    ASSERT_NE(map, nullptr);
    PortProcTable* procs = LivePortProcs();
    DrawPort* port = CurrentPort();
    ColorStruct fore = ColourOf(0, 160, 0);
    ColorStruct back = ColourOf(255, 255, 255);
    procs->setColors(&fore, &back);
    HFONT font = CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    ASSERT_NE(font, 0u);
    HGDIOBJ before = SelectObject(port->dc, font);
    SetTextAlign(port->dc, TA_TOP | TA_LEFT | TA_UPDATECP);
    MoveToEx(port->dc, 1, 2, nullptr);
    procs->textOut(port->dc, 0, 0, "Hi", 2);
    POINT after = {};
    MoveToEx(port->dc, 0, 0, &after);
    // The port's font is back in its DC.
    EXPECT_EQ(SelectObject(port->dc, before), static_cast<HGDIOBJ>(font));
    ASSERT_EQ(map->EndOffscreen(), 0);
    DeleteObject(font);
    Keep(map, "masked_text");

    EXPECT_GT(after.x, 6);
    EXPECT_EQ(after.y, 2);
    EXPECT_TRUE(MaskIsClear(map));
    int green = 0;
    for (uint32_t v : Pixels(map)) {
        ASSERT_TRUE(v == kWhite || v == Packed(0, 160, 0)) << std::hex << v;
        green += v != kWhite;
    }
    EXPECT_GT(green, 10);
    map->Dispose();
}

TEST_F(MaskedDrawTest, MaskMarksTakeTheColourByPenMode)
{
    // 13 pixels: the second mask byte covers 5 of them.
    COffscrnPixMap* image = MakeMap(13, 2, 24);
    COffscrnPixMap* mask = MakeMap(13, 2, 1);
    ASSERT_TRUE(image != nullptr && mask != nullptr);
    const uint32_t old = Packed(0x10, 0x20, 0x30);
    struct Case {
        int16_t mode;
        uint32_t expected;
    } cases[] = {
        {0, Packed(0xC0, 0x0F, 0x03)},
        {8, Packed(0xC0, 0x0F, 0x03)},
        {1, Packed(0xD0, 0x2F, 0x33)},            // or
        {2, Packed(0xC0 ^ 0xEF, 0x0F ^ 0xDF, 0x03 ^ 0xCF)}, // colour xor not old
        {10, Packed(0xC0 ^ 0xEF, 0x0F ^ 0xDF, 0x03 ^ 0xCF)},
        {12, Packed(0x3F | 0x10, 0xF0 | 0x20, 0xFC | 0x30)}, // inverted colour, or
    };
    RGBColor colour = {0xC0C0, 0x0F0F, 0x0303};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 13; ++x) {
                Poke(image, x, y, old);
                Poke(mask, x, y, (x == 9 || x == 12) && y == 1);
            }
        ApplyMaskToRGB(image, mask, c.mode, &colour);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 13; ++x)
                ASSERT_EQ(Peek(image, x, y), (x == 9 || x == 12) && y == 1 ? c.expected : old) << x << "," << y;
    }
    // Maps of other depths are left alone.
    COffscrnPixMap* deep = MakeMap(13, 2, 8);
    ASSERT_NE(deep, nullptr);
    std::vector<uint32_t> before = Pixels(deep);
    ApplyMaskToRGB(deep, mask, 0, &colour);
    ApplyMaskToRGB(image, deep, 0, &colour);
    EXPECT_EQ(Pixels(deep), before);
    deep->Dispose();
    image->Dispose();
    mask->Dispose();
}

} // namespace
