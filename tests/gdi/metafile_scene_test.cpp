// A picture recorded into a metafile and played back gives the pixels of the
// same picture drawn directly: one scene for each group of records.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/gdi/gdi_canvas.h"
#include "win/gdi.h"
#include "win/global_memory.h"

namespace {

constexpr int kSize = 64;

// Draws with an object selected for the call, then puts the old one back and
// deletes it, as a careful program does (the metafile then records the deletion).
void With(HDC dc, HGDIOBJ object, const std::function<void()>& draw)
{
    HGDIOBJ old = SelectObject(dc, object);
    draw();
    SelectObject(dc, old);
    DeleteObject(object);
}

// A 24-bit DIB of w x h with a gradient, bottom row first.
std::vector<uint8_t> GradientDib(int w, int h)
{
    int stride = (w * 3 + 3) & ~3;
    std::vector<uint8_t> dib(40 + static_cast<size_t>(stride) * h, 0);
    BITMAPINFOHEADER header{40, w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(dib.data(), &header, sizeof header);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = dib.data() + 40 + y * stride + 3 * x;
            p[0] = static_cast<uint8_t>(x * 20);
            p[1] = static_cast<uint8_t>(y * 30);
            p[2] = static_cast<uint8_t>(200 - x * 10);
        }
    return dib;
}

struct Scene {
    const char* name;
    std::function<void(HDC)> draw;
};

void Lines(HDC dc)
{
    With(dc, CreatePen(PS_SOLID, 3, RGB(200, 0, 0)), [&] {
        MoveTo(dc, 2, 2);
        LineTo(dc, 60, 30);
        MoveToEx(dc, 5, 60, nullptr);
        LineTo(dc, 40, 10);
    });
    SetROP2(dc, R2_NOTXORPEN);
    With(dc, CreatePen(PS_DOT, 0, RGB(0, 0, 255)), [&] {
        POINT points[] = {{3, 40}, {20, 50}, {35, 20}, {62, 62}};
        Polyline(dc, points, 4);
    });
}

void Figures(HDC dc)
{
    SetBkMode(dc, TRANSPARENT);
    SetBkColor(dc, RGB(0, 255, 0));
    With(dc, CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 160)), [&] {
        Rectangle(dc, 2, 2, 30, 20);
        SetBkMode(dc, OPAQUE);
        Ellipse(dc, 32, 2, 62, 30);
        With(dc, CreatePen(PS_INSIDEFRAME, 4, RGB(90, 90, 0)), [&] { RoundRect(dc, 4, 34, 60, 62, 16, 12); });
    });
}

void Arcs(HDC dc)
{
    With(dc, CreateSolidBrush(RGB(250, 200, 0)), [&] {
        Arc(dc, 2, 2, 40, 30, 40, 2, 2, 30);
        Pie(dc, 20, 10, 62, 50, 62, 30, 20, 10);
        Chord(dc, 2, 30, 40, 62, 2, 62, 40, 30);
    });
}

void Polygons(HDC dc)
{
    SetPolyFillMode(dc, WINDING);
    With(dc, CreateSolidBrush(RGB(0, 128, 128)), [&] {
        POINT star[] = {{32, 2}, {44, 60}, {2, 22}, {62, 22}, {20, 60}};
        Polygon(dc, star, 5);
        SetPolyFillMode(dc, ALTERNATE);
        POINT shapes[] = {{2, 2}, {20, 2}, {20, 20}, {2, 20}, {40, 40}, {62, 40}, {50, 62}};
        int16_t counts[] = {4, 3};
        PolyPolygon(dc, shapes, counts, 2);
    });
}

void Mapping(HDC dc)
{
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExt(dc, 200, 100);
    SetViewportExt(dc, 64, 64);
    SetWindowOrg(dc, -10, 0);
    SetViewportOrg(dc, 2, 3);
    Rectangle(dc, 0, 0, 100, 50);
    OffsetWindowOrg(dc, 20, -10);
    OffsetViewportOrg(dc, 1, 1);
    ScaleWindowExt(dc, 1, 2, 1, 1);
    ScaleViewportExt(dc, 3, 4, 1, 1);
    Ellipse(dc, 10, 10, 90, 60);
}

