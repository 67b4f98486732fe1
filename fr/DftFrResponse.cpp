// fr/DftFrResponse.cpp — per-bin curves, overlay and exports of the DFT frequency response.
#include "fr/DftFrResponse.h"

#include "core/SettingsRecords.h"
#include "dsp/SpectrumUtils.h"
#include "fr/FrCompData.h"
#include "ir/RecordGraphModel.h"
#include "platform/UserMessages.h"
#include "ui/TextHelpers.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Turns one stored packed spectrum into magnitude, phase and group-delay curves and hands them to
// the overlay and the exports. Taking data only copies it and sets NeedsRecompute; Update then
// computes the curves that PlotKind asks for. The overlay and the exports read the curves as last
// computed and don't refresh them, so Update has to run first. The overlay is a process-wide
// object that keeps its own copy of a curve with its rate and bin width.
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kPowerFloor = 1e-30f;

// A power of two has a single bit set, so n & (n - 1) clears it to zero: 4096 passes, 3000 does
// not.
bool IsUsableLength(int n) { return n >= 16 && (n & (n - 1)) == 0; }

}  // namespace

bool DftFrResponse::TakeData(const PirHeader& header, const float* spectrum, const PirAnalysisSettings& settings) {
    if (!SetResponse(header, spectrum, settings.FftLength, settings.GateLength))
        return false;
    // The delay is taken only once the spectrum is accepted, so a refused call keeps the previous
    // one.
    delayMs_ = settings.PreDelay;
    return true;
}

bool DftFrResponse::SetResponse(const PirHeader& header, const float* spectrum, int fftLength, int gatedLength) {
    if (!spectrum || !IsUsableLength(fftLength) || header.SampleRate <= 0)
        return false;
    try {
        spectrum_.assign(spectrum, spectrum + fftLength);
        magnitude_.assign(fftLength, 0.0f);
        phase_.assign(fftLength / 2 + 1, 0.0f);
        groupDelay_.assign(fftLength, 0.0f);
    } catch (const std::bad_alloc&) {
        // Bound() tests just this vector, so emptying it keeps Update and Recompute away from
        // curves that may not have their full size.
        spectrum_.clear();
        return false;
    }
    fftLength_ = fftLength;
    gatedLength_ = gatedLength;
    sampleRate_ = static_cast<float>(header.SampleRate);
    binWidth_ = sampleRate_ / static_cast<float>(fftLength);
    calibrated_ = header.InputDevice == 1;
    sensitivity_ = UsableSensitivity(header);
    NeedsRecompute = true;
    return true;
}

float DftFrResponse::ResolutionFrequency() const {
    // A gate of 4800 samples at 48000 Hz resolves 10 Hz, however fine the bins of a longer
    // transform are.
    if (gatedLength_ > 0 && gatedLength_ < fftLength_)
        return sampleRate_ / static_cast<float>(gatedLength_);
    return binWidth_;
}

float DftFrResponse::MagnitudeOffset() const {
    float level = 20.0f * std::log10(static_cast<float>(fftLength_));
    if (!calibrated_)
        return level;
    switch (Units) {
    // The 2.83 V reference adds 9.04 dB to the default units. With 32768 points and a sensitivity
    // of 0.01 the default offset is 90.31 + 40 + 93.98 = 224.29 dB.
    case kFrDbRe20uPaPer283V: return level + 20.0f * std::log10(2.83f) - 20.0f * std::log10(sensitivity_ * 2e-05f);
    case kFrDbRe1PaPerV: return level - 20.0f * std::log10(sensitivity_);
    default: return level - 20.0f * std::log10(sensitivity_ * 2e-05f);
    }
}

bool DftFrResponse::Update(float delayForPhaseMs) {
    // Only the delay is compared here. Code that changes PlotKind or Units must set NeedsRecompute
    // itself, or the old curves stay. The delay is remembered even while nothing is bound.
    if (delayForPhaseMs != delayMs_) {
        delayMs_ = delayForPhaseMs;
        NeedsRecompute = true;
    }
    if (!NeedsRecompute || !Bound())
        return false;
    Recompute();
    return true;
}

void DftFrResponse::Recompute() {
    if (!Bound())
        return;
    // Curves outside the plot kind are left as they were, so they may still belong to an earlier
    // delay, unit or spectrum.
    switch (PlotKind) {
    case kFrMagnitudePhase:
        ComputeMagnitude();
        ComputePhase();
        break;
    case kFrPhase: ComputePhase(); break;
    case kFrGroupDelay:
        // The mouse cursor of the group-delay plot snaps to the magnitude peak: it must exist.
        ComputeMagnitude();
        ComputeGroupDelay();
        break;
    default: ComputeMagnitude(); break;
    }
    NeedsRecompute = false;
}

void DftFrResponse::ComputeMagnitude() {
    const int n = fftLength_;
    PowerSpectrum(n, spectrum_.data(), magnitude_.data(), kPowerFloor);
    const float offset = MagnitudeOffset();
    magnitude_[0] = 0.0f;
    // The values are powers, hence the factor 10: 1e-6 gives -60 dB before the offset. The floor
    // keeps a zero bin at -300 dB instead of minus infinity.
    for (int i = 1; i < n / 2; ++i)
        magnitude_[i] = offset + 10.0f * std::log10(std::max(magnitude_[i], kPowerFloor));
    CFrCompData& mic = GetMicFrComp();
    // The microphone curve is subtracted in dB, so this has to follow the conversion above. Bins
    // outside the curve's frequency table keep their level.
    if (mic.UseForResponses)
        mic.ApplyToSpectrumDb(magnitude_.data(), n, sampleRate_);
}

