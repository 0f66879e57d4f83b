// GDI fills and transfers at 1920 x 1080 in 24 bits, each beside pixman doing the
// same work on x8r8g8b8 images (its fastest format; argument 32) and, where it
// has the operation for them, on 24-bit r8g8b8 images (argument 24). Our side
// runs the transfer engine that PatBlt, BitBlt and StretchDIBits use.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/gdi/blit.h"
#include "win/gdi.h"

namespace {

const int kWidth = 1920;
const int kHeight = 1080;

struct Picture {
    std::vector<uint8_t> storage;
    Surface surface;
    Picture(int width, int height, uint16_t bits, bool bottomUp = false)
    {
        surface.width = width;
        surface.height = height;
        surface.bitsPerPixel = bits;
        surface.stride = (width * bits + 31) / 32 * 4;
        surface.bottomUp = bottomUp;
        storage.resize(static_cast<size_t>(surface.stride) * height);
        std::mt19937 random(1);
        for (auto& b : storage)
            b = static_cast<uint8_t>(random());
        surface.bits = storage.data();
    }
    PixelFormat Format() const { return PixelFormat{surface.bitsPerPixel, nullptr, 0}; }
};

struct PixmanPicture {
    std::vector<uint32_t> storage;
    pixman_image_t* image = nullptr;
    PixmanPicture(int width, int height, pixman_format_code_t format = PIXMAN_x8r8g8b8)
    {
        storage.resize(static_cast<size_t>(width) * height);
        std::mt19937 random(2);
        for (auto& p : storage)
            p = random();
        image = pixman_image_create_bits(format, width, height, storage.data(), width * 4);
    }
    ~PixmanPicture() { pixman_image_unref(image); }
};

void Count(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

TransferRequest Request(Picture& dst)
{
    TransferRequest r;
    r.dst = &dst.surface;
    r.dstFormat = dst.Format();
    r.dstWidth = kWidth;
    r.dstHeight = kHeight;
    return r;
}

// Solid rectangle fill (PatBlt PATCOPY with a solid brush).
void SolidFill_Gdi(benchmark::State& state)
{
    Picture dst(kWidth, kHeight, 24);
    BlitPattern brush;
    brush.solidPixel = 0x336699;
    TransferRequest r = Request(dst);
    r.pattern = &brush;
    r.rop = 0xF0;
    for (auto _ : state) {
        Transfer(r, nullptr, 0);
        benchmark::ClobberMemory();
    }
    Count(state);
}

pixman_format_code_t PixmanFormat(const benchmark::State& state)
{
    return state.range(0) == 24 ? PIXMAN_r8g8b8 : PIXMAN_x8r8g8b8;
}

void SolidFill_Pixman(benchmark::State& state)
{
    PixmanPicture dst(kWidth, kHeight, PixmanFormat(state));
    pixman_color_t colour{0x3333, 0x6666, 0x9999, 0xFFFF};
    pixman_rectangle16_t rect{0, 0, kWidth, kHeight};
    for (auto _ : state) {
        pixman_image_fill_rectangles(PIXMAN_OP_SRC, dst.image, &colour, 1, &rect);
        benchmark::ClobberMemory();
    }
    Count(state);
}

// Pattern fill: an 8 x 8 colour pattern repeated over the rectangle.
void PatternFill_Gdi(benchmark::State& state)
{
    Picture dst(kWidth, kHeight, 24);
    Picture tile(8, 8, 24);
    BlitPattern brush;
    brush.solid = false;
    brush.bits = &tile.surface;
    brush.format = tile.Format();
    TransferRequest r = Request(dst);
    r.pattern = &brush;
    r.rop = 0xF0;
    for (auto _ : state) {
        Transfer(r, nullptr, 0);
        benchmark::ClobberMemory();
    }
    Count(state);
}

void PatternFill_Pixman(benchmark::State& state)
{
    PixmanPicture dst(kWidth, kHeight, PixmanFormat(state));
    PixmanPicture tile(8, 8, PixmanFormat(state));
    pixman_image_set_repeat(tile.image, PIXMAN_REPEAT_NORMAL);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, tile.image, nullptr, dst.image, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    Count(state);
}

// SRCCOPY between two surfaces of one format.
void SrcCopy_Gdi(benchmark::State& state)
{
    Picture dst(kWidth, kHeight, 24);
    Picture src(kWidth, kHeight, 24);
    TransferRequest r = Request(dst);
    r.src = &src.surface;
    r.srcFormat = src.Format();
    r.srcWidth = kWidth;
    r.srcHeight = kHeight;
    for (auto _ : state) {
        Transfer(r, nullptr, 0);
        benchmark::ClobberMemory();
    }
    Count(state);
}

void SrcCopy_Pixman(benchmark::State& state)
{
    PixmanPicture dst(kWidth, kHeight, PixmanFormat(state));
    PixmanPicture src(kWidth, kHeight, PixmanFormat(state));
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, src.image, nullptr, dst.image, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    Count(state);
}

// A read-modify-write of source and destination: SRCINVERT for us, pixman's
// saturating ADD (it has no bitwise operations).
void SrcInvert_Gdi(benchmark::State& state)
{
    Picture dst(kWidth, kHeight, 24);
    Picture src(kWidth, kHeight, 24);
    TransferRequest r = Request(dst);
    r.src = &src.surface;
    r.srcFormat = src.Format();
    r.srcWidth = kWidth;
    r.srcHeight = kHeight;
    r.rop = 0x66;
    for (auto _ : state) {
        Transfer(r, nullptr, 0);
        benchmark::ClobberMemory();
    }
    Count(state);
}

void Add_Pixman(benchmark::State& state)
{
    PixmanPicture dst(kWidth, kHeight);
    PixmanPicture src(kWidth, kHeight);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_ADD, src.image, nullptr, dst.image, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    Count(state);
}

// Three operands: pattern, source and destination (0xB8, the destination where
// the source is set, else the pattern), against pixman's OVER of a repeated
// pattern through a source mask.
void Rop3Psd_Gdi(benchmark::State& state)
{
    Picture dst(kWidth, kHeight, 24);
    Picture src(kWidth, kHeight, 24);
    Picture tile(8, 8, 24);
    BlitPattern brush;
    brush.solid = false;
    brush.bits = &tile.surface;
    brush.format = tile.Format();
    TransferRequest r = Request(dst);
    r.src = &src.surface;
    r.srcFormat = src.Format();
    r.srcWidth = kWidth;
    r.srcHeight = kHeight;
    r.pattern = &brush;
    r.rop = 0xB8;
    for (auto _ : state) {
        Transfer(r, nullptr, 0);
        benchmark::ClobberMemory();
    }
    Count(state);
}

// A raster operation without a loop of its own (0x1D: PSDPxox... any of the 256
// goes through the same evaluator); pixman has no counterpart.
void Rop3Generic_Gdi(benchmark::State& state)
{
    Picture dst(kWidth, kHeight, 24);
    Picture src(kWidth, kHeight, 24);
    Picture tile(8, 8, 24);
    BlitPattern brush;
    brush.solid = false;
    brush.bits = &tile.surface;
    brush.format = tile.Format();
    TransferRequest r = Request(dst);
    r.src = &src.surface;
    r.srcFormat = src.Format();
    r.srcWidth = kWidth;
    r.srcHeight = kHeight;
    r.pattern = &brush;
    r.rop = static_cast<uint8_t>(state.range(0));
    for (auto _ : state) {
        Transfer(r, nullptr, 0);
        benchmark::ClobberMemory();
    }
    Count(state);
}

void MaskedOver_Pixman(benchmark::State& state)
{
    PixmanPicture dst(kWidth, kHeight);
    PixmanPicture mask(kWidth, kHeight, PIXMAN_a8r8g8b8);
    PixmanPicture tile(8, 8, PIXMAN_a8r8g8b8);
    pixman_image_set_repeat(tile.image, PIXMAN_REPEAT_NORMAL);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, tile.image, mask.image, dst.image, 0, 0, 0, 0, 0, 0, kWidth,
                                 kHeight);
        benchmark::ClobberMemory();
    }
    Count(state);
}

