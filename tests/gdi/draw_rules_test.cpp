// GDI's pixel rules for figures, lines, pens and brushes.
#include <gtest/gtest.h>

#include <iterator>

#include "tests/gdi/gdi_canvas.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);

// Selects an object for the life of the scope.
class Selected {
public:
    Selected(HDC dc, HGDIOBJ object, bool owned = true) : dc_(dc), object_(object), owned_(owned)
    {
        old_ = SelectObject(dc, object);
    }
    ~Selected()
    {
        SelectObject(dc_, old_);
        if (owned_)
            DeleteObject(object_);
    }

private:
    HDC dc_;
    HGDIOBJ object_, old_;
    bool owned_;
};

TEST(DrawRules, RectangleExcludesRightAndBottom)
{
    Canvas c(20, 20);
    Selected brush(c.dc(), CreateSolidBrush(kRed));
    ASSERT_TRUE(Rectangle(c.dc(), 2, 3, 10, 8));
    EXPECT_EQ(c.NotWhite(), RectPixels(2, 3, 10, 8));
    // Black frame, red inside.
    EXPECT_EQ(c.Matching(kRed), RectPixels(3, 4, 9, 7));
}

TEST(DrawRules, NullPenFillsOnePixelSmaller)
{
    struct Case {
        const char* name;
        BOOL (*draw)(HDC);
    };
    const Case cases[] = {
        {"Rectangle", [](HDC dc) { return Rectangle(dc, 2, 2, 12, 10); }},
        {"Ellipse", [](HDC dc) { return Ellipse(dc, 2, 2, 12, 10); }},
        {"RoundRect", [](HDC dc) { return RoundRect(dc, 2, 2, 12, 10, 4, 4); }},
        {"Pie", [](HDC dc) { return Pie(dc, 2, 2, 12, 10, 12, 6, 12, 7); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas withPen(16, 16), without(16, 16);
        {
            Selected brush(withPen.dc(), CreateSolidBrush(kRed));
            Selected pen(withPen.dc(), CreatePen(PS_SOLID, 1, kRed));
            ASSERT_TRUE(k.draw(withPen.dc()));
        }
        {
            Selected brush(without.dc(), CreateSolidBrush(kRed));
            Selected pen(without.dc(), GetStockObject(NULL_PEN), false);
            ASSERT_TRUE(k.draw(without.dc()));
        }
        PixelSet a = withPen.NotWhite(), b = without.NotWhite();
        ASSERT_FALSE(b.empty());
        int maxX = 0, maxY = 0, maxXb = 0, maxYb = 0;
        for (auto [x, y] : a) {
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
        }
        for (auto [x, y] : b) {
            maxXb = std::max(maxXb, x);
            maxYb = std::max(maxYb, y);
        }
        EXPECT_EQ(maxX, 11);
        EXPECT_EQ(maxY, 9);
        EXPECT_EQ(maxXb, 10);
        EXPECT_EQ(maxYb, 8);
    }
}

TEST(DrawRules, EllipseCoversItsEllipticRegion)
{
    const RECT boxes[] = {{0, 0, 30, 20}, {3, 5, 8, 30}, {1, 1, 2, 9}, {4, 4, 29, 29}, {0, 0, 7, 7}};
    for (const RECT& r : boxes) {
        SCOPED_TRACE(testing::Message() << r.left << "," << r.top << "," << r.right << "," << r.bottom);
        Canvas c(32, 32);
        Selected brush(c.dc(), CreateSolidBrush(kRed));
        ASSERT_TRUE(Ellipse(c.dc(), r.left, r.top, r.right, r.bottom));
        HRGN region = CreateEllipticRgnIndirect(&r);
        EXPECT_EQ(c.NotWhite(), RegionPixels(region, 32, 32));
        DeleteObject(region);
    }
}

TEST(DrawRules, InsideFramePenStaysInsideTheBox)
{
    Canvas c(40, 40);
    Selected pen(c.dc(), CreatePen(PS_INSIDEFRAME, 5, kBlue));
    Selected brush(c.dc(), CreateSolidBrush(kRed));
    ASSERT_TRUE(Ellipse(c.dc(), 5, 5, 35, 30));
    HRGN box = CreateEllipticRgn(5, 5, 35, 30);
    EXPECT_EQ(c.NotWhite(), RegionPixels(box, 40, 40));
    DeleteObject(box);
    // The frame is 5 pixels thick across the middle row.
    for (int x = 5; x < 10; ++x)
        EXPECT_EQ(c.At(x, 17), kBlue) << x;
    EXPECT_EQ(c.At(10, 17), kRed);

    Canvas d(40, 40);
    Selected pen2(d.dc(), CreatePen(PS_INSIDEFRAME, 4, kBlue));
    Selected brush2(d.dc(), CreateSolidBrush(kRed));
    ASSERT_TRUE(Rectangle(d.dc(), 10, 10, 30, 30));
    // Round joins take the outermost corner pixels.
    PixelSet inside = RectPixels(10, 10, 30, 30);
    for (auto corner : {std::pair{10, 10}, std::pair{29, 10}, std::pair{10, 29}, std::pair{29, 29}})
        inside.erase(corner);
    EXPECT_EQ(d.NotWhite(), inside);
    EXPECT_EQ(d.Matching(kRed), RectPixels(14, 14, 26, 26));
}

TEST(DrawRules, WideSolidPenCentresOnTheEdge)
{
    Canvas c(40, 40);
    Selected pen(c.dc(), CreatePen(PS_SOLID, 3, kBlue));
    Selected brush(c.dc(), CreateSolidBrush(kRed));
    ASSERT_TRUE(Rectangle(c.dc(), 10, 10, 30, 30));
    EXPECT_EQ(c.NotWhite(), RectPixels(9, 9, 31, 31));
    EXPECT_EQ(c.Matching(kRed), RectPixels(12, 12, 28, 28));
}

// A pen far wider than the surface, as a scaled metafile asks for, covers it
// with every figure, and is made only where it can be seen.
TEST(DrawRules, APenWiderThanTheSurfaceCoversItWithEveryFigure)
{
    using Figure = void (*)(HDC);
    const Figure figures[] = {
        [](HDC dc) { Rectangle(dc, 0, 0, 1, 1); },
        [](HDC dc) { Ellipse(dc, 0, 0, 1, 1); },
        [](HDC dc) { RoundRect(dc, 0, 0, 1, 1, 1, 1); },
        [](HDC dc) { Arc(dc, 0, 0, 1, 1, 1, 0, 0, 1); },
        [](HDC dc) {
            POINT corners[3] = {{0, 0}, {1, 0}, {0, 1}};
            Polygon(dc, corners, 3);
        },
        [](HDC dc) {
            MoveTo(dc, 0, 0);
            LineTo(dc, 1, 1);
        },
    };
    for (size_t i = 0; i < std::size(figures); ++i) {
        SCOPED_TRACE(i);
        Canvas c(24, 24);
        // Each logical unit is 1000 pixels: the pen is 3 million pixels wide.
        SetMapMode(c.dc(), MM_ANISOTROPIC);
        SetWindowExt(c.dc(), 1, 1);
        SetViewportExt(c.dc(), 1000, 1000);
        SetWindowOrg(c.dc(), 0, 0);
        Selected pen(c.dc(), CreatePen(PS_SOLID, 3000, kBlue));
        figures[i](c.dc());
        SetMapMode(c.dc(), MM_TEXT); // the canvas reads pixels through the DC
        EXPECT_EQ(c.Matching(kBlue), RectPixels(0, 0, 24, 24));
    }
}

TEST(DrawRules, LineToLeavesOutTheEndPixelAndMovesThePosition)
{
    Canvas c(20, 20);
    MoveTo(c.dc(), 2, 2);
    ASSERT_TRUE(LineTo(c.dc(), 12, 2));
    EXPECT_EQ(c.NotWhite(), RectPixels(2, 2, 12, 3));
    EXPECT_EQ(GetCurrentPosition(c.dc()), static_cast<DWORD>(MAKELONG(12, 2)));
    ASSERT_TRUE(LineTo(c.dc(), 12, 8));
    EXPECT_EQ(c.At(12, 2), kBlack);
    EXPECT_EQ(c.At(12, 7), kBlack);
    EXPECT_EQ(c.At(12, 8), kWhite);

    // Diagonals and steep lines: one pixel per major step, end excluded.
    Canvas d(20, 20);
    MoveTo(d.dc(), 1, 1);
    LineTo(d.dc(), 8, 15);
    EXPECT_EQ(d.NotWhite().size(), 14u);
    EXPECT_EQ(d.At(1, 1), kBlack);
    EXPECT_EQ(d.At(8, 15), kWhite);
}

TEST(DrawRules, ZeroLengthLineDrawsADotOnlyWithAWidePen)
{
    Canvas c(20, 20);
    MoveTo(c.dc(), 5, 5);
    LineTo(c.dc(), 5, 5);
    EXPECT_TRUE(c.NotWhite().empty());
    Selected pen(c.dc(), CreatePen(PS_SOLID, 5, kBlack));
    MoveTo(c.dc(), 10, 10);
    LineTo(c.dc(), 10, 10);
    PixelSet dot = c.NotWhite();
    EXPECT_TRUE(dot.count({10, 10}));
    EXPECT_TRUE(dot.count({8, 10}) && dot.count({12, 10}) && dot.count({10, 8}) && dot.count({10, 12}));
    EXPECT_FALSE(dot.count({8, 8})); // round, not square
}

TEST(DrawRules, ArcRunsCounterClockwiseBetweenTheRadials)
{
    // From three o'clock to twelve o'clock: the top right quarter only.
    Canvas c(40, 40);
    ASSERT_TRUE(Arc(c.dc(), 0, 0, 40, 40, 40, 20, 20, 0));
    PixelSet drawn = c.NotWhite();
    ASSERT_FALSE(drawn.empty());
    for (auto [x, y] : drawn) {
        EXPECT_GE(x, 19) << x << "," << y;
        EXPECT_LE(y, 20) << x << "," << y;
    }
    // The ends reach the radials.
    EXPECT_EQ(c.At(39, 19), kBlack);
    EXPECT_EQ(c.At(20, 0), kBlack);

    // The same points the other way round give the other three quarters.
    Canvas d(40, 40);
    ASSERT_TRUE(Arc(d.dc(), 0, 0, 40, 40, 20, 0, 40, 20));
    EXPECT_EQ(d.At(0, 20), kBlack);
    EXPECT_EQ(d.At(20, 39), kBlack);
    EXPECT_EQ(d.At(33, 5), kWhite);
}

TEST(DrawRules, PieAndChordFillTheirSide)
{
    Canvas pie(40, 40);
    Selected b1(pie.dc(), CreateSolidBrush(kRed));
    ASSERT_TRUE(Pie(pie.dc(), 0, 0, 40, 40, 40, 20, 20, 0));
    EXPECT_EQ(pie.At(28, 12), kRed);
    EXPECT_EQ(pie.At(12, 28), kWhite);
    EXPECT_EQ(pie.At(12, 12), kWhite);

    Canvas chord(40, 40);
    Selected b2(chord.dc(), CreateSolidBrush(kRed));
    ASSERT_TRUE(Chord(chord.dc(), 0, 0, 40, 40, 40, 20, 20, 0));
    EXPECT_EQ(chord.At(33, 6), kRed);
    EXPECT_EQ(chord.At(25, 15), kWhite); // the triangle to the centre is not part of a chord
}

TEST(DrawRules, PolygonFillModes)
{
    // A pentagram: ALTERNATE leaves the centre empty, WINDING fills it.
    const POINT star[] = {{20, 2}, {31, 36}, {2, 14}, {38, 14}, {9, 36}};
    for (int mode : {ALTERNATE, WINDING}) {
        Canvas c(40, 40);
        Selected brush(c.dc(), CreateSolidBrush(kRed));
        Selected pen(c.dc(), GetStockObject(NULL_PEN), false);
        SetPolyFillMode(c.dc(), mode);
        ASSERT_TRUE(Polygon(c.dc(), star, 5));
        EXPECT_EQ(c.At(20, 20), mode == WINDING ? kRed : kWhite);
        EXPECT_EQ(c.At(20, 8), kRed);
        HRGN region = CreatePolygonRgn(star, 5, mode);
        EXPECT_EQ(c.NotWhite(), RegionPixels(region, 40, 40));
        DeleteObject(region);
    }
}

TEST(DrawRules, PolygonAlongARectangleCoversIt)
{
    const POINT square[] = {{3, 3}, {13, 3}, {13, 9}, {3, 9}};
    Canvas c(20, 20);
    Selected brush(c.dc(), CreateSolidBrush(kRed));
    Selected pen(c.dc(), GetStockObject(NULL_PEN), false);
    Polygon(c.dc(), square, 4);
    EXPECT_EQ(c.NotWhite(), RectPixels(3, 3, 13, 9));
    Selected black(c.dc(), GetStockObject(BLACK_PEN), false);
    Polygon(c.dc(), square, 4);
    EXPECT_EQ(c.NotWhite(), RectPixels(3, 3, 14, 10));
}

TEST(DrawRules, MonoPatternBrushUsesTextForZeroAndBackgroundForOne)
{
    const WORD bits[8] = {0x0F, 0x0F, 0x0F, 0x0F, 0xF0, 0xF0, 0xF0, 0xF0}; // left half 0, then 1
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, bits);
    ASSERT_NE(pattern, 0);
    HBRUSH brush = CreatePatternBrush(pattern);
    DeleteObject(pattern); // the brush keeps its own copy
    Canvas c(16, 16);
    SetTextColor(c.dc(), kRed);
    SetBkColor(c.dc(), kBlue);
    SetBkMode(c.dc(), TRANSPARENT); // does not matter for pattern brushes
    RECT all{0, 0, 16, 16};
    FillRect(c.dc(), &all, brush);
    EXPECT_EQ(c.At(0, 0), kRed);
    EXPECT_EQ(c.At(4, 0), kBlue);
    EXPECT_EQ(c.At(0, 4), kBlue);
    EXPECT_EQ(c.At(4, 4), kRed);
    EXPECT_EQ(c.At(8, 8), kRed); // repeats every 8 pixels
    DeleteObject(brush);
}

TEST(DrawRules, BrushOriginTakesEffectAtTheNextSelection)
{
    const WORD bits[8] = {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}; // one text-coloured pixel
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, bits);
    HBRUSH brush = CreatePatternBrush(pattern);
    DeleteObject(pattern);
    Canvas c(16, 16);
    SetTextColor(c.dc(), kBlack);
    HGDIOBJ old = SelectObject(c.dc(), brush);
    SetBrushOrg(c.dc(), 3, 2);
    EXPECT_EQ(GetBrushOrg(c.dc()), static_cast<DWORD>(MAKELONG(3, 2)));
    RECT all{0, 0, 16, 16};
    HRGN everything = CreateRectRgnIndirect(&all);
    PaintRgn(c.dc(), everything);
    EXPECT_EQ(c.At(0, 0), kBlack); // still aligned at (0, 0)
    UnrealizeObject(brush);
    SelectObject(c.dc(), brush);
    c.Clear(kWhite);
    PaintRgn(c.dc(), everything);
    EXPECT_EQ(c.At(0, 0), kWhite);
    EXPECT_EQ(c.At(3, 2), kBlack);
    EXPECT_EQ(c.At(11, 10), kBlack);
    EXPECT_EQ(c.Matching(kBlack).size(), 4u);
    SelectObject(c.dc(), old);
    DeleteObject(everything);
    DeleteObject(brush);
}

