// bench/DirectivityContourBench.cpp — contour lines of a directivity map of 73 angles by 209
// frequencies (the 50 Hz .. 20 kHz list every 5 degrees) at ten levels with cubic smoothing,
// as the map builds them, and one paint of the directivity view per mode at 1200 x 800,
// against the 100 ms a redraw may take ("of_100ms" is the mean time as a fraction of it).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <vector>

#include "directivity/ContourLines.h"
#include "directivity/DirectivityGraphModel.h"
#include "directivity/PolarOverlay.h"
#include "ui/ColorMaps.h"

namespace {

// A piston-like pattern that narrows with frequency, framed by -20000 dB rows and columns.
std::vector<GridRow> DirectivityGrid() {
    // The loops run from -1 to the count inclusive, so the grid has 75 rows of 211 points: the 73
    // by 209 map plus a frame one cell wide on each side.
    const int angles = 73, frequencies = 209;
    std::vector<GridRow> rows;
    std::vector<float> x(frequencies + 2), z(frequencies + 2);
    for (int a = -1; a <= angles; ++a) {
        const double angle = -180 + 5.0 * a;
        for (int k = -1; k <= frequencies; ++k) {
            // Steps of 1/24 octave: k = 0 is 50 Hz and k = 208 is 50 * 2^(208/24), about 20.3 kHz.
            // The frame columns lie one step beyond each end.
            const double f = 50 * std::pow(2.0, k / 24.0);
            x[k + 1] = static_cast<float>(std::log10(f));
            const double width = 1 + f / 2000;
            // Dividing by 360 instead of 180 takes the sine of half the angle, so s * s is 0 on
            // axis, 0.5 at 90 degrees and 1 at 180. At 2 kHz the width is 2, which gives -20 dB at
            // 90 degrees and -40 dB at 180.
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
    // Levels fall from -2.5 dB to -25 dB in steps of 2.5 dB, all far above the -20000 dB of the
    // frame.
    for (int i = 0; i < 10; ++i)
        levels[i] = -2.5 * (i + 1);
    std::size_t count = 0;
    for (auto _ : state) {
        const auto contours = build_contours(static_cast<int>(rows.size()), rows, kContourCubic, 10, kLevelsDiscrete, levels);
        // Kept outside the loop so that the counter can report the contours of the last pass.
        count = contours.size();
        benchmark::DoNotOptimize(contours.data());
    }
    state.counters["contours"] = static_cast<double>(count);
}
BENCHMARK(BM_DirectivityContours)->Unit(benchmark::kMillisecond);

// The same pattern as a data set: 73 angles every 5 degrees by the 209 frequencies.
CDirectivityData PistonSet() {
    CDirectivityData set;
    // The frequency list is chosen before any curve is made, because each curve takes its length
    // and its frequencies from the set.
    set.SelectBands(50, 20000);
    for (int a = 0; a < 73; ++a) {
        const double angle = -180 + 5.0 * a;
        std::vector<float> curve(static_cast<std::size_t>(set.FrequencyCount()));
        for (int k = 0; k < set.FrequencyCount(); ++k) {
            const double width = 1 + set.Frequencies[static_cast<std::size_t>(k)] / 2000;
            const double s = std::sin(angle * 3.14159265 / 360);
            curve[static_cast<std::size_t>(k)] = static_cast<float>(-20 * width * s * s);
        }
        set.AddCurve(static_cast<float>(angle), curve);
    }
    // Band polars are computed once, after all 73 curves have been added.
    set.ComputeBandPolars(true, kDirectivityCylindrical);
    return set;
}

// Runs the work once per iteration and sums its own clock readings beside the library's timing,
// because the counter needs the mean in seconds. The setup done by the callers stays outside both
// measurements.
template <typename Work>
void TimeAgainstRedraw(benchmark::State& state, Work work) {
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        work();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Mean seconds per iteration divided by 0.1 s: a mean of 25 ms gives 0.25, and a value above 1
    // misses the redraw limit.
    state.counters["of_100ms"] = seconds / static_cast<double>(state.iterations()) / 0.1;
}

// Times the grid and the contours together. The grid is built first in each pass, and the same map
// object is rebuilt each time, so the passes after the first start from a map that has already
// been filled.
void BM_DirectivityMapBuild(benchmark::State& state) {
    const CDirectivityData set = PistonSet();
    DirectivityMap map;
    TimeAgainstRedraw(state, [&] {
        map.BuildContourGrid(set);
        map.BuildContours(set, 25);
        benchmark::DoNotOptimize(map.Contours().data());
    });
    state.counters["contours"] = static_cast<double>(map.Contours().size());
}
BENCHMARK(BM_DirectivityMapBuild)->Unit(benchmark::kMillisecond);

// The data set and its contours are prepared once before timing, so the figure covers drawing
// alone. The benchmark argument selects the draw mode.
void BM_DirectivityPaint(benchmark::State& state) {
    const CDirectivityData set = PistonSet();
    DirectivityMap map;
    map.BuildContourGrid(set);
    map.BuildContours(set, 25);
    std::array<ColorRef, kDirectivityColorCount> table{};
    MakeColorMap(table.data(), 0, true);
    DirectivityPalette palette;
    // The palette holds a plain pointer into the table, so the table has to stay alive for as long
    // as the palette is used.
    palette.Table = table.data();
    palette.Background = Rgb(255, 255, 255);
    DirectivityViewState view;
    view.DrawMode = static_cast<int>(state.range(0));
    view.Stepped = view.DrawMode == kDirFilledContour;
    view.ThickGrid = true;
    view.BandIndex = set.NearestBandIndex(1000);
    FloatingHorizon horizon;
    const IntRect client{0, 0, 1200, 800};
    TimeAgainstRedraw(state, [&] {
        // A new pixel buffer is made in every pass, so its creation counts towards the paint time,
        // while the horizon object is carried over from one pass to the next.
        PixelBuffer pixels(1200, 800, palette.Background);
        const DirectivityDrawing d = DrawDirectivityView(pixels, horizon, set, map, GetPolarCurves(), view, palette, client, {});
        benchmark::DoNotOptimize(pixels.Data());
        benchmark::DoNotOptimize(d.Texts.data());
    });
}
// DenseRange includes its upper bound, hence the count minus one.
BENCHMARK(BM_DirectivityPaint)->DenseRange(0, kDirectivityModeCount - 1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
