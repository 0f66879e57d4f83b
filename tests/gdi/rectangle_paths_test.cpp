// Rectangles through the engine's short paths: fills under a clip of several
// rectangles, at every surface depth (exactly the pixels of the rectangle
// inside the clip change, an inversion turns every bit of them, and every
// other fill gives inside the clip what it gives unclipped), and the outline
// of a rectangle, which is the one the general region computation makes.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/gdi/raster.h"
#include "platform/gdi/region.h"
#include "tests/gdi/blit_test_surface.h"
#include "tests/gdi/gdi_canvas.h"
#include "win/gdi.h"

namespace {

constexpr int32_t kWidth = 40;
constexpr int32_t kHeight = 30;

// Three overlapping rectangles: bands of one, two and three pieces.
Region ManyRectangleClip()
{
    Region clip = Region::FromRect(IntRect{5, 5, 20, 25});
    clip = CombineRegions(clip, Region::FromRect(IntRect{15, 10, 35, 15}), RGN_OR);
    return CombineRegions(clip, Region::FromRect(IntRect{25, 8, 38, 28}), RGN_OR);
}

const IntRect kFilled{3, 7, 30, 27};

PixelFill Solid(uint32_t pixel)
{
    PixelFill fill;
    fill.isNull = false;
    fill.isSolid = true;
    fill.pixel = pixel;
    return fill;
}

// A pattern with transparent gaps, its origin off the surface's.
PixelFill GappedPattern(uint32_t mask)
{
    PixelFill fill;
    fill.isNull = false;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            fill.pattern[y][x] = static_cast<uint32_t>(x * 37 + y * 11) & mask;
        fill.skip[y] = static_cast<uint8_t>(0x81 >> (y & 3));
    }
    fill.hasSkip = true;
    fill.originX = 3;
    fill.originY = 5;
    return fill;
}

class ClippedFill : public ::testing::TestWithParam<uint16_t> {};

