// The geometry kernel's measured paths: flattening cubic segments as every
// redraw does, and fitting Bezier segments to a long freehand stroke.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/memory.h"
#include "shapes/geometry/bezier.h"
#include "shapes/geometry/curve_fit.h"
#include "shapes/geometry/point_block.h"

namespace {

constexpr int kSegments = 100000;
constexpr int kFreehandPoints = 10000;

Fixed ToFixed(double v)
{
    return static_cast<Fixed>(std::lround(v * 65536.0));
}

// Segments of 20 to 300 points across, in random directions, as a drawing holds.
std::vector<LongPt> MakeSegments()
{
    std::vector<LongPt> points;
    uint32_t seed = 2026;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) / 16777216.0;
    };
    for (int i = 0; i < kSegments; ++i)
        for (int k = 0; k < 4; ++k)
            points.push_back(LongPt{ToFixed(next() * 300), ToFixed(next() * 300)});
    return points;
}

void CountPoint(Fixed, Fixed, void* data)
{
    ++*static_cast<int64_t*>(data);
}

void BM_FlattenSegments(benchmark::State& state)
{
    static const std::vector<LongPt> segments = MakeSegments();
    int64_t emitted = 0;
    for (auto _ : state) {
        for (int i = 0; i < kSegments; ++i)
            SubdivideBezier(&segments[4 * i], kFixedOne, CountPoint, &emitted);
        benchmark::DoNotOptimize(emitted);
    }
    state.counters["segments"] = benchmark::Counter(kSegments * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
    state.counters["points/segment"] = static_cast<double>(emitted)
                                       / (kSegments * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FlattenSegments)->Unit(benchmark::kMillisecond);

// A wandering freehand stroke: a slow curve with a hand's small tremor.
std::vector<LongPt> MakeStroke()
{
    std::vector<LongPt> points;
    for (int i = 0; i < kFreehandPoints; ++i) {
        double t = i / 40.0;
        double h = 100 + t * 3 + 40 * std::sin(t / 3);
        double v = 300 + 120 * std::sin(t / 7) + 0.4 * std::sin(t * 5);
        points.push_back(LongPt{ToFixed(v), ToFixed(h)});
    }
    return points;
}

void BM_FitFreehand(benchmark::State& state)
{
    static const std::vector<LongPt> stroke = MakeStroke();
    int32_t segments = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // 10,000 points pass the 64 KB ceiling of NewHandle.
        Handle h = NewHandleMoveable(PointBlockSize(kFreehandPoints));
        auto* block = static_cast<PointBlock*>(HLock(h));
        block->status = 0;
        block->count = kFreehandPoints;
        std::memcpy(&BlockPoints(block)[1], stroke.data(), stroke.size() * sizeof(LongPt));
        state.ResumeTiming();
        FitBezierToPoints(&h, 3 * kFixedOne, 0, 1, 0, 140, 2, 5);
        state.PauseTiming();
        segments = BlockCount(static_cast<PointBlock*>(HLock(h))) / 4;
        DisposeHandle(h);
        state.ResumeTiming();
    }
    state.counters["segments"] = segments;
}
BENCHMARK(BM_FitFreehand)->Unit(benchmark::kMillisecond);

}  // namespace
