// fr/DftFrResponse.h — the unsmoothed DFT frequency response in numbers: per-bin magnitude in
// its units, wrapped phase and group delay after the delay for phase, the process-wide DFT
// overlay and the text and CSV exports (no wx).
#pragma once

#include "core/PirHeader.h"
#include "fr/FrResponse.h"

#include <string>
#include <vector>

struct PirAnalysisSettings;

class DftFrResponse {
public:
    // Copies the N packed spectrum floats (N the FFT length of `settings`) and takes the gate
    // length and delay for phase from `settings`, rate and microphone from `header`. False
    // (nothing bound) for an unusable length or rate.
    bool TakeData(const PirHeader& header, const float* spectrum, const PirAnalysisSettings& settings);
    // After a repeated measurement: the new rate, spectrum and gate; recompute pending.
    bool SetResponse(const PirHeader& header, const float* spectrum, int fftLength, int gatedLength);

    // What a paint does first: a changed delay for phase is taken and forces a recompute;
    // a pending recompute computes the curves of the plot kind. True when it computed.
    bool Update(float delayForPhaseMs);
    void Recompute();

    bool Bound() const { return !spectrum_.empty(); }
    int FftLength() const { return fftLength_; }
    int BinCount() const { return fftLength_ / 2; }
    int GatedLength() const { return gatedLength_; }
    float SampleRate() const { return sampleRate_; }
    float BinWidth() const { return binWidth_; }
    bool Calibrated() const { return calibrated_; }
    float DelayInUse() const { return delayMs_; }
    // fs / gated length when the gate is shorter than N, else the bin width.
    float ResolutionFrequency() const;
    // 20 log10 N (undoing the transform's 1/N) plus the calibration of the units.
    float MagnitudeOffset() const;

    const std::vector<float>& MagnitudeDb() const { return magnitude_; }
    const std::vector<float>& PhaseDeg() const { return phase_; }
    const std::vector<float>& GroupDelayMs() const { return groupDelay_; }
    // The curve of the plot kind: magnitude (1, 3), phase (2), group delay (4).
    const std::vector<float>& CurrentCurve() const;

    int PlotKind = kFrMagnitude;
    int Units = kFrDbRe20uPaPerV;
    bool NeedsRecompute = true;

private:
    void ComputeMagnitude();
    void ComputePhase();
    void ComputeGroupDelay();

    std::vector<float> spectrum_;
    std::vector<float> magnitude_, phase_, groupDelay_;
    int fftLength_ = 0;
    int gatedLength_ = 0;
    float sampleRate_ = 0;
    float binWidth_ = 0;
    float delayMs_ = 0;
    float sensitivity_ = 1;
    bool calibrated_ = false;
};

// The one DFT overlay of the process: it outlives the windows.
struct DftOverlay {
    int Kind = 0;
    std::vector<float> Values;  // N/2 values of the curve it was taken from
    int FftLength = 0;
    float SampleRate = 0;
    float BinWidth = 0;
    bool Empty() const { return Values.empty(); }
};
DftOverlay& GetDftOverlay();
// Replaces the overlay with the current curve; false after "Memory allocation failed!"
// (the overlay is then empty).
bool SetDftOverlay(const DftFrResponse& response);
void DeleteDftOverlay();

// The lines of the exports, bins 0 .. N/2 - 1 whatever the axis shows; CSV lines are
// localised when written (WriteFrExport / WriteExportFile).
std::vector<std::string> DftTextExportLines(const DftFrResponse& response);
std::vector<std::string> DftCsvExportLines(const DftFrResponse& response);
// Writes the lines; false after "Can't create the file".
bool WriteDftExport(const std::string& path, const std::vector<std::string>& lines, bool csv);
