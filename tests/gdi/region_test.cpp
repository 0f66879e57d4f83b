// Region operations checked against pixel sets: each region has a reference
// bitmap of its pixels, and every combination must match the same combination
// done pixel by pixel.
#include <random>

#include <gtest/gtest.h>

#include "tests/gdi/gdi_canvas.h"

namespace {

constexpr int kSize = 48;

// Random regions: rectangles, ellipses, round rectangles, polygons and unions
// of them, with their pixel sets taken through PtInRegion.
HRGN RandomRegion(std::mt19937& random)
{
    std::uniform_int_distribution<int> coordinate(-4, kSize + 4);
    auto box = [&](int* l, int* t, int* r, int* b) {
        *l = coordinate(random);
        *t = coordinate(random);
        *r = coordinate(random);
        *b = coordinate(random);
    };
    int l, t, r, b;
    box(&l, &t, &r, &b);
    switch (random() % 5) {
    case 0: return CreateRectRgn(l, t, r, b);
    case 1: return CreateEllipticRgn(l, t, r, b);
    case 2: return CreateRoundRectRgn(l, t, r, b, random() % 20, random() % 20);
    case 3: {
        POINT points[6];
        for (POINT& p : points)
            p = POINT{static_cast<int16_t>(coordinate(random)), static_cast<int16_t>(coordinate(random))};
        return CreatePolygonRgn(points, 6, random() % 2 ? ALTERNATE : WINDING);
    }
    default: {
        HRGN a = CreateRectRgn(l, t, r, b);
        box(&l, &t, &r, &b);
        HRGN e = CreateEllipticRgn(l, t, r, b);
        CombineRgn(a, a, e, RGN_OR);
        DeleteObject(e);
        return a;
    }
    }
}

PixelSet Combine(const PixelSet& a, const PixelSet& b, int mode)
{
    PixelSet out;
    for (int y = -8; y < kSize + 8; ++y) {
        for (int x = -8; x < kSize + 8; ++x) {
            bool inA = a.count({x, y}) > 0, inB = b.count({x, y}) > 0;
            bool keep = mode == RGN_AND ? inA && inB : mode == RGN_OR ? inA || inB
                      : mode == RGN_XOR ? inA != inB : inA && !inB;
            if (keep)
                out.insert({x, y});
        }
    }
    return out;
}

PixelSet Pixels(HRGN region)
{
    PixelSet set;
    for (int y = -8; y < kSize + 8; ++y)
        for (int x = -8; x < kSize + 8; ++x)
            if (PtInRegion(region, x, y))
                set.insert({x, y});
    return set;
}

int ExpectedKind(HRGN region, const PixelSet& pixels)
{
    if (pixels.empty())
        return NULLREGION;
    RECT box;
    GetRgnBox(region, &box);
    size_t area = static_cast<size_t>(box.right - box.left) * (box.bottom - box.top);
    return area == pixels.size() ? SIMPLEREGION : COMPLEXREGION;
}

TEST(Regions, CombinationsMatchPixelSets)
{
    std::mt19937 random(1234);
    HRGN result = CreateRectRgn(0, 0, 0, 0);
    for (int round = 0; round < 150; ++round) {
        HRGN a = RandomRegion(random), b = RandomRegion(random);
        PixelSet pa = Pixels(a), pb = Pixels(b);
        for (int mode : {RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF}) {
            SCOPED_TRACE(testing::Message() << "round " << round << " mode " << mode);
            int kind = CombineRgn(result, a, b, mode);
            PixelSet expected = Combine(pa, pb, mode);
            ASSERT_EQ(Pixels(result), expected);
            EXPECT_EQ(kind, ExpectedKind(result, expected));
            // The box is the tight bounds of the pixels.
            RECT box;
            GetRgnBox(result, &box);
            if (!expected.empty()) {
                int left = 1000, top = 1000, right = -1000, bottom = -1000;
                for (auto [x, y] : expected) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x + 1);
                    bottom = std::max(bottom, y + 1);
                }
                EXPECT_EQ(box.left, left);
                EXPECT_EQ(box.top, top);
                EXPECT_EQ(box.right, right);
                EXPECT_EQ(box.bottom, bottom);
            }
        }
        // Equal pixel sets built different ways are equal regions: XOR is the
        // union of the two differences.
        HRGN left = CreateRectRgn(0, 0, 0, 0), right = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(left, a, b, RGN_DIFF);
        CombineRgn(right, b, a, RGN_DIFF);
        CombineRgn(left, left, right, RGN_OR);
        CombineRgn(result, a, b, RGN_XOR);
        EXPECT_TRUE(EqualRgn(left, result));
        EXPECT_EQ(EqualRgn(a, b) != FALSE, pa == pb);
        // Combining into one of the sources works in place.
        CombineRgn(a, a, b, RGN_XOR);
        EXPECT_EQ(Pixels(a), Combine(pa, pb, RGN_XOR));
        DeleteObject(left);
        DeleteObject(right);
        DeleteObject(a);
        DeleteObject(b);
    }
    DeleteObject(result);
}