// StretchDIBits of a 24-bit bottom-up DIB, at its own size and grown twice over.
void StretchDib_Gdi(benchmark::State& state)
{
    int scale = static_cast<int>(state.range(0));
    Picture dst(kWidth, kHeight, 24);
    Picture dib(kWidth / scale, kHeight / scale, 24, true);
    TransferRequest r = Request(dst);
    r.src = &dib.surface;
    r.srcFormat = dib.Format();
    r.srcWidth = kWidth / scale;
    r.srcHeight = kHeight / scale;
    r.stretchMode = kStretchDeleteScans;
    for (auto _ : state) {
        Transfer(r, nullptr, 0);
        benchmark::ClobberMemory();
    }
    Count(state);
}

void StretchDib_Pixman(benchmark::State& state)
{
    int scale = static_cast<int>(state.range(0));
    PixmanPicture dst(kWidth, kHeight);
    PixmanPicture dib(kWidth / scale, kHeight / scale, PIXMAN_r8g8b8);
    pixman_transform_t transform;
    pixman_transform_init_scale(&transform, pixman_int_to_fixed(1) / scale, pixman_int_to_fixed(1) / scale);
    pixman_image_set_transform(dib.image, &transform);
    pixman_image_set_filter(dib.image, PIXMAN_FILTER_NEAREST, nullptr, 0);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, dib.image, nullptr, dst.image, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    Count(state);
}