void Clipping(HDC dc)
{
    int saved = SaveDC(dc);
    IntersectClipRect(dc, 4, 4, 56, 56);
    ExcludeClipRect(dc, 20, 20, 40, 40);
    OffsetClipRgn(dc, 3, 2);
    With(dc, CreateSolidBrush(RGB(100, 0, 100)), [&] { PatBlt(dc, 0, 0, kSize, kSize, PATCOPY); });
    RestoreDC(dc, saved);
    PatBlt(dc, 10, 50, 40, 8, DSTINVERT);
}

void Regions(HDC dc)
{
    HRGN ellipse = CreateEllipticRgn(4, 4, 40, 36);
    HRGN box = CreateRectRgn(30, 30, 60, 60);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRgn(dc, ellipse, red);
    FrameRgn(dc, box, blue, 3, 2);
    InvertRgn(dc, box);
    With(dc, CreateHatchBrush(HS_CROSS, RGB(0, 90, 0)), [&] {
        HRGN small = CreateRectRgn(8, 40, 28, 60);
        PaintRgn(dc, small);
        DeleteObject(small);
        SelectClipRgn(dc, ellipse);
        Rectangle(dc, 0, 0, kSize, kSize);
        SelectClipRgn(dc, 0);
        Rectangle(dc, 44, 2, 62, 20);
    });
    DeleteObject(ellipse);
    DeleteObject(box);
    DeleteObject(red);
    DeleteObject(blue);
}

void Pixels(HDC dc)
{
    for (int i = 0; i < 20; ++i)
        SetPixel(dc, 3 * i, i, RGB(10 * i, 0, 255 - 10 * i));
    With(dc, CreatePen(PS_SOLID, 1, RGB(0, 0, 0)), [&] { Rectangle(dc, 10, 30, 50, 60); });
    With(dc, CreateSolidBrush(RGB(0, 200, 0)), [&] {
        FloodFill(dc, 20, 40, RGB(0, 0, 0));
        ExtFloodFill(dc, 2, 62, RGB(255, 255, 255), FLOODFILLSURFACE);
    });
}

void Text(HDC dc)
{
    With(dc, CreateFont(-14, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial"), [&] {
        SetTextColor(dc, RGB(128, 0, 0));
        SetBkColor(dc, RGB(255, 255, 0));
        TextOut(dc, 2, 2, "Metafile", 8);
        SetTextAlign(dc, TA_BASELINE | TA_CENTER);
        SetTextCharacterExtra(dc, 2);
        TextOut(dc, 32, 30, "odd", 3);
        SetTextAlign(dc, TA_TOP | TA_LEFT);
        SetTextCharacterExtra(dc, 0);
        SetTextJustification(dc, 6, 1);
        TextOut(dc, 2, 32, "a b", 3);
        SetTextJustification(dc, 0, 0);
        RECT box{4, 46, 60, 62};
        int16_t widths[] = {9, 12, 7, 10, 8};
        ExtTextOut(dc, 6, 47, ETO_OPAQUE | ETO_CLIPPED, &box, "Clips", 5, widths);
    });
}

void Transfers(HDC dc)
{
    Canvas source(16, 16);
    std::vector<uint8_t> dib = GradientDib(16, 16);
    const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(dib.data());
    StretchDIBits(source.dc(), 0, 0, 16, 16, 0, 0, 16, 16, dib.data() + 40, info, DIB_RGB_COLORS, SRCCOPY);
    BitBlt(dc, 2, 2, 12, 10, source.dc(), 3, 2, SRCCOPY);
    StretchBlt(dc, 20, 2, 40, 24, source.dc(), 0, 0, 16, 16, SRCCOPY);
    With(dc, CreateSolidBrush(RGB(0, 0, 255)), [&] { BitBlt(dc, 2, 14, 12, 10, source.dc(), 0, 0, MERGECOPY); });
    StretchDIBits(dc, 2, 30, 30, 20, 2, 3, 10, 8, dib.data() + 40, info, DIB_RGB_COLORS, SRCINVERT);
    SetStretchBltMode(dc, COLORONCOLOR);
    SetDIBitsToDevice(dc, 36, 30, 16, 8, 0, 0, 2, 10, dib.data() + 40 + 2 * 48, info, DIB_RGB_COLORS);
}