TEST(DrawRules, HatchLinesUseTheBrushColourOverTheBackground)
{
    Canvas c(16, 16);
    HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, kRed);
    SetBkColor(c.dc(), kBlue);
    RECT all{0, 0, 16, 16};
    FillRect(c.dc(), &all, hatch);
    PixelSet red = c.Matching(kRed);
    EXPECT_EQ(red.size(), 32u); // one row in eight
    EXPECT_EQ(c.Matching(kBlue).size(), 256u - 32);
    c.Clear(kWhite);
    SetBkMode(c.dc(), TRANSPARENT);
    FillRect(c.dc(), &all, hatch);
    EXPECT_EQ(c.Matching(kRed), red);
    EXPECT_EQ(c.Matching(kWhite).size(), 256u - 32);
    DeleteObject(hatch);
}

TEST(DrawRules, XorAndNotXorFeedbackIsUndoneByASecondDraw)
{
    Canvas c(48, 48);
    // A busy background so that every bit matters.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            SetPixel(c.dc(), x, y, RGB(x * 5, y * 5, (x * y) & 0xFF));
    std::vector<uint8_t> before = c.Bits();
    const POINT tri[] = {{5, 40}, {24, 3}, {44, 44}};
    for (int mode : {R2_XORPEN, R2_NOTXORPEN, R2_NOT}) {
        SCOPED_TRACE(mode);
        SetROP2(c.dc(), mode);
        Selected pen(c.dc(), CreatePen(PS_DOT, 1, RGB(200, 30, 90)));
        Selected brush(c.dc(), CreateHatchBrush(HS_DIAGCROSS, RGB(10, 250, 60)));
        for (int pass = 0; pass < 2; ++pass) {
            Rectangle(c.dc(), 3, 3, 30, 20);
            Ellipse(c.dc(), 10, 10, 45, 40);
            RoundRect(c.dc(), 1, 25, 30, 46, 9, 7);
            Pie(c.dc(), 0, 0, 48, 48, 48, 10, 0, 30);
            Chord(c.dc(), 5, 5, 40, 30, 0, 0, 40, 30);
            Polygon(c.dc(), tri, 3);
            MoveTo(c.dc(), 0, 47);
            LineTo(c.dc(), 47, 0);
            Arc(c.dc(), 2, 2, 46, 46, 0, 0, 46, 46);
            if (pass == 0) {
                EXPECT_NE(c.Bits(), before);
            }
        }
        EXPECT_EQ(c.Bits(), before);
    }
    // Wide pens too.
    SetROP2(c.dc(), R2_XORPEN);
    Selected wide(c.dc(), CreatePen(PS_SOLID, 6, RGB(90, 90, 200)));
    const POINT path[] = {{4, 4}, {40, 10}, {10, 40}, {44, 44}};
    for (int pass = 0; pass < 2; ++pass) {
        Polyline(c.dc(), path, 4);
        Ellipse(c.dc(), 8, 8, 40, 36);
    }
    EXPECT_EQ(c.Bits(), before);
}