TEST_P(ClippedFill, InvertingTurnsEveryBitOfTheRectangleInsideTheClipAndNothingElse)
{
    std::mt19937 random(7);
    TestSurface surface(kWidth, kHeight, GetParam());
    surface.Randomise(random);
    const TestSurface before = surface;
    const Region clip = ManyRectangleClip();
    ASSERT_EQ(clip.Kind(), COMPLEXREGION);
    FillRegionClipped(surface.surface, Region::FromRect(kFilled), clip, Solid(0), R2_NOT);
    int wrong = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            bool inside = x >= kFilled.left && x < kFilled.right && y >= kFilled.top && y < kFilled.bottom
                          && clip.Contains(x, y);
            uint32_t expected = inside ? ~before.Get(x, y) & surface.Mask() : before.Get(x, y);
            if (surface.Get(x, y) != expected && ++wrong < 5)
                ADD_FAILURE() << "(" << x << ", " << y << ")";
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_P(ClippedFill, EveryFillInsideTheClipIsTheUnclippedOne)
{
    struct Case {
        int rop2;
        bool pattern;
    };
    const Case cases[] = {{R2_COPYPEN, false}, {R2_XORPEN, false}, {R2_MERGEPEN, true},
                          {R2_NOT, true},      {R2_COPYPEN, true},  {R2_MASKPEN, false}};
    const Region clip = ManyRectangleClip();
    const Region whole = Region::FromRect(IntRect{0, 0, kWidth, kHeight});
    // A rectangle and a shape of many rectangles.
    const Region shapes[] = {Region::FromRect(kFilled), EllipseRegion(kFilled)};
    std::mt19937 random(11);
    for (const Region& shape : shapes) {
        for (const Case& c : cases) {
            TestSurface clipped(kWidth, kHeight, GetParam());
            clipped.Randomise(random);
            const TestSurface before = clipped;
            TestSurface unclipped = clipped;
            const PixelFill fill = c.pattern ? GappedPattern(clipped.Mask()) : Solid(0x5A3C96 & clipped.Mask());
            FillRegionClipped(clipped.surface, shape, clip, fill, c.rop2);
            FillRegionClipped(unclipped.surface, shape, whole, fill, c.rop2);
            int wrong = 0;
            for (int32_t y = 0; y < kHeight; ++y) {
                for (int32_t x = 0; x < kWidth; ++x) {
                    uint32_t expected = clip.Contains(x, y) ? unclipped.Get(x, y) : before.Get(x, y);
                    if (clipped.Get(x, y) != expected && ++wrong < 5)
                        ADD_FAILURE() << "rop " << c.rop2 << " pattern " << c.pattern << " rectangles "
                                      << shape.rects.size() << " (" << x << ", " << y << ")";
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, ClippedFill, ::testing::Values(1, 4, 8, 24));

// A colour whose three bytes differ, in spans of every length from every
// start: each pixel of the span takes it and the bytes around stay.
TEST(SolidSpan, EveryLengthFillsItsPixelsAndNothingAround)
{
    const uint32_t colour = 0x123456;
    for (int32_t left = 0; left < 4; ++left) {
        for (int32_t length = 1; length <= 33; ++length) {
            TestSurface surface(kWidth, 1, 24);
            std::mt19937 random(static_cast<uint32_t>(left * 64 + length));
            surface.Randomise(random);
            const TestSurface before = surface;
            FillSpan(surface.surface, 0, left, left + length, Solid(colour), R2_COPYPEN);
            for (int32_t x = 0; x < kWidth; ++x) {
                uint32_t expected = x >= left && x < left + length ? colour : before.Get(x, 0);
                ASSERT_EQ(surface.Get(x, 0), expected) << "span " << left << "+" << length << " at " << x;
            }
        }
    }
}

// The outline as pixels with a 4-neighbour outside: the region less its
// intersection with itself moved one pixel each way.
Region OutlineByShifts(const Region& region)
{
    Region inner = region;
    const int32_t offsets[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& o : offsets) {
        Region shifted = region;
        shifted.Offset(o[0], o[1]);
        inner = CombineRegions(inner, shifted, RGN_AND);
    }
    return CombineRegions(region, inner, RGN_DIFF);
}

TEST(RectangleOutline, IsTheGeneralOutlineRectangleForRectangle)
{
    const IntRect boxes[] = {{0, 0, 1, 1},   {4, 4, 6, 9},   {4, 4, 9, 6},     {2, 3, 5, 6},
                             {-7, -3, 4, 1}, {0, 0, 3, 40},  {10, 20, 60, 23}, {5, 5, 105, 88}};
    for (const IntRect& box : boxes) {
        const Region shape = Region::FromRect(box);
        const Region outline = RegionOutline(shape);
        const Region expected = OutlineByShifts(shape);
        EXPECT_EQ(outline.rects, expected.rects) << box.left << "," << box.top << "," << box.right << "," << box.bottom;
        EXPECT_EQ(outline.bounds, expected.bounds);
    }
    EXPECT_TRUE(RegionOutline(Region{}).IsEmpty());
}

// A pen and brush that each turn pixels (R2_XORPEN) show every pixel
// painted once: the frame by the pen, the inside by the brush, under a clip
// of several rectangles.
TEST(RectangleOutline, RectangleWithTurningPenAndBrushPaintsFrameAndInsideOnce)
{
    Canvas canvas(kWidth, kHeight);
    HRGN clip = CreateRectRgn(5, 5, 20, 25);
    for (const RECT& more : {RECT{15, 10, 35, 15}, RECT{25, 8, 38, 28}}) {
        HRGN piece = CreateRectRgnIndirect(&more);
        CombineRgn(clip, clip, piece, RGN_OR);
        DeleteObject(piece);
    }
    SelectClipRgn(canvas.dc(), clip);
    HPEN pen = CreatePen(PS_SOLID, 0, RGB(0, 255, 0));
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ oldPen = SelectObject(canvas.dc(), pen);
    HGDIOBJ oldBrush = SelectObject(canvas.dc(), brush);
    SetROP2(canvas.dc(), R2_XORPEN);
    Rectangle(canvas.dc(), kFilled.left, kFilled.top, kFilled.right, kFilled.bottom);
    SelectObject(canvas.dc(), oldPen);
    SelectObject(canvas.dc(), oldBrush);
    // GetPixel answers only inside the clip.
    SelectClipRgn(canvas.dc(), 0);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            bool inBox = x >= kFilled.left && x < kFilled.right && y >= kFilled.top && y < kFilled.bottom;
            bool frame = inBox && (x == kFilled.left || x == kFilled.right - 1 || y == kFilled.top
                                   || y == kFilled.bottom - 1);
            COLORREF expected = RGB(255, 255, 255);
            if (inBox && PtInRegion(clip, x, y))
                expected = frame ? RGB(255, 0, 255) : RGB(255, 255, 0);
            if (canvas.At(x, y) != expected && ++wrong < 5)
                ADD_FAILURE() << "(" << x << ", " << y << ")";
        }
    }
    EXPECT_EQ(wrong, 0);
    DeleteObject(pen);
    DeleteObject(brush);
    DeleteObject(clip);
}

} // namespace
