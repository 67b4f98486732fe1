// fr/FrResponse.h — the smoothed frequency response in numbers: the gated spectrum of the
// window, its 720-point logarithmic grid, the fractional-octave smoothed magnitude in its
// units, the four phase kinds and the group delay (no wx).
#pragma once

#include "core/PirHeader.h"

#include <memory>
#include <vector>

struct PirAnalysisSettings;

inline constexpr int kFrGridPoints = 720;

// The microphone sensitivity the pressure units divide by. One read from a file may be zero
// or garbage: the levels then stay in V/V instead of turning into infinities.
float UsableSensitivity(const PirHeader& header);

// Plot kinds of the frequency-response windows.
enum FrPlotKind : int { kFrMagnitude = 1, kFrPhase = 2, kFrMagnitudePhase = 3, kFrGroupDelay = 4 };
// Phase kinds.
enum FrPhaseKind : int { kFrPlainPhase = 0, kFrMinimumPhase = 1, kFrExcessPhase = 2, kFrPhaseIntercept = 3 };
// Pressure units of a microphone response.
enum FrPressureUnit : int { kFrDbRe20uPaPerV = 0, kFrDbRe20uPaPer283V = 1, kFrDbRe1PaPerV = 2 };

class FrResponse {
public:
    // Binds the window's data: the dual-gate FFT length when the dual-gate flag is set, else
    // the FFT length, the gate and the delay for phase from `settings`; rate and microphone
    // from `header`. Copies the N spectrum values. False (nothing bound) when the copy
    // cannot be allocated or the length is unusable.
    bool InitResponse(const PirHeader& header, const float* spectrum, const PirAnalysisSettings& settings);
    // After a repeated measurement: the new header's rate, all `fftLength` values of the new
    // spectrum and the new gate length, so that the resolution follows the new gate.
    bool SetResponse(const PirHeader& header, const float* spectrum, int fftLength, int gatedLength);

    // The computation the drawing runs when a recompute is pending: the grid, then by plot
    // kind the magnitude and phase (1, 3), the phase (2) or the group delay (4).
    void Recompute();
    void BuildFrequencyGrid();
    // A per-bin array (N/2 values) onto the grid: four-point spline interpolation while the
    // grid is finer than two bins (in dB in dB mode, the result back to power), plain means
    // of the bins each point covers further up.
    void MapSpectrumToGrid(const float* values, float* out, bool dbMode) const;
    // 1/b-octave smoothing of a power curve on the grid with band-filter weights.
    void SmoothFractionalOctave(float* power) const;
    // Moving average of a phase curve over half-widths of half a 1/b band.
    void SmoothMovingAverage(float* curve, int b) const;
    // Each returns false (curves unchanged) when a work array cannot be had.
    bool ComputeMagnitude();
    bool ComputePhase();
    void ComputeGroupDelay();
    // The edited (dBr) magnitude smoothed again with the current smoothing.
    void ResmoothEdited();
    // Half-width in grid points of half a 1/b-octave band at the grid's low end.
    int HalfBandPoints(int b) const;

    bool Bound() const { return !spectrum_.empty(); }
    int FftLength() const { return fftLength_; }
    int GatedLength() const { return gatedLength_; }
    float SampleRate() const { return sampleRate_; }
    float BinWidth() const { return binWidth_; }
    bool Microphone() const { return microphone_; }
    float Sensitivity() const { return sensitivity_; }
    bool DualGate() const { return dualGate_; }
    const std::vector<float>& Spectrum() const { return spectrum_; }
    // fs / gated length when the gate is shorter than N, else fs / N.
    float ResolutionFrequency() const;

    // The grid and the curves (kFrGridPoints + 1 floats each; Count() of them valid).
    int Count() const { return count_; }
    float* Freq() { return freq_.data(); }
    const float* Freq() const { return freq_.data(); }
    float* Magnitude() { return magnitude_.data(); }
    const float* Magnitude() const { return magnitude_.data(); }
    float* UnwrappedPhase() { return unwrapped_.data(); }
    const float* UnwrappedPhase() const { return unwrapped_.data(); }
    float* WrappedPhase() { return wrapped_.data(); }
    const float* WrappedPhase() const { return wrapped_.data(); }
    float* GroupDelayMs() { return groupDelay_.data(); }
    const float* GroupDelayMs() const { return groupDelay_.data(); }
    // The curve of the plot kind: magnitude (1, 3), unwrapped or wrapped phase (2), group delay (4).
    const float* CurrentCurve() const;
    float* CurrentCurve();
    int ZeroedPoints() const { return zeroedPoints_; }

    // Cuts: the point count shrinks, the next recomputation lays it over the full range.
    void SetCount(int count);

    // What the window's commands set; each change that needs it sets NeedsRecompute.
    int PlotKind = kFrMagnitude;
    int Smoothing = 3;
    int PressureUnit = kFrDbRe20uPaPerV;
    int PhaseKind = kFrPlainPhase;
    bool Unwrap = false;
    bool ExcessGroupDelay = false;
    float LevelOffset = 0;
    float DelayForPhase = 0; // ms
    bool Edited = false;
    bool NeedsRecompute = true;

private:
    bool Bind(const PirHeader& header, int fftLength, int gatedLength);
    float MagnitudeScale() const;

    std::vector<float> spectrum_;
    int fftLength_ = 0;
    int gatedLength_ = 0;
    float sampleRate_ = 48000;
    float binWidth_ = 1;
    bool microphone_ = false;
    float sensitivity_ = 1;
    bool dualGate_ = false;
    int count_ = kFrGridPoints;
    int zeroedPoints_ = 0;
    std::vector<float> freq_ = std::vector<float>(kFrGridPoints + 1, 0.0f);
    std::vector<float> magnitude_ = std::vector<float>(kFrGridPoints + 1, 0.0f);
    std::vector<float> unwrapped_ = std::vector<float>(kFrGridPoints + 1, 0.0f);
    std::vector<float> wrapped_ = std::vector<float>(kFrGridPoints + 1, 0.0f);
    std::vector<float> groupDelay_ = std::vector<float>(kFrGridPoints + 1, 0.0f);
};
