// Device contexts: the SaveDC stack, device capabilities, display DCs over a
// screen surface, the "DIB" device and the mapping modes.
#include <gtest/gtest.h>

#include "platform/gdi/display_dc.h"
#include "tests/gdi/gdi_canvas.h"
#include "win/testing/gdi.h"

namespace {

// A screen surface for the life of a test; USER sets the real one.
class TestScreen {
public:
    TestScreen(int width, int height, int bitsPerPixel)
    {
        surface_.width = width;
        surface_.height = height;
        surface_.bitsPerPixel = static_cast<uint16_t>(bitsPerPixel);
        surface_.stride = ((width * bitsPerPixel + 31) / 32) * 4;
        bits_.assign(static_cast<size_t>(surface_.stride) * height, 0xFF);
        surface_.bits = bits_.data();
        if (bitsPerPixel == 8) {
            table_.resize(256 * 4);
            for (int i = 0; i < 256; ++i) {
                table_[i * 4] = static_cast<uint8_t>(i & 0xE0);
                table_[i * 4 + 1] = static_cast<uint8_t>((i << 3) & 0xE0);
                table_[i * 4 + 2] = static_cast<uint8_t>((i << 6) & 0xC0);
            }
            table_[255 * 4] = table_[255 * 4 + 1] = table_[255 * 4 + 2] = 255;
            surface_.colourTable = table_.data();
            surface_.colourCount = 256;
        }
        GdiSetScreenSurface(&surface_);
    }
    ~TestScreen() { GdiSetScreenSurface(nullptr); }
    Surface& surface() { return surface_; }

private:
    Surface surface_;
    std::vector<uint8_t> bits_, table_;
};

TEST(DeviceContexts, SaveAndRestoreIncludingRelativeLevels)
{
    Canvas c(10, 10);
    HDC dc = c.dc();
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    EXPECT_EQ(SaveDC(dc), 1);
    SetROP2(dc, R2_XORPEN);
    HGDIOBJ old = SelectObject(dc, red);
    EXPECT_EQ(SaveDC(dc), 2);
    SetBkColor(dc, RGB(1, 2, 3));
    IntersectClipRect(dc, 0, 0, 2, 2);
    EXPECT_EQ(SaveDC(dc), 3);
    SetMapMode(dc, MM_ANISOTROPIC);
    MoveTo(dc, 4, 4);

    EXPECT_TRUE(RestoreDC(dc, -1)); // back to level 3's state
    EXPECT_EQ(GetMapMode(dc), MM_TEXT);
    EXPECT_EQ(GetBkColor(dc), RGB(1, 2, 3));
    EXPECT_FALSE(PtVisible(dc, 5, 5));
    EXPECT_TRUE(DeleteObject(red)); // held by saved states and the DC, which draw on with it
    EXPECT_EQ(IsGDIObject(red), 0u);
    EXPECT_TRUE(RestoreDC(dc, 1));
    EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
    EXPECT_TRUE(PtVisible(dc, 5, 5));
    EXPECT_EQ(SelectObject(dc, old), GetStockObject(BLACK_PEN));
    EXPECT_FALSE(RestoreDC(dc, 1)); // nothing left to restore
    EXPECT_FALSE(RestoreDC(dc, -1));
    EXPECT_FALSE(RestoreDC(dc, 0));
    EXPECT_FALSE(DeleteObject(red)); // freed when the last state holding it went
    EXPECT_EQ(SaveDC(0), 0);
}

TEST(DeviceContexts, RestoreDcBringsBackTheSelectedBitmap)
{
    HDC dc = CreateCompatibleDC(0);
    HBITMAP first = CreateBitmap(4, 4, 1, 24, nullptr);
    HBITMAP second = CreateBitmap(8, 8, 1, 24, nullptr);
    HGDIOBJ stock = SelectObject(dc, first);
    SaveDC(dc);
    EXPECT_EQ(SelectObject(dc, second), first);
    RECT box;
    GetClipBox(dc, &box);
    EXPECT_EQ(box.right, 8);
    EXPECT_TRUE(RestoreDC(dc, -1));
    GetClipBox(dc, &box);
    EXPECT_EQ(box.right, 4);
    EXPECT_TRUE(DeleteObject(second)); // no longer selected anywhere
    EXPECT_EQ(SelectObject(dc, stock), first);
    EXPECT_TRUE(DeleteObject(first));
    DeleteDC(dc);
}

// An object deleted while DC states hold it is dead to its caller at once, is
// drawn with while a state still holds it, and is freed when the last state
// lets it go: by a selection, by RestoreDC or by DeleteDC.
TEST(DeviceContexts, ObjectsDeletedWhileHeldAreFreedWhenTheirStatesGo)
{
    Canvas c(10, 10);
    HDC dc = c.dc();
    HGDIOBJ black = GetStockObject(BLACK_PEN);
    HGDIOBJ white = GetStockObject(WHITE_BRUSH);
    const UINT live = WinplatTestGdiObjectCount();

    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    SelectObject(dc, red);
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_EQ(SelectObject(dc, red), 0) << "a deleted handle is not selected again";
    EXPECT_FALSE(DeleteObject(red));
    MoveTo(dc, 0, 1);
    LineTo(dc, 5, 1);
    EXPECT_EQ(c.At(2, 1), RGB(255, 0, 0)) << "the DC draws on with its pen";
    EXPECT_EQ(WinplatTestGdiObjectCount(), live + 1);
    SelectObject(dc, black);
    EXPECT_EQ(WinplatTestGdiObjectCount(), live) << "freed by the next selection";

    // Held only by a saved state: restored, it draws again; restoring below it frees it.
    HPEN green = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
    int outer = SaveDC(dc);
    SelectObject(dc, green);
    SaveDC(dc);
    SelectObject(dc, black);
    EXPECT_TRUE(DeleteObject(green));
    EXPECT_TRUE(RestoreDC(dc, -1));
    MoveTo(dc, 0, 3);
    LineTo(dc, 5, 3);
    EXPECT_EQ(c.At(2, 3), RGB(0, 255, 0));
    EXPECT_EQ(WinplatTestGdiObjectCount(), live + 1);
    EXPECT_TRUE(RestoreDC(dc, outer));
    EXPECT_EQ(WinplatTestGdiObjectCount(), live);

    // Held by two saved states and dropped by one RestoreDC below both.
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    outer = SaveDC(dc);
    SelectObject(dc, blue);
    SaveDC(dc);
    SaveDC(dc);
    SelectObject(dc, white);
    EXPECT_TRUE(DeleteObject(blue));
    EXPECT_EQ(WinplatTestGdiObjectCount(), live + 1);
    EXPECT_TRUE(RestoreDC(dc, outer));
    EXPECT_EQ(WinplatTestGdiObjectCount(), live);

    // A memory DC deleted with its deleted bitmap and pen selected, and a
    // deleted brush in a saved state, frees all three.
    HDC memory = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 24, nullptr);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
    SelectObject(memory, bitmap);
    SelectObject(memory, brush);
    SaveDC(memory);
    SelectObject(memory, white);
    SelectObject(memory, pen);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(PatBlt(memory, 0, 0, 4, 4, BLACKNESS)) << "the DC still draws into its bitmap";
    EXPECT_EQ(GetPixel(memory, 1, 1), RGB(0, 0, 0));
    EXPECT_EQ(WinplatTestGdiObjectCount(), live + 4);
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_EQ(WinplatTestGdiObjectCount(), live);
}