TEST(DrawRules, XorFeedbackIsUndoneOnIndexedSurfacesToo)
{
    for (int bits : {1, 4, 8}) {
        SCOPED_TRACE(bits);
        std::vector<RGBQUAD> table(1u << bits);
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = RGBQUAD{BYTE(i * 37), BYTE(i * 91), BYTE(i * 13), 0};
        PackedDib dib(37, 29, bits, table);
        for (size_t i = sizeof(BITMAPINFOHEADER) + table.size() * 4; i < dib.bytes.size(); ++i)
            dib.bytes[i] = static_cast<uint8_t>(i * 131);
        const std::vector<uint8_t> before = dib.bytes;
        HDC dc = CreateDC("DIB", nullptr, nullptr, dib.bytes.data());
        ASSERT_NE(dc, 0);
        SetROP2(dc, R2_XORPEN);
        HPEN pen = CreatePen(PS_SOLID, 3, RGB(200, 30, 90));
        HBRUSH brush = CreateHatchBrush(HS_CROSS, RGB(10, 250, 60));
        HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
        for (int pass = 0; pass < 2; ++pass) {
            Ellipse(dc, 2, 2, 30, 25);
            Rectangle(dc, 5, 1, 36, 20);
            if (pass == 0) {
                EXPECT_NE(dib.bytes, before);
            }
        }
        EXPECT_EQ(dib.bytes, before);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(pen);
        DeleteObject(brush);
        DeleteDC(dc);
    }
}

