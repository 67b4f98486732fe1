// bench/ImpedanceBench.cpp — Dunx's measurement costs as shares of the audio they process: one
// FFT frame of 131072 points (both transforms and the per-bin impedance with the grid), and
// one stepped-sine step's analysis against its capture.
#include "dsp/Fft.h"
#include "impedance/DunxDocData.h"
#include "impedance/DunxSettings.h"
#include "impedance/FftImpedance.h"
#include "impedance/SteppedSineAnalysis.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr double kFs = 48000;

// Frame time over the duration of the frame: below 1 keeps up with the measurement.
void BM_FftFrameToImpedance(benchmark::State& state) {
    const int n = 131072;
    std::mt19937 random(5);
    std::normal_distribution<float> noise;
    std::vector<float> left(n), right(n);
    for (int i = 0; i < n; ++i) {
        right[i] = noise(random);
        left[i] = 0.1f * right[i] + 0.001f * noise(random);
    }
    DunxDocData doc;
    dunx::ImpMeasurementSettings settings;
    dunx::ImpGeneratorSettings generator;
    generator.GeneratorType = 4;
    dunx::FftImpedance fft;
    for (auto _ : state) {
        std::copy(left.begin(), left.end(), doc.m_spectrumA.begin());
        std::copy(right.begin(), right.end(), doc.m_spectrumB.begin());
        RealFft(doc.m_spectrumA.data(), n);
        RealFft(doc.m_spectrumB.data(), n);
        doc.m_fftLength = n;
        doc.m_streamFormat.sampleRate = int(kFs);
        doc.m_newSpectra = 1;
        fft.PrepareImpedance(doc, settings, generator, dunx::ChannelCalibration{}, dunx::CableCompSettings{});
        benchmark::DoNotOptimize(doc.m_measured.magnitude[100]);
    }
    state.counters["share_of_frame"] =
        benchmark::Counter(double(state.iterations()) * n / kFs, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FftFrameToImpedance)->Unit(benchmark::kMillisecond);

// A 1 kHz step with the default 0.2 s integration: analysis time over the capture's duration.
void BM_SteppedSineStepAnalysis(benchmark::State& state) {
    dunx::ImpMeasurementSettings settings;
    dunx::StepTiming timing;
    const float f = 1000;
    dunx::ComputeStepTiming(settings, f, timing);
    const int n = timing.integrationSamples;
    std::vector<float> reference(n), loudspeaker(n), left(n), right(n);
    for (int i = 0; i < n; ++i) {
        reference[i] = float(0.5 * std::sin(2 * M_PI * f * i / kFs));
        loudspeaker[i] = float(0.05 * std::sin(2 * M_PI * f * i / kFs + 0.3));
    }
    for (auto _ : state) {
        left = loudspeaker;
        right = reference;
        const dunx::StepResult r = dunx::AnalyseSteppedSineStep(left.data(), right.data(), n, f, kFs, settings,
                                                               dunx::ChannelCalibration{}, dunx::CableCompSettings{});
        benchmark::DoNotOptimize(r.magnitude);
    }
    state.counters["share_of_capture"] = benchmark::Counter(double(state.iterations()) * timing.captureLength / kFs,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SteppedSineStepAnalysis)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