TEST(DeviceContexts, CapabilitiesOfTrueColourAndPaletteScreens)
{
    struct Case {
        int bits;
        int numColors, rasterPalette, sizePalette;
    };
    for (const Case& k : {Case{24, -1, 0, 0}, Case{8, 20, RC_PALETTE, 256}}) {
        SCOPED_TRACE(k.bits);
        TestScreen screen(800, 600, k.bits);
        HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
        ASSERT_NE(dc, 0);
        EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), k.bits);
        EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 800);
        EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 600);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
        EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), k.numColors);
        EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, k.rasterPalette);
        EXPECT_EQ(GetDeviceCaps(dc, SIZEPALETTE), k.sizePalette);
        EXPECT_EQ(GetDeviceCaps(dc, DRIVERVERSION), 0x030A);
        // Memory and information DCs answer for the screen.
        HDC memory = CreateCompatibleDC(dc);
        HDC info = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
        EXPECT_EQ(GetDeviceCaps(memory, BITSPIXEL), k.bits);
        EXPECT_EQ(GetDeviceCaps(info, HORZRES), 800);
        EXPECT_FALSE(Rectangle(info, 0, 0, 4, 4)); // an information DC draws nothing
        HBITMAP compatible = CreateCompatibleBitmap(dc, 4, 4);
        BITMAP bm;
        GetObject(compatible, sizeof bm, &bm);
        EXPECT_EQ(bm.bmBitsPixel, k.bits);
        DeleteObject(compatible);
        DeleteDC(memory);
        DeleteDC(info);
        DeleteDC(dc);
    }
    EXPECT_EQ(GetDeviceCaps(0, BITSPIXEL), 0);
    EXPECT_EQ(CreateDC("DISPLAY", nullptr, nullptr, nullptr), 0); // no screen set
    EXPECT_EQ(CreateDC("PRINTER", nullptr, nullptr, nullptr), 0);
}