TEST(DrawRules, EveryRop2CombinesPenAndDestinationBitwise)
{
    // On an 8-bit DIB the operation works on colour-table indices.
    std::vector<RGBQUAD> grey(256);
    for (int i = 0; i < 256; ++i)
        grey[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    PackedDib dib(16, 1, 8, grey);
    HDC dc = CreateDC("DIB", nullptr, nullptr, dib.bytes.data());
    ASSERT_NE(dc, 0);
    const uint8_t pen = 0xA6, destination = 0x5C;
    HPEN made = CreatePen(PS_SOLID, 1, RGB(pen, pen, pen));
    HGDIOBJ old = SelectObject(dc, made);
    for (int rop = R2_BLACK; rop <= R2_WHITE; ++rop) {
        SetROP2(dc, R2_COPYPEN);
        SetPixel(dc, 0, 0, RGB(destination, destination, destination));
        SetROP2(dc, rop);
        MoveTo(dc, 0, 0);
        LineTo(dc, 1, 0);
        int table = rop - 1;
        uint8_t expected = 0;
        for (int bit = 0; bit < 8; ++bit) {
            int p = (pen >> bit) & 1, d = (destination >> bit) & 1;
            expected |= static_cast<uint8_t>(((table >> (p * 2 + d)) & 1) << bit);
        }
        EXPECT_EQ(GetPixel(dc, 0, 0), RGB(expected, expected, expected)) << "R2 " << rop;
    }
    SelectObject(dc, old);
    DeleteObject(made);
    DeleteDC(dc);
}

TEST(DrawRules, DashedPensUseWindowsLengthsAndFillGapsWhenOpaque)
{
    Canvas c(64, 4);
    Selected pen(c.dc(), CreatePen(PS_DASH, 1, kBlack));
    SetBkColor(c.dc(), kBlue);
    SetBkMode(c.dc(), TRANSPARENT);
    MoveTo(c.dc(), 0, 1);
    LineTo(c.dc(), 48, 1);
    for (int x = 0; x < 48; ++x)
        EXPECT_EQ(c.At(x, 1), (x % 24) < 18 ? kBlack : kWhite) << x;
    SetBkMode(c.dc(), OPAQUE);
    MoveTo(c.dc(), 0, 2);
    LineTo(c.dc(), 48, 2);
    for (int x = 0; x < 48; ++x)
        EXPECT_EQ(c.At(x, 2), (x % 24) < 18 ? kBlack : kBlue) << x;
}

TEST(DrawRules, RopAppliesToBrushFillsAsWellAsPens)
{
    Canvas c(10, 10);
    Selected pen(c.dc(), GetStockObject(NULL_PEN), false);
    Selected brush(c.dc(), CreateSolidBrush(RGB(0x0F, 0xF0, 0x33)));
    SetROP2(c.dc(), R2_MERGENOTPEN); // ~P | D on white stays white; on black gives ~P
    c.Clear(kBlack);
    Rectangle(c.dc(), 0, 0, 11, 11);
    EXPECT_EQ(c.At(5, 5), RGB(0xF0, 0x0F, 0xCC));
    // FillRect copies whatever the mode.
    RECT r{0, 0, 10, 10};
    HBRUSH red = CreateSolidBrush(kRed);
    FillRect(c.dc(), &r, red);
    EXPECT_EQ(c.At(5, 5), kRed);
    DeleteObject(red);
}

TEST(DrawRules, FloodFillBorderAndSurface)
{
    Canvas c(30, 30);
    Selected brush(c.dc(), GetStockObject(NULL_BRUSH), false);
    Rectangle(c.dc(), 5, 5, 20, 20);
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ old = SelectObject(c.dc(), red);
    ASSERT_TRUE(FloodFill(c.dc(), 10, 10, kBlack));
    EXPECT_EQ(c.Matching(kRed), RectPixels(6, 6, 19, 19));
    EXPECT_FALSE(FloodFill(c.dc(), 5, 5, kBlack)); // starts on the border
    HBRUSH blue = CreateSolidBrush(kBlue);
    SelectObject(c.dc(), blue);
    ASSERT_TRUE(ExtFloodFill(c.dc(), 0, 0, kWhite, FLOODFILLSURFACE));
    EXPECT_EQ(c.Matching(kBlue).size(), 30u * 30 - 15 * 15);
    EXPECT_FALSE(ExtFloodFill(c.dc(), 0, 0, kWhite, FLOODFILLSURFACE)); // no longer white
    EXPECT_FALSE(ExtFloodFill(c.dc(), 0, 0, kBlue, 7));
    SelectObject(c.dc(), old);
    DeleteObject(red);
    DeleteObject(blue);
}

TEST(DrawRules, LineDdaVisitsTheLinePixels)
{
    std::vector<std::pair<int, int>> seen;
    LineDDA(0, 0, 5, 2, [](int x, int y, LPARAM data) {
        reinterpret_cast<std::vector<std::pair<int, int>>*>(data)->push_back({x, y});
    }, reinterpret_cast<LPARAM>(&seen));
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen.front(), std::make_pair(0, 0));
    EXPECT_EQ(seen.back().first, 4);
}

TEST(DrawRules, ClipConfinesDrawing)
{
    Canvas c(20, 20);
    Selected brush(c.dc(), CreateSolidBrush(kRed));
    IntersectClipRect(c.dc(), 5, 5, 15, 15);
    ExcludeClipRect(c.dc(), 8, 8, 12, 12);
    Rectangle(c.dc(), 0, 0, 20, 20);
    EXPECT_EQ(GetPixel(c.dc(), 0, 0), CLR_INVALID); // outside the clip
    EXPECT_EQ(SetPixel(c.dc(), 10, 10, kBlue), CLR_INVALID);
    SelectClipRgn(c.dc(), 0);
    PixelSet expected = RectPixels(5, 5, 15, 15);
    for (const auto& p : RectPixels(8, 8, 12, 12))
        expected.erase(p);
    EXPECT_EQ(c.NotWhite(), expected);
    EXPECT_EQ(SetPixel(c.dc(), 10, 10, kBlue), kBlue);
}

} // namespace
