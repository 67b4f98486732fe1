// directivity/SeriesFrExport.cpp — the frequency response of a series step.
#include "directivity/SeriesFrExport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/SettingsRecords.h"
#include "dsp/Fft.h"
#include "dsp/WindowFunctions.h"

namespace {

// Turns one recorded impulse response into a frequency response and passes it on as a text file or
// an overlay. SeriesFrequencyResponse gets the stretch of samples from SeriesGate, tapers it, pads
// it with zeros to the FFT length, transforms it and lets FrResponse work out the curves.
// WriteSeriesFrd and SeriesOverlay read that finished response, so it has to be filled first.
constexpr int kMinSeriesGate = 256;
// One fewer than the overlays, because the start angle is measured as well as the angle after each
// step.
constexpr int kMaxOverlaySteps = kMaxSeriesOverlays - 1;

} // namespace

bool SeriesGate(int count, int cursor, int marker, int fftLength, int* start, int* length) {
    // Cursor 1000 and marker 900 give start 900; their distance of 100 is raised to 256 samples,
    // so the gate then ends beyond the cursor.
    if (marker >= 0) {
        *start = std::min(cursor, marker);
        *length = std::clamp(std::abs(marker - cursor), kMinSeriesGate, fftLength);
        return true;
    }
    if (count - cursor < fftLength)
        return false;
    *start = cursor;
    *length = fftLength;
    return true;
}

bool SeriesFrequencyResponse(const PirHeader& header, const float* samples, int cursor, int marker,
                             const PirAnalysisSettings& analysis, int smoothing, int pressureUnit, FrResponse* response,
                             int* gateLength) {
    const int n = analysis.FftLength;
    int start = 0;
    int length = 0;
    if (n < 16 || !SeriesGate(header.NumSamples, cursor, marker, n, &start, &length))
        return false;
    std::vector<float> block(static_cast<std::size_t>(n), 0.0f);
    // A gate set by a marker may run past the recording: start 900 and length 256 in 1000 samples
    // copy 100, and the rest of the block stays zero.
    const int available = std::clamp(header.NumSamples - start, 0, length);
    std::copy_n(samples + start, available, block.begin());
    TaperTailHalfHann(analysis.FrWindow, block.data(), length);
    EnsureFftWorkBuffer(static_cast<unsigned>(n));
    RealFft(block.data(), n);
    // The block is already cut and tapered, so a copy of the settings describes it as a single
    // gate of the length really used.
    PirAnalysisSettings single = analysis;
    single.DualGate = 0;
    single.GateLength = length;
    if (!response->InitResponse(header, block.data(), single))
        return false;
    response->Smoothing = std::max(smoothing, 1);
    response->PressureUnit = pressureUnit;
    response->PlotKind = kFrMagnitudePhase;
    response->PhaseKind = kFrPlainPhase;
    response->Recompute();
    *gateLength = length;
    return true;
}

bool WriteSeriesFrd(const std::string& path, const FrResponse& response) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    for (int i = 0; i < response.Count(); ++i)
        std::fprintf(file, "%9.3f\t %.4f\t %.4f\n", response.Freq()[i], response.Magnitude()[i],
                     response.WrappedPhase()[i]);
    // Closing flushes what is still buffered, so a disk that fails at this point also gives false.
    return std::fclose(file) == 0;
}

std::unique_ptr<CSavedFr> SeriesOverlay(const FrResponse& response, const std::string& name, int overlaysBefore,
                                        int gateLength) {
    auto overlay = std::make_unique<CSavedFr>();
    overlay->PlotKind = kFrMagnitudePhase;
    overlay->Count = std::min(response.Count(), kFrOverlayPoints);
    overlay->Visible = 1;
    // The frequency resolution of the gate: 48000 Hz over 4800 samples gives 10 Hz.
    overlay->TimeBandwidth = response.SampleRate() / static_cast<float>(std::max(gateLength, 1));
    overlay->ColorSlot = overlaysBefore % kFrOverlayColorSlots;
    std::copy_n(response.Freq(), overlay->Count, overlay->Freq.begin());
    std::copy_n(response.Magnitude(), overlay->Count, overlay->Values.begin());
    std::copy_n(response.WrappedPhase(), overlay->Count, overlay->Phases.begin());
    overlay->Name = name;
    return overlay;
}

bool SeriesTakesOverlays(int start, int step, int stop) {
    // A step of 0 repeats one angle: as many overlays as steps are taken, so no limit applies
    // that the angles could tell.
    if (step == 0)
        return true;
    // From 0 to 360, a step of 4 gives 90 and passes, while a step of 3 gives 120 and is refused.
    return std::abs(stop - start) / std::abs(step) <= kMaxOverlaySteps;
}