TEST(DeviceContexts, DisplayDcDrawsInItsWindowOnly)
{
    TestScreen screen(64, 48, 24);
    HRGN visible = CreateRectRgn(10, 10, 40, 30); // screen coordinates
    HDC dc = GdiOpenDisplayDC(POINT{10, 10}, visible);
    ASSERT_NE(dc, 0);
    DeleteObject(visible); // the DC keeps its copy
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT all{-20, -20, 100, 100};
    FillRect(dc, &all, red);
    HDC whole = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_EQ(GetPixel(whole, 10, 10), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(whole, 39, 29), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(whole, 40, 29), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(whole, 9, 10), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0)); // client coordinates
    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 30);
    EXPECT_EQ(box.bottom, 20);
    // The clip region is intersected with the visible region.
    IntersectClipRect(dc, 25, 0, 100, 100);
    GetClipBox(dc, &box);
    EXPECT_EQ(box.left, 25);
    // A moved window keeps its DC state.
    SetROP2(dc, R2_NOT);
    HRGN moved = CreateRectRgn(0, 0, 64, 48);
    EXPECT_TRUE(GdiMoveDisplayDC(dc, POINT{0, 0}, moved));
    EXPECT_EQ(GetROP2(dc), R2_NOT);
    GetClipBox(dc, &box);
    EXPECT_EQ(box.left, 25);
    EXPECT_EQ(box.right, 64);
    DeleteObject(moved);
    EXPECT_FALSE(DeleteDC(dc)); // USER closes its own DCs
    EXPECT_TRUE(GdiCloseDisplayDC(dc));
    EXPECT_FALSE(GdiCloseDisplayDC(whole));
    DeleteDC(whole);
    DeleteObject(red);
    EXPECT_EQ(GdiOpenDisplayDC(POINT{0, 0}, 0x7777), 0);
}

