// bench/DirectivityContourBench.cpp — contour lines of a directivity map of 73 angles by 209
// frequencies (the 50 Hz .. 20 kHz list every 5 degrees) at ten levels with cubic smoothing,
// as the map builds them, against the 100 ms a redraw may take.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "directivity/ContourLines.h"

namespace {

// A piston-like pattern that narrows with frequency, framed by -20000 dB rows and columns.
std::vector<GridRow> DirectivityGrid() {
    const int angles = 73, frequencies = 209;
    std::vector<GridRow> rows;
    std::vector<float> x(frequencies + 2), z(frequencies + 2);
    for (int a = -1; a <= angles; ++a) {
        const double angle = -180 + 5.0 * a;
        for (int k = -1; k <= frequencies; ++k) {
            const double f = 50 * std::pow(2.0, k / 24.0);
            x[k + 1] = static_cast<float>(std::log10(f));
            const double width = 1 + f / 2000;
            const double s = std::sin(angle * 3.14159265 / 360);
            const bool frame = a < 0 || a >= angles || k < 0 || k >= frequencies;
            z[k + 1] = frame ? -20000.0f : static_cast<float>(-20 * width * s * s);
        }
        add_grid_row_f(rows, static_cast<float>(angle), frequencies + 2, x.data(), z.data());
    }
    return rows;
}

void BM_DirectivityContours(benchmark::State& state) {
    const std::vector<GridRow> rows = DirectivityGrid();
    double levels[10];
    for (int i = 0; i < 10; ++i)
        levels[i] = -2.5 * (i + 1);
    std::size_t count = 0;
    for (auto _ : state) {
        const auto contours = build_contours(static_cast<int>(rows.size()), rows, kContourCubic, 10, kLevelsDiscrete, levels);
        count = contours.size();
        benchmark::DoNotOptimize(contours.data());
    }
    state.counters["contours"] = static_cast<double>(count);
}
BENCHMARK(BM_DirectivityContours)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
