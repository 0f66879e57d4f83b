// The stretch engine on a 4000 x 3000 24-bit image made 8-bit with error
// diffusion onto a fixed 256-colour palette, at the same size (depth
// conversion) and reduced to 3000 x 2250 (stretch), each beside ImageMagick's
// Magick++ doing the same in this program: remap with Floyd-Steinberg onto the
// same palette, after point sampling for the stretch. Both sides run on one
// thread; the time of each includes building its nearest-colour lookup.
#include <benchmark/benchmark.h>

#include <Magick++.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "paint/pixel_stretch.h"

namespace {

const int kWidth = 4000;
const int kHeight = 3000;
const int kSmallWidth = 3000;
const int kSmallHeight = 2250;

// A 6 x 6 x 6 colour cube and 40 greys, as red, green, blue.
std::vector<uint8_t> PaletteRgb()
{
    std::vector<uint8_t> rgb;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                rgb.insert(rgb.end(), {static_cast<uint8_t>(r * 51), static_cast<uint8_t>(g * 51),
                                       static_cast<uint8_t>(b * 51)});
    for (int i = 0; i < 40; ++i) {
        uint8_t grey = static_cast<uint8_t>(3 + i * 6);
        rgb.insert(rgb.end(), {grey, grey, grey});
    }
    return rgb;
}

// Smooth gradients with some noise: the image in blue, green, red order,
// bottom row first, rows padded to 4 bytes (as the engine stores them).
std::vector<uint8_t> Photo(int width, int height)
{
    uint32_t rowBytes = PaintRowBytes(width, 24);
    std::vector<uint8_t> bits(static_cast<size_t>(rowBytes) * height);
    std::mt19937 random(3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = bits.data() + static_cast<size_t>(height - 1 - y) * rowBytes + 3 * x;
            int noise = static_cast<int>(random() % 17) - 8;
            auto clamp = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
            p[0] = clamp(x * 255 / width + noise);
            p[1] = clamp(y * 255 / height - noise);
            p[2] = clamp(((x + y) * 255 / (width + height)) ^ (noise & 3));
        }
    return bits;
}

// A PaintObjectData block in ordinary memory: header, table, rows.
struct Map {
    std::vector<uint32_t> storage;
    PaintObjectData* data;
    Map(int width, int height, int depth, const std::vector<uint8_t>& paletteRgb)
    {
        int count = depth == 24 ? 0 : 256;
        uint32_t rowBytes = PaintRowBytes(width, depth);
        size_t bytes = 52 + 4 * static_cast<size_t>(count) + static_cast<size_t>(rowBytes) * height;
        storage.assign((bytes + 3) / 4, 0);
        data = reinterpret_cast<PaintObjectData*>(storage.data());
        data->bitsOffset = 52 + 4 * count;
        data->rowBytes = static_cast<uint16_t>(rowBytes);
        data->colorCount = static_cast<uint16_t>(count);
        data->info.biSize = 40;
        data->info.biWidth = width;
        data->info.biHeight = height;
        data->info.biPlanes = 1;
        data->info.biBitCount = static_cast<WORD>(depth);
        data->info.biClrUsed = count;
        uint8_t* table = PaintColorTable(data);
        for (int i = 0; i < count; ++i) {
            table[4 * i] = paletteRgb[3 * i + 2];
            table[4 * i + 1] = paletteRgb[3 * i + 1];
            table[4 * i + 2] = paletteRgb[3 * i];
        }
    }
};

struct Fixture {
    std::vector<uint8_t> paletteRgb = PaletteRgb();
    Map source{kWidth, kHeight, 24, paletteRgb};
    Magick::Image photo;
    Magick::Image palette;
    Fixture()
    {
        std::vector<uint8_t> bits = Photo(kWidth, kHeight);
        memcpy(PaintBits(source.data), bits.data(), bits.size());
        // Magick++ reads rows top first, without padding.
        std::vector<uint8_t> topDown(static_cast<size_t>(kWidth) * kHeight * 3);
        uint32_t rowBytes = source.data->rowBytes;
        for (int y = 0; y < kHeight; ++y)
            memcpy(topDown.data() + static_cast<size_t>(y) * kWidth * 3,
                   bits.data() + static_cast<size_t>(kHeight - 1 - y) * rowBytes, kWidth * 3);
        photo.read(kWidth, kHeight, "BGR", Magick::CharPixel, topDown.data());
        palette.read(256, 1, "RGB", Magick::CharPixel, paletteRgb.data());
    }
};

Fixture& Shared()
{
    static Fixture* fixture = [] {
        Magick::InitializeMagick(nullptr);
        Magick::ResourceLimits::thread(1);
        return new Fixture;
    }();
    return *fixture;
}

void Count(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kWidth) * kHeight);
}

void Engine(benchmark::State& state, int width, int height)
{
    Fixture& fixture = Shared();
    Map destination(width, height, 8, fixture.paletteRgb);
    RECT from = {0, 0, kWidth, kHeight};
    RECT to = {0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)};
    for (auto _ : state) {
        StretchPixMap(fixture.source.data, destination.data, &from, &to, kStretchDither, nullptr);
        benchmark::DoNotOptimize(PaintBits(destination.data)[0]);
    }
    Count(state);
}

void Magick(benchmark::State& state, bool sample)
{
    Fixture& fixture = Shared();
    for (auto _ : state) {
        Magick::Image work = fixture.photo;
        if (sample)
            work.sample(Magick::Geometry(kSmallWidth, kSmallHeight));
        work.quantizeDitherMethod(MagickCore::FloydSteinbergDitherMethod);
        work.map(fixture.palette, true);
        benchmark::DoNotOptimize(work.constImageInfo());
    }
    Count(state);
}

void DepthToEightDithered(benchmark::State& state) { Engine(state, kWidth, kHeight); }
void DepthToEightDitheredMagick(benchmark::State& state) { Magick(state, false); }
void StretchToEightDithered(benchmark::State& state) { Engine(state, kSmallWidth, kSmallHeight); }
void StretchToEightDitheredMagick(benchmark::State& state) { Magick(state, true); }

BENCHMARK(DepthToEightDithered)->Unit(benchmark::kMillisecond);
BENCHMARK(DepthToEightDitheredMagick)->Unit(benchmark::kMillisecond);
BENCHMARK(StretchToEightDithered)->Unit(benchmark::kMillisecond);
BENCHMARK(StretchToEightDitheredMagick)->Unit(benchmark::kMillisecond);

} // namespace