void DftFrResponse::ComputePhase() {
    const int n = fftLength_;
    PhaseSpectrumDelay(n, spectrum_.data(), phase_.data(), sampleRate_, delayMs_);
    phase_[0] = 0.0f;
    for (int i = 1; i < n / 2; ++i) {
        float degrees = phase_[i] * kDegreesPerRadian;
        // atan2 of a rotated bin lands on ±pi; float rounding may step just past it.
        if (degrees > 180.0f)
            degrees -= 360.0f;
        else if (degrees < -180.0f)
            degrees += 360.0f;
        phase_[i] = degrees;
    }
}

void DftFrResponse::ComputeGroupDelay() {
    const int n = fftLength_;
    GroupDelay(n, sampleRate_, spectrum_.data(), groupDelay_.data());
    // Seconds become milliseconds before the delay comes off: 0.005 s with a 3 ms delay gives 2
    // ms.
    for (int i = 0; i < n / 2; ++i)
        groupDelay_[i] = groupDelay_[i] * 1000.0f - delayMs_;
}

const std::vector<float>& DftFrResponse::CurrentCurve() const {
    switch (PlotKind) {
    case kFrPhase: return phase_;
    case kFrGroupDelay: return groupDelay_;
    default: return magnitude_;
    }
}

DftOverlay& GetDftOverlay() {
    static DftOverlay overlay;
    return overlay;
}

bool SetDftOverlay(const DftFrResponse& response) {
    DftOverlay& overlay = GetDftOverlay();
    overlay.Values.clear();
    const int bins = response.BinCount();
    try {
        const std::vector<float>& curve = response.CurrentCurve();
        // The curves differ in length (N for magnitude and group delay, N/2 + 1 for phase), so the
        // copy is cut to the N/2 bins they share.
        overlay.Values.assign(curve.begin(), curve.begin() + bins);
    } catch (const std::bad_alloc&) {
        overlay.Values.clear();
        ShowMessage("Memory allocation failed!");
        return false;
    }
    overlay.Kind = response.PlotKind;
    overlay.FftLength = response.FftLength();
    overlay.SampleRate = response.SampleRate();
    overlay.BinWidth = response.BinWidth();
    return true;
}

void DeleteDftOverlay() {
    DftOverlay& overlay = GetDftOverlay();
    overlay.Values.clear();
    // clear() alone keeps the capacity, and the overlay lives as long as the process, so the
    // memory is asked back here.
    overlay.Values.shrink_to_fit();
}

namespace {

// Header line, row format of the text export and of the CSV export, by plot kind.
struct DftExportFormat {
    const char* textHeader;
    const char* textRow;
    const char* csvHeader;
    const char* csvRow;
};

// The row formats must match the arguments AppendRows passes: three doubles for magnitude with
// phase, two for the other kinds. A mismatch would break the formatting call.
DftExportFormat ExportFormat(int plotKind) {
    switch (plotKind) {
    case kFrMagnitudePhase:
        return {"Frequency(Hz)   Magnitude(dB)    Phase(deg)", "%.3f\t %.4f\t %.4f",
                "Frequency(Hz),  Magnitude(dB),   Phase(deg)", "%.3f, %.4f, %.4f"};
    case kFrPhase:
        return {"Frequency(Hz)     Phase(deg)", "%.3f\t %.4f", "Frequency(Hz),    Phase(deg)", "%.3f, %.4f"};
    case kFrGroupDelay:
        return {"Frequency(Hz)   Group delay(ms)", "%.3f\t %E", "Frequency(Hz),  Group delay(ms)", "%8.1f,  %E"};
    default:
        return {"Frequency(Hz)   Magnitude(dB)", "%.3f\t %.4f", "Frequency(Hz),  Magnitude(dB)", "%.3f, %.4f"};
    }
}

void AppendRows(const DftFrResponse& r, const char* row, std::vector<std::string>* lines) {
    const int bins = r.BinCount();
    for (int i = 0; i < bins; ++i) {
        const double f = static_cast<double>(static_cast<float>(i) * r.BinWidth());
        if (r.PlotKind == kFrMagnitudePhase)
            lines->push_back(FormatInCLocale(row, f, static_cast<double>(r.MagnitudeDb()[i]),
                                             static_cast<double>(r.PhaseDeg()[i])));
        else
            lines->push_back(FormatInCLocale(row, f, static_cast<double>(r.CurrentCurve()[i])));
    }
}

}  // namespace

std::vector<std::string> DftTextExportLines(const DftFrResponse& r) {
    const DftExportFormat format = ExportFormat(r.PlotKind);
    std::vector<std::string> lines;
    // The four extra lines are the title, the point count, the rate and the column header.
    lines.reserve(r.BinCount() + 4);
    lines.emplace_back("DFT Frequency Response");
    lines.push_back(FormatInCLocale("Numpoints = %d", r.BinCount()));
    lines.push_back(FormatInCLocale("SamplingRate = %d Hz", static_cast<int>(r.SampleRate())));
    lines.emplace_back(format.textHeader);
    AppendRows(r, format.textRow, &lines);
    return lines;
}

std::vector<std::string> DftCsvExportLines(const DftFrResponse& r) {
    const DftExportFormat format = ExportFormat(r.PlotKind);
    std::vector<std::string> lines;
    lines.reserve(r.BinCount() + 1);
    lines.emplace_back(format.csvHeader);
    AppendRows(r, format.csvRow, &lines);
    return lines;
}

bool WriteDftExport(const std::string& path, const std::vector<std::string>& lines, bool csv) {
    if (!WriteExportFile(path, lines, csv)) {
        ShowMessage("Can't create the file");
        return false;
    }
    return true;
}
