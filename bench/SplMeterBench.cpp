// bench/SplMeterBench.cpp — the integrating SPL meter: one 100 ms block of its chain at 48 kHz
// as a fraction of real time; the same for the octave SPL meter (ten full-rate octave
// filters, the weighting, the averager, the levels and the five ratings); and the SPL history graph over 24-hour and 240-hour records:
// the model's thinning alone, and (in the GUI build, under xvfb-run) the whole repaint at
// 1600 x 900 pixels, each as a fraction of the 500 ms between two repaints of a run.
#include "spl/OctaveSplMeter.h"
#include "spl/SplHistory.h"
#include "spl/SplMeterChain.h"
#include "spl/SplViewModel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#if __has_include(<wx/wx.h>) && defined(KELVO_SPL_BENCH_GUI)
#include "core/GraphColors.h"
#include "spl/SplView.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/init.h>
#define SPL_BENCH_GUI 1
#endif

namespace {

constexpr double kRepaintInterval = 0.5;  // s between two repaints of a running meter

void BM_SplChainBlock(benchmark::State& state) {
    const int rate = int(state.range(0));
    CSplMeterChain chain;
    chain.SetWeightings('A', 'C');
    chain.SetupAveragers(rate);
    chain.DesignFilters(rate);
    chain.ResetMeasurement();
    std::vector<float> block(std::size_t(rate / 10));
    unsigned s = 12345;
    for (float& v : block) {
        s = s * 1664525u + 1013904223u;
        v = float(int(s >> 8) - (1 << 23)) / float(1 << 23) * 0.3f;
    }
    for (auto _ : state) {
        chain.ProcessBlock(block.data(), int(block.size()), 94.0f);
        benchmark::DoNotOptimize(chain.Levels().leq);
    }
    const double audioSeconds = double(state.iterations()) * double(block.size()) / rate;
    state.counters["realtime_fraction"] =
        benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_OctaveMeterBlock(benchmark::State& state) {
    OctaveSplMeter meter;
    meter.rate = int(state.range(0));
    meter.timeWeighting = 0;
    meter.Start();
    std::vector<float> block(std::size_t(meter.engine.BlockSize()));
    unsigned s = 12345;
    for (float& v : block) {
        s = s * 1664525u + 1013904223u;
        v = float(int(s >> 8) - (1 << 23)) / float(1 << 23) * 0.3f;
    }
    for (auto _ : state) {
        meter.engine.ProcessBlock(0, block.data(), int(block.size()));
        meter.StoreBlockLevels(94.0);
        benchmark::DoNotOptimize(meter.data.nr);
    }
    const double audioSeconds = double(state.iterations()) * double(block.size()) / meter.rate;
    state.counters["realtime_fraction"] =
        benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A history of `hours` of a varying level, as a run of that length leaves it.
std::unique_ptr<CSplHistory> LongHistory(int hours) {
    auto h = std::make_unique<CSplHistory>();
    const double seconds = hours * 3600.0;
    h->Init('A', 'A', seconds, 1.0, 0.1);
    h->Restart(0);
    for (int i = 0; i < int(seconds); ++i) {
        for (int b = 0; b < 10; ++b) h->AddFastLevel(60.0f + 20.0f * float(std::sin(i * 0.001 + b * 0.3)));
        h->AddSecondRecord(65, 62.0f + float(i % 17), 63.0f + float(i % 13), 90.0f + float(i % 7), i % 5000 == 0);
    }
    h->TrimFastRecord();
    return h;
}

CSplHistory& HistoryOf(int hours) {
    static std::unique_ptr<CSplHistory> day, tenDays;
    std::unique_ptr<CSplHistory>& h = hours == 24 ? day : tenDays;
    if (!h) h = LongHistory(hours);
    return *h;
}

void IntervalCounter(benchmark::State& state) {
    // Share of the repaint interval one repaint takes.
    state.counters["interval_fraction"] = benchmark::Counter(
        double(state.iterations()) * kRepaintInterval, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SplHistoryCurves(benchmark::State& state) {
    CSplHistory& h = HistoryOf(int(state.range(0)));
    CSplViewModel view(&h);
    view.ShowAll();
    for (auto _ : state) {
        auto curves = view.Curves(1500);
        benchmark::DoNotOptimize(curves.data());
    }
    IntervalCounter(state);
}

#ifdef SPL_BENCH_GUI
void BM_SplHistoryRepaint(benchmark::State& state) {
    InitGraphColorsFromSystem();
    CSplHistory& h = HistoryOf(int(state.range(0)));
    const wxSize size(1600, 900);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, size);
    auto* view = new CSplView(frame, wxID_ANY, &h);
    view->SetSize(size);
    view->View().ShowAll();
    h.SetMarkerTime(3600);
    wxBitmap bitmap(size.x, size.y, 24);
    for (auto _ : state) {
        wxMemoryDC dc(bitmap);
        view->Render(dc, wxRect(size));
        dc.SelectObject(wxNullBitmap);
        benchmark::ClobberMemory();
    }
    IntervalCounter(state);
    frame->Destroy();
}
BENCHMARK(BM_SplHistoryRepaint)->Arg(24)->Arg(240)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK(BM_SplChainBlock)->Arg(48000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OctaveMeterBlock)->Arg(48000)->Arg(192000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplHistoryCurves)->Arg(24)->Arg(240)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
#ifdef SPL_BENCH_GUI
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv))
        return 2;
    wxTheApp->CallOnInit();
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
#ifdef SPL_BENCH_GUI
    wxTheApp->OnExit();
    wxEntryCleanup();
#endif
    return 0;
}