TEST(Regions, OffsetCopyAndQueries)
{
    HRGN r = CreateEllipticRgn(0, 0, 20, 10);
    PixelSet before = Pixels(r);
    EXPECT_EQ(OffsetRgn(r, 5, -3), COMPLEXREGION);
    PixelSet moved;
    for (auto [x, y] : before)
        moved.insert({x + 5, y - 3});
    EXPECT_EQ(Pixels(r), moved);
    RECT inside{10, 0, 12, 2}, outside{40, 40, 44, 44};
    EXPECT_TRUE(RectInRegion(r, &inside));
    EXPECT_FALSE(RectInRegion(r, &outside));
    HRGN copy = CreateRectRgn(0, 0, 1, 1);
    EXPECT_EQ(CombineRgn(copy, r, 0, RGN_COPY), COMPLEXREGION);
    EXPECT_TRUE(EqualRgn(copy, r));
    SetRectRgn(copy, 2, 2, 6, 6);
    RECT box;
    EXPECT_EQ(GetRgnBox(copy, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 6);
    SetRectRgn(copy, 3, 3, 3, 9);
    EXPECT_EQ(GetRgnBox(copy, &box), NULLREGION);
    DeleteObject(copy);
    DeleteObject(r);
}

TEST(Regions, RectangleRegionsExcludeRightAndBottom)
{
    HRGN r = CreateRectRgn(2, 3, 6, 8);
    EXPECT_EQ(Pixels(r), RectPixels(2, 3, 6, 8));
    const POINT corners[] = {{2, 3}, {6, 3}, {6, 8}, {2, 8}};
    HRGN p = CreatePolygonRgn(corners, 4, ALTERNATE);
    EXPECT_TRUE(EqualRgn(r, p));
    HRGN rr = CreateRoundRectRgn(2, 3, 6, 8, 0, 0);
    EXPECT_TRUE(EqualRgn(r, rr));
    DeleteObject(r);
    DeleteObject(p);
    DeleteObject(rr);
}

TEST(Regions, BadInputAnswersError)
{
    HRGN r = CreateRectRgn(0, 0, 4, 4);
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    EXPECT_EQ(CombineRgn(r, pen, r, RGN_OR), ERROR);
    EXPECT_EQ(CombineRgn(pen, r, r, RGN_OR), ERROR);
    EXPECT_EQ(CombineRgn(r, r, r, 9), ERROR);
    EXPECT_EQ(CombineRgn(r, r, 0, RGN_AND), ERROR);
    EXPECT_EQ(OffsetRgn(pen, 1, 1), ERROR);
    RECT box;
    EXPECT_EQ(GetRgnBox(0, &box), ERROR);
    EXPECT_FALSE(PtInRegion(pen, 1, 1));
    EXPECT_EQ(CreatePolygonRgn(nullptr, 3, ALTERNATE), 0);
    const POINT two[] = {{0, 0}, {5, 5}};
    EXPECT_EQ(CreatePolygonRgn(two, 2, 77), 0);
    HRGN flat = CreatePolygonRgn(two, 2, ALTERNATE);
    EXPECT_EQ(GetRgnBox(flat, &box), NULLREGION);
    DeleteObject(flat);
    DeleteObject(pen);
    DeleteObject(r);
}

TEST(Regions, ClipRegionIsACopyAndCombinesWithTheVisibleRegion)
{
    Canvas c(30, 30);
    HRGN clip = CreateEllipticRgn(0, 0, 30, 30);
    EXPECT_EQ(SelectClipRgn(c.dc(), clip), COMPLEXREGION);
    SetRectRgn(clip, 0, 0, 1, 1); // changing the caller's region changes nothing
    EXPECT_TRUE(PtVisible(c.dc(), 15, 15));
    EXPECT_FALSE(PtVisible(c.dc(), 0, 0));
    RECT box;
    EXPECT_EQ(GetClipBox(c.dc(), &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 30);
    EXPECT_EQ(OffsetClipRgn(c.dc(), 10, 0), COMPLEXREGION);
    EXPECT_FALSE(PtVisible(c.dc(), 5, 15));
    EXPECT_TRUE(PtVisible(c.dc(), 25, 15));
    GetClipBox(c.dc(), &box);
    EXPECT_EQ(box.right, 30); // cut by the bitmap's edge
    // SelectObject with a region selects a copy as the clip and answers its kind.
    SetRectRgn(clip, 2, 2, 8, 8);
    EXPECT_EQ(SelectObject(c.dc(), clip), static_cast<HGDIOBJ>(SIMPLEREGION));
    RECT probe{7, 7, 20, 20}, away{9, 9, 20, 20};
    EXPECT_TRUE(RectVisible(c.dc(), &probe));
    EXPECT_FALSE(RectVisible(c.dc(), &away));
    EXPECT_TRUE(DeleteObject(clip)); // the DC holds its own copy
    EXPECT_EQ(SelectClipRgn(c.dc(), 0), SIMPLEREGION);
    EXPECT_TRUE(PtVisible(c.dc(), 29, 29));
}

TEST(Regions, RegionFillsPaintTheirPixels)
{
    Canvas c(40, 40);
    HRGN r = CreateEllipticRgn(4, 4, 36, 30);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    ASSERT_TRUE(FillRgn(c.dc(), r, red));
    EXPECT_EQ(c.NotWhite(), RegionPixels(r, 40, 40));
    c.Clear(RGB(255, 255, 255));
    ASSERT_TRUE(FrameRgn(c.dc(), r, red, 2, 1));
    PixelSet frame = c.NotWhite();
    HRGN inner = CreateRectRgn(0, 0, 0, 0);
    for (const auto& p : RegionPixels(r, 40, 40)) {
        bool interior = true;
        for (int dx = -2; dx <= 2; ++dx)
            interior = interior && PtInRegion(r, p.first + dx, p.second);
        for (int dy = -1; dy <= 1; ++dy)
            interior = interior && PtInRegion(r, p.first, p.second + dy);
        EXPECT_EQ(frame.count(p) == 0, interior) << p.first << "," << p.second;
    }
    c.Clear(RGB(0, 0, 0));
    ASSERT_TRUE(InvertRgn(c.dc(), r));
    EXPECT_EQ(c.Matching(RGB(255, 255, 255)), RegionPixels(r, 40, 40));
    DeleteObject(inner);
    DeleteObject(red);
    DeleteObject(r);
}

} // namespace
