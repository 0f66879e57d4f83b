// Text drawn through an offscreen pixel map: exclusive-or text inverts what
// lies under its glyphs, and a rotated raster font lands where GDI would put
// the same text turned by the font's escapement.
#include <cstdlib>
#include <cstring>
#include <string>

#include "basalt/basalt.h"
#include "core/services.h"
#include "render/gdi_text_procs.h"
#include "render/port_rotation.h"
#include "tests/render/gdi_port_fixture.h"
#include "win/testing/gdi.h"
#include "win/testing/memory.h"

namespace {

class TextPixMapTest : public GdiPortTest {
protected:
    void SetUp() override
    {
        GdiPortTest::SetUp();
        // The pixel maps live in the library, which reaches the program through its services.
        ASSERT_NE(MakeServiceThunk(), nullptr);
        font_ = CreateFont(-20, 0, 0, 0, 700, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
        ASSERT_NE(font_, 0);
        old_ = SelectObject(dc(), font_);
        SetTextColor(dc(), kBlack);
        SetBkMode(dc(), TRANSPARENT);
        SetTextAlign(dc(), TA_TOP | TA_LEFT);
    }
    void TearDown() override
    {
        SelectObject(dc(), old_);
        DeleteObject(font_);
        InitBasalt(nullptr);
        FreeServiceThunk();
        GdiPortTest::TearDown();
    }
    // The black pixels of text GDI draws itself with `font`, top-left at (x, y).
    PixelSet Direct(HFONT font, const char* text, int x, int y)
    {
        canvas().Clear(kWhite);
        HGDIOBJ before = SelectObject(dc(), font);
        TextOut(dc(), x, y, text, static_cast<int>(strlen(text)));
        SelectObject(dc(), before);
        PixelSet set = canvas().Matching(kBlack);
        canvas().Clear(kWhite);
        return set;
    }
    void Keep(const char* name)
    {
        if (const char* dir = std::getenv("MARDEL_TEXT_PNG_DIR"))
            WinplatSaveDCPng(dc(), nullptr, (std::string(dir) + "/" + name + ".png").c_str());
    }

    HFONT font_ = 0;
    HGDIOBJ old_ = 0;
};

TEST_F(TextPixMapTest, ExclusiveOrTextInvertsWhatLiesUnderItsGlyphs)
{
    PixelSet glyphs = Direct(font_, "HIM", 20, 30);
    ASSERT_GT(glyphs.size(), 50u);
    HGDIOBJ before = SelectObject(dc(), font_);
    TextOut(dc(), 20, 30, "HIM", 3);
    SelectObject(dc(), before);
    PixelSet touched = canvas().NotWhite(); // glyphs and their grey edges
    canvas().Clear(kWhite);
    // Black on the left half, white on the right; the text crosses both.
    RECT left = {0, 0, 40, 80};
    FillRect(dc(), &left, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    procs()->setPenMode(10);
    procs()->textOut(dc(), 20, 30, "HIM", 3);
    Keep("xor_text");
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) {
            COLORREF ground = x < 40 ? kBlack : kWhite;
            COLORREF other = x < 40 ? kWhite : kBlack;
            COLORREF seen = GetPixel(dc(), x, y);
            if (glyphs.count({x, y})) {
                ASSERT_EQ(seen, other) << x << "," << y;
            } else if (!touched.count({x, y})) {
                ASSERT_EQ(seen, ground) << x << "," << y;
            }
        }
}

TEST_F(TextPixMapTest, RotatedRasterFontLandsWhereTheTurnedTextWould)
{
    struct Case {
        int degrees;
        UINT vertical;
    } cases[] = {{90, TA_TOP}, {30, TA_TOP}, {90, TA_BASELINE}, {30, TA_BASELINE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        SCOPED_TRACE(c.vertical);
        SetTextAlign(dc(), c.vertical | TA_LEFT);
        HFONT turned = CreateFont(-20, 0, c.degrees * 10, c.degrees * 10, 700, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0,
                                  "Arial");
        ASSERT_NE(turned, 0);
        RECT expected = Bounds(Direct(turned, "Tilt", 30, 70));
        ASSERT_GT(expected.bottom - expected.top, 10);

        LongPt centre = Pt(30, 70);
        SetPortRotation(Fx(c.degrees), &centre);
        port_.rotationOn = 1;
        port_.textFlags |= 1; // a raster font: GDI cannot turn it
        port_.unrotatedFont = font_;
        SelectObject(dc(), turned);
        MoveToEx(dc(), 30, 70, nullptr);
        SetTextAlign(dc(), c.vertical | TA_LEFT | TA_UPDATECP);
        procs()->textOut(dc(), 0, 0, "Tilt", 4);
        SelectObject(dc(), font_);
        port_.rotationOn = 0;
        if (c.vertical == TA_TOP)
            Keep(c.degrees == 90 ? "rotated_raster_text_90" : "rotated_raster_text_30");

        RECT seen = Bounds(canvas().NotWhite());
        EXPECT_NEAR(seen.left, expected.left, 3);
        EXPECT_NEAR(seen.right, expected.right, 3);
        EXPECT_NEAR(seen.top, expected.top, 3);
        EXPECT_NEAR(seen.bottom, expected.bottom, 3);
        // Under rotation the pen is the port's business, not moved here.
        POINT pen = {};
        MoveToEx(dc(), 0, 0, &pen);
        EXPECT_TRUE(pen.x == 30 && pen.y == 70);
        canvas().Clear(kWhite);
        DeleteObject(turned);
    }
}

TEST_F(TextPixMapTest, HandedOverTextIsDrawnFromItsMapAndKeepsItsFlag)
{
    PixelSet glyphs = Direct(font_, "HIM", 20, 30);
    // No text-effect tool is loaded: the map, made device-independent for
    // it, is drawn as it stands, white left transparent.
    port_.extraSpacing[0] = kExtraSpacingThroughPixMap;
    RECT left = {0, 0, 40, 80};
    FillRect(dc(), &left, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    COLORREF grey = GetPixel(dc(), 1, 1);
    procs()->textOut(dc(), 20, 30, "HIM", 3);
    Fixed spacing = port_.extraSpacing[0];
    EXPECT_EQ(spacing, kExtraSpacingThroughPixMap);
    for (auto [x, y] : glyphs)
        ASSERT_EQ(GetPixel(dc(), x, y), kBlack) << x << "," << y;
    // Inside the text's box, off its glyphs, the ground shows.
    int ground = 0;
    for (int y = 30; y < 50; ++y)
        for (int x = 20; x < 40; ++x)
            ground += !glyphs.count({x, y}) && GetPixel(dc(), x, y) == grey;
    EXPECT_GT(ground, 100);
    EXPECT_EQ(GetPixel(dc(), 70, 70), kWhite);
    port_.extraSpacing[0] = 0;
}

TEST_F(TextPixMapTest, NoMapNoText)
{
    procs()->setPenMode(10);
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    int16_t drawn = DrawTextThroughPixMap(dc(), 20 | 30 << 16, "HIM", 3);
    WinplatResetMemoryTesting();
    EXPECT_EQ(drawn, 0);
    EXPECT_TRUE(canvas().NotWhite().empty());
    Fixed spacing = port_.extraSpacing[0];
    EXPECT_EQ(spacing, 0);
}

} // namespace
