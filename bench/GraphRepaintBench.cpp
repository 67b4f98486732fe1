// bench/GraphRepaintBench.cpp — repaint time of a graph showing a 524,288-sample record at
// 1600 x 900 pixels, drawn off screen (needs an X display; run under xvfb-run).
#if __has_include(<wx/wx.h>)

#include "core/GraphColors.h"
#include "ui/GraphDrawing.h"
#include "ui/GraphWindow.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int kSamples = 524288;
const wxSize kSize(1600, 900);

std::vector<float> MakeRecord() {
    // A decaying tone in noise: every pixel column holds a different minimum and maximum.
    std::vector<float> record(kSamples);
    std::mt19937 rng(3);
    std::normal_distribution<float> noise(0.0f, 0.01f);
    for (int i = 0; i < kSamples; ++i)
        record[static_cast<std::size_t>(i)] =
            static_cast<float>(0.9 * std::exp(-i / 60000.0) * std::sin(2 * M_PI * i / 97.3)) + noise(rng);
    return record;
}

void Repaint(benchmark::State& state, bool wholeRecord) {
    InitGraphColorsFromSystem();
    static const std::vector<float> record = MakeRecord();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, kSize);
    auto* graph = new CGraphWindow(frame, wxID_ANY, wxDefaultPosition, kSize);
    graph->Model().SetData(record.data(), kSamples, 48000, 1.0f, true);
    graph->Model().Title = "Time record";
    wxBitmap bitmap(kSize.x, kSize.y, 24);
    {
        wxMemoryDC dc(bitmap);
        graph->Render(dc, wxRect(kSize)); // lays the graph out once
    }
    if (wholeRecord)
        graph->Model().ZoomAll();
    graph->Model().SetCursor(1000);
    graph->Model().SetMarker(5000);
    for (auto _ : state) {
        wxMemoryDC dc(bitmap);
        graph->Render(dc, wxRect(kSize));
        dc.SelectObject(wxNullBitmap); // the picture is complete only once the DC lets go
        benchmark::ClobberMemory();
    }
    state.counters["samples_per_pixel"] = graph->Model().SamplesPerPixel();
    frame->Destroy();
}

void BM_RepaintWholeRecord(benchmark::State& state) { Repaint(state, true); }
void BM_RepaintOneToOne(benchmark::State& state) { Repaint(state, false); }

}  // namespace

BENCHMARK(BM_RepaintWholeRecord)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(false);
BENCHMARK(BM_RepaintOneToOne)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(false);

int main(int argc, char** argv) {
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv))
        return 2;
    wxTheApp->CallOnInit();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}

#else

#include <cstdio>

// The headless build has no window system; the benchmark needs the GUI build.
int main() {
    std::puts("GraphRepaintBench needs the GUI build");
    return 0;
}

#endif