void PatternBrushes(HDC dc)
{
    static const uint8_t kChecks[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xF0, 0, 0x0F, 0, 0xFF, 0, 0x00, 0};
    HBITMAP mono = CreateBitmap(8, 8, 1, 1, kChecks);
    SetTextColor(dc, RGB(0, 0, 200));
    SetBkColor(dc, RGB(220, 220, 0));
    With(dc, CreatePatternBrush(mono), [&] { PatBlt(dc, 0, 0, 32, 32, PATCOPY); });
    DeleteObject(mono);
    std::vector<uint8_t> dib = GradientDib(8, 8);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(dib.size()));
    std::memcpy(GlobalLock(block), dib.data(), dib.size());
    GlobalUnlock(block);
    With(dc, CreateDIBPatternBrush(block, DIB_RGB_COLORS), [&] { Ellipse(dc, 28, 4, 62, 60); });
    GlobalFree(block);
}

void Palettes(HDC dc)
{
    std::vector<uint8_t> record(4 + 4 * 4);
    LOGPALETTE* logPalette = reinterpret_cast<LOGPALETTE*>(record.data());
    logPalette->palVersion = 0x300;
    logPalette->palNumEntries = 4;
    PALETTEENTRY entries[4] = {{255, 0, 0, 0}, {0, 255, 0, PC_RESERVED}, {0, 0, 255, 0}, {90, 90, 90, 0}};
    std::memcpy(logPalette->palPalEntry, entries, sizeof entries);
    HPALETTE palette = CreatePalette(logPalette);
    HPALETTE old = SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
    PALETTEENTRY changed{10, 20, 200, 0};
    SetPaletteEntries(palette, 2, 1, &changed);
    PALETTEENTRY animated{200, 100, 0, PC_RESERVED};
    AnimatePalette(palette, 1, 1, &animated);
    ResizePalette(palette, 6);
    With(dc, CreateSolidBrush(PALETTEINDEX(2)), [&] { Rectangle(dc, 2, 2, 40, 40); });
    With(dc, CreateSolidBrush(PALETTEINDEX(1)), [&] { Ellipse(dc, 24, 24, 62, 62); });
    SelectPalette(dc, old, FALSE);
    DeleteObject(palette);
}

void Rects(HDC dc)
{
    HBRUSH brush = CreateHatchBrush(HS_BDIAGONAL, RGB(0, 100, 200));
    RECT fill{3, 3, 40, 30}, frame{20, 20, 60, 60}, invert{10, 10, 50, 50};
    FillRect(dc, &fill, brush);
    FrameRect(dc, &frame, brush);
    InvertRect(dc, &invert);
    Rectangle(dc, 2, 40, 20, 62); // drawn with the DC's own brush again
    DeleteObject(brush);
}

const Scene kScenes[] = {
    {"rects", Rects},
    {"lines", Lines},       {"figures", Figures}, {"arcs", Arcs},         {"polygons", Polygons},
    {"mapping", Mapping},   {"clipping", Clipping}, {"regions", Regions}, {"pixels", Pixels},
    {"text", Text},         {"transfers", Transfers}, {"patterns", PatternBrushes}, {"palettes", Palettes},
};

void PrintTo(const Scene& scene, std::ostream* out)
{
    *out << scene.name;
}

class MetafileScene : public ::testing::TestWithParam<Scene> {};

TEST_P(MetafileScene, PlaysBackTheDirectPixels)
{
    const Scene& scene = GetParam();
    Canvas direct(kSize, kSize);
    scene.draw(direct.dc());

    HDC recorder = CreateMetaFile(nullptr);
    ASSERT_NE(recorder, 0);
    EXPECT_EQ(IsGDIObject(recorder), OBJ_METADC);
    scene.draw(recorder);
    HMETAFILE metafile = CloseMetaFile(recorder);
    ASSERT_NE(metafile, 0);
    EXPECT_EQ(IsGDIObject(metafile), OBJ_METAFILE);

    Canvas played(kSize, kSize);
    EXPECT_TRUE(PlayMetaFile(played.dc(), metafile));
    EXPECT_EQ(played.Bits(), direct.Bits()) << scene.name;
    EXPECT_NE(direct.NotWhite().size(), 0u) << scene.name;
    EXPECT_TRUE(DeleteMetaFile(metafile));
}

INSTANTIATE_TEST_SUITE_P(Records, MetafileScene, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<Scene>& info) { return std::string(info.param.name); });

} // namespace