TEST(DeviceContexts, BrushOriginIsScreenRelativeOnTheDisplay)
{
    TestScreen screen(32, 32, 24);
    HDC a = GdiOpenDisplayDC(POINT{3, 0}, 0);
    const WORD bits[8] = {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, bits);
    HBRUSH brush = CreatePatternBrush(pattern);
    RECT r{0, 0, 16, 8};
    FillRect(a, &r, brush);
    HDC whole = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    // Aligned to the screen, not to the window origin.
    EXPECT_EQ(GetPixel(whole, 8, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(whole, 3, 0), RGB(255, 255, 255));
    GdiCloseDisplayDC(a);
    DeleteDC(whole);
    DeleteObject(brush);
    DeleteObject(pattern);
}

TEST(DeviceContexts, DibDeviceDrawsInPlaceAtEveryDepth)
{
    const std::vector<RGBQUAD> mono{{0, 0, 0, 0}, {255, 255, 255, 0}};
    std::vector<RGBQUAD> sixteen(16);
    for (int i = 0; i < 16; ++i)
        sixteen[i] = RGBQUAD{BYTE(i * 17), BYTE(i * 17), BYTE(i * 17), 0};
    sixteen[9] = RGBQUAD{0, 0, 255, 0}; // red
    std::vector<RGBQUAD> eight(256);
    for (int i = 0; i < 256; ++i)
        eight[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    eight[77] = RGBQUAD{0, 0, 255, 0};
    struct Case {
        int bits;
        std::vector<RGBQUAD> table;
    };
    for (const Case& k : {Case{1, mono}, Case{4, sixteen}, Case{8, eight}, Case{24, {}}}) {
        SCOPED_TRACE(k.bits);
        PackedDib dib(13, 6, k.bits, k.table);
        HDC dc = CreateDC("DIB", nullptr, nullptr, dib.bytes.data());
        ASSERT_NE(dc, 0);
        EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), k.bits);
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 13);
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
        HGDIOBJ old = SelectObject(dc, pen);
        MoveTo(dc, 0, 0); // the top row of the picture is the last in memory
        LineTo(dc, 13, 0);
        size_t stride = ((13 * k.bits + 31) / 32) * 4;
        const uint8_t* lastRow = dib.bytes.data() + dib.bytes.size() - stride;
        const uint8_t* firstRow = lastRow - stride * 5;
        EXPECT_NE(lastRow[0], 0);
        EXPECT_EQ(firstRow[0], 0);
        if (k.bits != 1) {
            // The nearest table colour, or the exact colour at 24 bits.
            COLORREF red = SetPixel(dc, 12, 5, RGB(250, 0, 0));
            EXPECT_EQ(red, k.bits == 24 ? RGB(250, 0, 0) : RGB(255, 0, 0));
        }
        // Nothing is written past the bits.
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        RECT huge{-100, -100, 1000, 1000};
        FillRect(dc, &huge, white);
        EXPECT_EQ(GetPixel(dc, 12, 5), RGB(255, 255, 255));
        SelectObject(dc, old);
        DeleteObject(pen);
        DeleteObject(white);
        DeleteDC(dc);
    }
}

TEST(DeviceContexts, DibDeviceRefusesHeadersThatDoNotDescribeTheBits)
{
    const std::vector<RGBQUAD> mono{{0, 0, 0, 0}, {255, 255, 255, 0}};
    auto attempt = [&](auto change) {
        PackedDib dib(8, 8, 8, std::vector<RGBQUAD>(256));
        change(*dib.header());
        return CreateDC("DIB", nullptr, nullptr, dib.bytes.data());
    };
    EXPECT_EQ(attempt([](BITMAPINFOHEADER& h) { h.biSize = 12; }), 0);
    EXPECT_EQ(attempt([](BITMAPINFOHEADER& h) { h.biWidth = 0; }), 0);
    EXPECT_EQ(attempt([](BITMAPINFOHEADER& h) { h.biHeight = -8; }), 0);
    EXPECT_EQ(attempt([](BITMAPINFOHEADER& h) { h.biWidth = 70000; }), 0);
    EXPECT_EQ(attempt([](BITMAPINFOHEADER& h) { h.biBitCount = 16; }), 0);
    EXPECT_EQ(attempt([](BITMAPINFOHEADER& h) { h.biPlanes = 2; }), 0);
    EXPECT_EQ(attempt([](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE8; }), 0);
    EXPECT_EQ(attempt([](BITMAPINFOHEADER& h) { h.biClrUsed = 300; }), 0);
    EXPECT_EQ(attempt([](BITMAPINFOHEADER& h) { h.biSizeImage = 63; }), 0); // 64 bytes of rows
    HDC fine = attempt([](BITMAPINFOHEADER& h) { h.biSizeImage = 64; });
    EXPECT_NE(fine, 0);
    DeleteDC(fine);
    EXPECT_EQ(CreateDC("DIB", nullptr, nullptr, nullptr), 0);
}

