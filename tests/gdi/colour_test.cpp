// Colour matching on each surface depth.
#include <gtest/gtest.h>

#include "tests/gdi/gdi_canvas.h"

namespace {

TEST(ColourMatching, TrueColourIsExactAndPaletteColoursResolve)
{
    Canvas c(4, 1);
    EXPECT_EQ(SetPixel(c.dc(), 0, 0, RGB(17, 34, 51)), RGB(17, 34, 51));
    EXPECT_EQ(SetPixel(c.dc(), 1, 0, PALETTERGB(17, 34, 51)), RGB(17, 34, 51));
    // PALETTEINDEX goes through the DC's palette, the default one here.
    EXPECT_EQ(SetPixel(c.dc(), 2, 0, PALETTEINDEX(13)), RGB(255, 0, 0));
    EXPECT_EQ(SetPixel(c.dc(), 3, 0, PALETTEINDEX(500)), RGB(0, 0, 0)); // past the end: entry 0
}

TEST(ColourMatching, IndexedSurfacesTakeTheNearestTableEntry)
{
    // RGBQUAD is blue, green, red: entry 1 is a red, entry 2 a blue.
    const std::vector<RGBQUAD> table{{0, 0, 0, 0}, {0, 0, 200, 0}, {200, 0, 0, 0}, {255, 255, 255, 0}};
    PackedDib dib(8, 2, 4, table);
    HDC dc = CreateDC("DIB", nullptr, nullptr, dib.bytes.data());
    ASSERT_NE(dc, 0);
    EXPECT_EQ(SetPixel(dc, 0, 0, RGB(250, 10, 10)), RGB(200, 0, 0));
    EXPECT_EQ(SetPixel(dc, 1, 0, RGB(10, 10, 180)), RGB(0, 0, 200));
    EXPECT_EQ(SetPixel(dc, 2, 0, RGB(140, 140, 140)), RGB(255, 255, 255));
    EXPECT_EQ(SetPixel(dc, 3, 0, RGB(90, 90, 90)), RGB(0, 0, 0));
    // The DIB's own bytes hold the indices: top row last, high nibble first.
    const uint8_t* top = dib.bytes.data() + dib.bytes.size() - 4;
    EXPECT_EQ(top[0], 0x12);
    EXPECT_EQ(top[1], 0x30);
    // The table is read in place: changing it changes what is read back.
    dib.bytes[sizeof(BITMAPINFOHEADER) + 4 * 3 + 1] = 0;
    EXPECT_EQ(GetPixel(dc, 2, 0), RGB(255, 0, 255));
    DeleteDC(dc);
}

} // namespace
