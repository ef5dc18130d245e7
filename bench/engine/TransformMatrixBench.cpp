// TransformMatrix::Apply in points per second, for a pure translation (two
// integer additions) and for a general matrix (six coefficients in floating
// point, truncated), against cairo's cairo_matrix_transform_point on the
// same matrices and points.  Each iteration maps 4,096 points in place; the
// engine's points are the 32-bit integers objects carry, cairo's the doubles
// it works with (both kept in a std::vector, read and written back).  The
// points start again from the same values at every iteration.  Before
// timing, both map every point once and must agree on each: the engine's
// point equals cairo's truncated toward zero, as the engine truncates.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "VodororDLL/runtime/matrices/TransformMatrix.h"
#include "bench/support/WorkMismatch.h"

namespace {

constexpr std::size_t kPoints = 4096;

struct Coefficients {
    double a, b, c, d, e, f;
};
constexpr Coefficients kTranslation{1, 0, 37, 0, 1, -21};
constexpr Coefficients kGeneral{0.8660254037844387, -0.5, 37.25, 0.5, 0.8660254037844387, -21.5};

std::vector<CPoint32> IntegerPoints() {
    std::vector<CPoint32> points(kPoints);
    for (std::size_t i = 0; i < kPoints; ++i)
        points[i] = CPoint32(static_cast<int>(i % 640), static_cast<int>((i * 7) % 480));
    return points;
}

// The points as cairo's doubles, x and y in turn.
std::vector<double> DoublePoints() {
    const std::vector<CPoint32> integers = IntegerPoints();
    std::vector<double> points(2 * kPoints);
    for (std::size_t i = 0; i < kPoints; ++i) {
        points[2 * i] = integers[i].x;
        points[2 * i + 1] = integers[i].y;
    }
    return points;
}

cairo_matrix_t CairoMatrix(const Coefficients& k) {
    cairo_matrix_t matrix;
    // cairo's xx, yx, xy, yy, x0, y0 are a, d, b, e, c, f.
    cairo_matrix_init(&matrix, k.a, k.d, k.b, k.e, k.c, k.f);
    return matrix;
}

// True when the engine maps every point where cairo does (truncated toward
// zero); otherwise the benchmark stops with the first point that differs.
bool SamePoints(benchmark::State& state, const Coefficients& k) {
    const TransformMatrix matrix(k.a, k.b, k.c, k.d, k.e, k.f);
    const cairo_matrix_t peer = CairoMatrix(k);
    std::vector<CPoint32> ours = IntegerPoints();
    std::vector<double> theirs = DoublePoints();
    for (std::size_t i = 0; i < kPoints; ++i) {
        matrix.Apply(ours[i]);
        cairo_matrix_transform_point(&peer, &theirs[2 * i], &theirs[2 * i + 1]);
        const double x = std::trunc(theirs[2 * i]), y = std::trunc(theirs[2 * i + 1]);
        if (ours[i].x != x || ours[i].y != y) {
            benchsupport::StopOnMismatch(state, "point " + std::to_string(i) + ": the engine maps it to (" +
                                                    std::to_string(ours[i].x) + ", " + std::to_string(ours[i].y) +
                                                    "), cairo to (" + std::to_string(theirs[2 * i]) + ", " +
                                                    std::to_string(theirs[2 * i + 1]) + ")");
            return false;
        }
    }
    return true;
}

void EngineApply(benchmark::State& state, const Coefficients& k) {
    if (!SamePoints(state, k)) return;
    const TransformMatrix matrix(k.a, k.b, k.c, k.d, k.e, k.f);
    const std::vector<CPoint32> start = IntegerPoints();
    std::vector<CPoint32> points = start;
    for (auto _ : state) {
        points = start;
        for (CPoint32& point : points) matrix.Apply(point);
        benchmark::DoNotOptimize(points.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPoints);
}

void CairoApply(benchmark::State& state, const Coefficients& k) {
    if (!SamePoints(state, k)) return;
    const cairo_matrix_t matrix = CairoMatrix(k);
    const std::vector<double> start = DoublePoints();
    std::vector<double> points = start;
    for (auto _ : state) {
        points = start;
        for (std::size_t i = 0; i < kPoints; ++i)
            cairo_matrix_transform_point(&matrix, &points[2 * i], &points[2 * i + 1]);
        benchmark::DoNotOptimize(points.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPoints);
}

BENCHMARK_CAPTURE(EngineApply, Translation, kTranslation);
BENCHMARK_CAPTURE(CairoApply, Translation, kTranslation);
BENCHMARK_CAPTURE(EngineApply, General, kGeneral);
BENCHMARK_CAPTURE(CairoApply, General, kGeneral);

}  // namespace