TEST(Mapping, AnisotropicAndIsotropicScaling)
{
    Canvas c(100, 100);
    HDC dc = c.dc();
    EXPECT_EQ(SetMapMode(dc, MM_ANISOTROPIC), MM_TEXT);
    EXPECT_EQ(SetWindowExt(dc, 1000, 1000), static_cast<DWORD>(MAKELONG(1, 1)));
    SetViewportExt(dc, 100, -50);
    EXPECT_EQ(SetViewportOrg(dc, 0, 50), 0u);
    SetWindowOrg(dc, 100, 0);
    POINT p[2] = {{100, 0}, {600, 500}};
    ASSERT_TRUE(LPtoDP(dc, p, 2));
    EXPECT_EQ(p[0].x, 0);
    EXPECT_EQ(p[0].y, 50);
    EXPECT_EQ(p[1].x, 50);
    EXPECT_EQ(p[1].y, 25);
    ASSERT_TRUE(DPtoLP(dc, p, 2));
    EXPECT_EQ(p[1].x, 600);
    EXPECT_EQ(p[1].y, 500);
    // A rectangle in logical units, y up: drawn at the mapped device pixels.
    Rectangle(dc, 100, 0, 300, 200);
    EXPECT_EQ(GetPixel(dc, 100, 20), RGB(0, 0, 0)); // logical reads map too: device (0, 49)
    SetMapMode(dc, MM_TEXT); // keeps the origins
    SetViewportOrg(dc, 0, 0);
    SetWindowOrg(dc, 0, 0);
    EXPECT_EQ(GetPixel(dc, 0, 49), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 19, 40), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 0, 50), RGB(255, 255, 255));

    EXPECT_EQ(SetMapMode(dc, MM_ISOTROPIC), MM_TEXT);
    SetWindowExt(dc, 100, 100);
    SetViewportExt(dc, 200, 50);
    EXPECT_EQ(GetViewportExt(dc), static_cast<DWORD>(MAKELONG(50, 50))); // one scale on both axes
    EXPECT_EQ(ScaleViewportExt(dc, 2, 1, 2, 1), static_cast<DWORD>(MAKELONG(50, 50)));
    EXPECT_EQ(GetViewportExt(dc), static_cast<DWORD>(MAKELONG(100, 100)));
    EXPECT_EQ(ScaleWindowExt(dc, 1, 0, 1, 1), 0u);
    EXPECT_EQ(OffsetWindowOrg(dc, 5, 6), 0u);
    EXPECT_EQ(OffsetWindowOrg(dc, 1, 1), static_cast<DWORD>(MAKELONG(5, 6)));
    // MM_TEXT ignores extents.
    SetMapMode(dc, MM_TEXT);
    SetWindowExt(dc, 7, 7);
    EXPECT_EQ(GetWindowExt(dc), static_cast<DWORD>(MAKELONG(1, 1)));
    EXPECT_EQ(MoveTo(dc, 3, 4), 0u);
    EXPECT_EQ(MoveTo(dc, 0, 0), static_cast<DWORD>(MAKELONG(3, 4)));
    EXPECT_EQ(SetMapMode(dc, 42), 0);
}

TEST(Mapping, WindowOriginMakesALogicalPointTheFirstPixel)
{
    Canvas c(4, 4);
    SetWindowOrg(c.dc(), 500, 300);
    SetPixel(c.dc(), 500, 300, RGB(255, 0, 0));
    SetWindowOrg(c.dc(), 0, 0);
    EXPECT_EQ(c.At(0, 0), RGB(255, 0, 0));
}