// The same through device contexts: a memory DC over a 24-bit bitmap.
struct BenchDC {
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateBitmap(kWidth, kHeight, 1, 24, nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    ~BenchDC()
    {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

void SolidFill_PatBlt(benchmark::State& state)
{
    BenchDC target;
    HBRUSH brush = CreateSolidBrush(RGB(0x99, 0x66, 0x33));
    HGDIOBJ old = SelectObject(target.dc, brush);
    for (auto _ : state) {
        PatBlt(target.dc, 0, 0, kWidth, kHeight, PATCOPY);
        benchmark::ClobberMemory();
    }
    if (GetPixel(target.dc, kWidth - 1, kHeight - 1) != RGB(0x99, 0x66, 0x33))
        state.SkipWithError("the rectangle was not filled");
    SelectObject(target.dc, old);
    DeleteObject(brush);
    Count(state);
}

// A convex 64-sided polygon of radius 500 (about 785,000 pixels), filled with a
// solid brush and no outline; pixman fills the same triangles through an a1
// (aliased) mask.
const int kSides = 64;

std::vector<POINT> PolygonPoints()
{
    std::vector<POINT> points;
    for (int i = 0; i < kSides; ++i) {
        double a = 2 * M_PI * i / kSides;
        points.push_back(POINT{static_cast<int16_t>(960 + 500 * std::cos(a)), static_cast<int16_t>(540 + 500 * std::sin(a))});
    }
    return points;
}

void PolygonFill_Gdi(benchmark::State& state)
{
    BenchDC target;
    HBRUSH brush = CreateSolidBrush(RGB(0x99, 0x66, 0x33));
    HGDIOBJ oldBrush = SelectObject(target.dc, brush);
    HGDIOBJ oldPen = SelectObject(target.dc, GetStockObject(NULL_PEN));
    std::vector<POINT> points = PolygonPoints();
    for (auto _ : state) {
        Polygon(target.dc, points.data(), kSides);
        benchmark::ClobberMemory();
    }
    if (GetPixel(target.dc, 960, 540) != RGB(0x99, 0x66, 0x33))
        state.SkipWithError("the polygon was not filled");
    SelectObject(target.dc, oldPen);
    SelectObject(target.dc, oldBrush);
    DeleteObject(brush);
    state.SetItemsProcessed(state.iterations() * 785000);
}

void PolygonFill_Pixman(benchmark::State& state)
{
    PixmanPicture dst(kWidth, kHeight);
    pixman_color_t colour{0x9999, 0x6666, 0x3333, 0xFFFF};
    pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
    std::vector<POINT> points = PolygonPoints();
    std::vector<pixman_triangle_t> triangles;
    for (int i = 1; i + 1 < kSides; ++i) {
        auto p = [](const POINT& q) { return pixman_point_fixed_t{pixman_int_to_fixed(q.x), pixman_int_to_fixed(q.y)}; };
        triangles.push_back(pixman_triangle_t{p(points[0]), p(points[i]), p(points[i + 1])});
    }
    for (auto _ : state) {
        pixman_composite_triangles(PIXMAN_OP_SRC, solid, dst.image, PIXMAN_a1, 0, 0, 0, 0,
                                   static_cast<int>(triangles.size()), triangles.data());
        benchmark::ClobberMemory();
    }
    pixman_image_unref(solid);
    state.SetItemsProcessed(state.iterations() * 785000);
}

// StretchDIBits of an 8-bit DIB with its colour table onto the 24-bit screen (the
// program's screen update), against pixman's indexed c8 format.
void StretchDib8_Gdi(benchmark::State& state)
{
    int scale = static_cast<int>(state.range(0));
    Picture dst(kWidth, kHeight, 24);
    Picture dib(kWidth / scale, kHeight / scale, 8, true);
    uint8_t table[256 * 4];
    for (int i = 0; i < 256 * 4; ++i)
        table[i] = static_cast<uint8_t>(i * 7);
    TransferRequest r = Request(dst);
    r.src = &dib.surface;
    r.srcFormat = PixelFormat{8, table, 256};
    r.srcWidth = kWidth / scale;
    r.srcHeight = kHeight / scale;
    r.stretchMode = kStretchDeleteScans;
    for (auto _ : state) {
        Transfer(r, nullptr, 0);
        benchmark::ClobberMemory();
    }
    Count(state);
}

void StretchDib8_Pixman(benchmark::State& state)
{
    int scale = static_cast<int>(state.range(0));
    PixmanPicture dst(kWidth, kHeight);
    PixmanPicture dib(kWidth / scale, kHeight / scale, PIXMAN_c8);
    static pixman_indexed_t indexed;
    indexed.color = false;
    for (int i = 0; i < 256; ++i)
        indexed.rgba[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x010307);
    pixman_image_set_indexed(dib.image, &indexed);
    pixman_transform_t transform;
    pixman_transform_init_scale(&transform, pixman_int_to_fixed(1) / scale, pixman_int_to_fixed(1) / scale);
    pixman_image_set_transform(dib.image, &transform);
    pixman_image_set_filter(dib.image, PIXMAN_FILTER_NEAREST, nullptr, 0);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, dib.image, nullptr, dst.image, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    Count(state);
}

BENCHMARK(SolidFill_Gdi)->Unit(benchmark::kMillisecond);
BENCHMARK(SolidFill_Pixman)->Arg(32)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(SolidFill_PatBlt)->Unit(benchmark::kMillisecond);
BENCHMARK(PatternFill_Gdi)->Unit(benchmark::kMillisecond);
BENCHMARK(PatternFill_Pixman)->Arg(32)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(SrcCopy_Gdi)->Unit(benchmark::kMillisecond);
BENCHMARK(SrcCopy_Pixman)->Arg(32)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(SrcInvert_Gdi)->Unit(benchmark::kMillisecond);
BENCHMARK(Add_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(Rop3Psd_Gdi)->Unit(benchmark::kMillisecond);
BENCHMARK(Rop3Generic_Gdi)->Arg(0x1D)->Arg(0x6A)->Unit(benchmark::kMillisecond);
BENCHMARK(MaskedOver_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(PolygonFill_Gdi)->Unit(benchmark::kMillisecond);
BENCHMARK(PolygonFill_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(StretchDib_Gdi)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(StretchDib_Pixman)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(StretchDib8_Gdi)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(StretchDib8_Pixman)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
