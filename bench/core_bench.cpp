// The fixed-point and CORDIC operations against the same operations in double
// with libm, side by side. Each benchmark walks a table of 1,024 prepared
// operands so that nothing is folded at compile time.
#include <cmath>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/cordic.h"
#include "core/fixed.h"

namespace {

// Must stay a power of two, because the loops wrap their index with kCount - 1 as a mask.
constexpr size_t kCount = 1024;

// Each double table holds the same values as its fixed-point partner, so both sides of a
// comparison work on equal operands.
struct Operands {
    std::vector<Fixed> a, b, angle, positive, fract;
    std::vector<double> da, db, dangle, dpositive, dfract;

    Operands()
    {
        // A constant seed gives the same operands on every run, which keeps results comparable.
        uint32_t seed = 2026;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return seed;
        };
        for (size_t i = 0; i < kCount; ++i) {
            a.push_back(static_cast<Fixed>(next()) >> 8);         // about +-8,000.0
            b.push_back((static_cast<Fixed>(next()) >> 12) | 1);  // about +-500.0, never 0
            // Spans -1647104 up to just below 1647104, about -25.13 to 25.13 radians, so the sine
            // and cosine also meet negative angles and several full turns.
            angle.push_back(static_cast<Fixed>(next() % (8 * 411776)) - 4 * 411776);
            // Dropping one bit clears the sign, as a square root needs.
            positive.push_back(static_cast<Fixed>(next() >> 1));
            da.push_back(a.back() / 65536.0);
            db.push_back(b.back() / 65536.0);
            dangle.push_back(angle.back() / 65536.0);
            dpositive.push_back(positive.back() / 65536.0);
            fract.push_back(static_cast<Fixed>(next() >> 1));  // 0 to 2.0 as a Fract
            // A Fract has 30 fraction bits, hence the division by 2^30 rather than 65536.
            dfract.push_back(fract.back() / 1073741824.0);
        }
    }
};

// The tables are built on the first call. The benchmarks fetch them as arguments, before the timed
// loop starts, so building is not measured.
const Operands& Data()
{
    static const Operands data;
    return data;
}

template <typename T, typename Op>
void Binary(benchmark::State& state, const std::vector<T>& x, const std::vector<T>& y, Op op)
{
    size_t i = 0;
    for (auto _ : state) {
        // DoNotOptimize keeps the unused result from being removed along with the work.
        benchmark::DoNotOptimize(op(x[i], y[i]));
        i = (i + 1) & (kCount - 1);
    }
    // One item per iteration makes the reported item rate operations per second.
    state.SetItemsProcessed(state.iterations());
}

template <typename T, typename Op>
void Unary(benchmark::State& state, const std::vector<T>& x, Op op)
{
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(op(x[i]));
        i = (i + 1) & (kCount - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_FixMul(benchmark::State& s) { Binary(s, Data().a, Data().b, FixMul); }
void BM_DoubleMul(benchmark::State& s) { Binary(s, Data().da, Data().db, [](double x, double y) { return x * y; }); }
void BM_FixDiv(benchmark::State& s) { Binary(s, Data().a, Data().b, FixDiv); }
void BM_DoubleDiv(benchmark::State& s) { Binary(s, Data().da, Data().db, [](double x, double y) { return x / y; }); }
void BM_FracSin(benchmark::State& s) { Unary(s, Data().angle, FracSin); }
void BM_LibmSin(benchmark::State& s) { Unary(s, Data().dangle, [](double x) { return std::sin(x); }); }
void BM_FracCos(benchmark::State& s) { Unary(s, Data().angle, FracCos); }
void BM_LibmCos(benchmark::State& s) { Unary(s, Data().dangle, [](double x) { return std::cos(x); }); }
void BM_FixATan2(benchmark::State& s) { Binary(s, Data().a, Data().b, FixATan2); }
// The first table serves as x and the second as y, so the lambda swaps them for std::atan2, which
// takes y first.
void BM_LibmATan2(benchmark::State& s) { Binary(s, Data().da, Data().db, [](double x, double y) { return std::atan2(y, x); }); }
void BM_FixSqrt(benchmark::State& s) { Unary(s, Data().positive, FixSqrt); }
void BM_LibmSqrt(benchmark::State& s) { Unary(s, Data().dpositive, [](double x) { return std::sqrt(x); }); }
void BM_FracSqrt(benchmark::State& s) { Unary(s, Data().fract, FracSqrt); }
void BM_LibmFracSqrt(benchmark::State& s) { Unary(s, Data().dfract, [](double x) { return std::sqrt(x); }); }

// Registered in pairs, so each fixed-point result is listed next to its double counterpart.
BENCHMARK(BM_FixMul);
BENCHMARK(BM_DoubleMul);
BENCHMARK(BM_FixDiv);
BENCHMARK(BM_DoubleDiv);
BENCHMARK(BM_FracSin);
BENCHMARK(BM_LibmSin);
BENCHMARK(BM_FracCos);
BENCHMARK(BM_LibmCos);
BENCHMARK(BM_FixATan2);
BENCHMARK(BM_LibmATan2);
BENCHMARK(BM_FixSqrt);
BENCHMARK(BM_LibmSqrt);
BENCHMARK(BM_FracSqrt);
BENCHMARK(BM_LibmFracSqrt);

} // namespace