TEST(BadInput, NullDcsAndEmptyRectanglesFailQuietly)
{
    RECT r{0, 0, 5, 5};
    HBRUSH brush = CreateSolidBrush(0);
    EXPECT_FALSE(Rectangle(0, 0, 0, 5, 5));
    EXPECT_FALSE(Ellipse(0, 0, 0, 5, 5));
    EXPECT_FALSE(LineTo(0, 5, 5));
    EXPECT_FALSE(FillRect(0, &r, brush));
    EXPECT_EQ(SetPixel(0, 1, 1, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(0, 1, 1), CLR_INVALID);
    EXPECT_EQ(SelectObject(0, brush), 0);
    EXPECT_EQ(SetBkColor(0, 0), CLR_INVALID);
    EXPECT_EQ(IntersectClipRect(0, 0, 0, 1, 1), ERROR);
    EXPECT_FALSE(Polygon(0, nullptr, 3));
    InvertRect(0, &r);

    Canvas c(10, 10);
    RECT inverted{8, 8, 2, 2}, empty{3, 3, 3, 9};
    EXPECT_TRUE(FillRect(c.dc(), &inverted, brush));
    EXPECT_TRUE(FillRect(c.dc(), &empty, brush));
    InvertRect(c.dc(), &inverted);
    EXPECT_TRUE(c.NotWhite().empty()); // FillRect does not reorder a backwards rectangle
    EXPECT_TRUE(Rectangle(c.dc(), 5, 5, 5, 9));
    EXPECT_TRUE(c.NotWhite().empty());
    // Rectangle takes its corners in either order.
    EXPECT_TRUE(Rectangle(c.dc(), 6, 6, 2, 2));
    PixelSet frame = RectPixels(2, 2, 6, 6);
    for (const auto& p : RectPixels(3, 3, 5, 5))
        frame.erase(p);
    EXPECT_EQ(c.NotWhite(), frame);
    EXPECT_FALSE(Polygon(c.dc(), nullptr, 3));
    const POINT one[] = {{1, 1}};
    EXPECT_FALSE(Polygon(c.dc(), one, 1));
    const int16_t counts[] = {3, -1};
    const POINT three[] = {{1, 1}, {5, 1}, {1, 5}};
    EXPECT_FALSE(PolyPolygon(c.dc(), three, counts, 2));
    // Far outside the surface: nothing written, no crash.
    EXPECT_TRUE(Ellipse(c.dc(), -30000, -30000, 30000, 30000));
    MoveTo(c.dc(), -32000, -32000);
    EXPECT_TRUE(LineTo(c.dc(), 32000, 32000));
    DeleteObject(brush);
}

TEST(BadInput, FiguresBlownUpByTheMappingCostOnlyTheClip)
{
    // One logical unit is 30000 pixels: every figure spans millions of pixels.
    Canvas c(16, 16);
    SetMapMode(c.dc(), MM_ANISOTROPIC);
    SetWindowExt(c.dc(), 1, 1);
    SetViewportExt(c.dc(), 30000, 30000);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ oldBrush = SelectObject(c.dc(), red);
    HPEN wide = CreatePen(PS_SOLID, 1, RGB(0, 0, 255)); // 30000 pixels wide
    HPEN dotted = CreatePen(PS_DOT, 0, RGB(0, 0, 255));
    for (HPEN pen : {wide, dotted, static_cast<HPEN>(GetStockObject(NULL_PEN))}) {
        HGDIOBJ oldPen = SelectObject(c.dc(), pen);
        EXPECT_TRUE(Ellipse(c.dc(), -1000, -1000, 1000, 1000));
        EXPECT_TRUE(RoundRect(c.dc(), -1000, -1000, 1000, 1000, 300, 300));
        EXPECT_TRUE(Pie(c.dc(), -1000, -1000, 1000, 1000, 1000, 0, 0, -1000));
        EXPECT_TRUE(Chord(c.dc(), -1000, -1000, 1000, 1000, 1000, 0, 0, -1000));
        const POINT tri[] = {{-1000, -1000}, {1000, 0}, {0, 1000}};
        EXPECT_TRUE(Polygon(c.dc(), tri, 3));
        EXPECT_TRUE(Polyline(c.dc(), tri, 3));
        SelectObject(c.dc(), oldPen);
    }
    SelectObject(c.dc(), oldBrush);
    SetMapMode(c.dc(), MM_TEXT);
    EXPECT_FALSE(c.NotWhite().empty());
    DeleteObject(red);
    DeleteObject(wide);
    DeleteObject(dotted);
}

} // namespace
