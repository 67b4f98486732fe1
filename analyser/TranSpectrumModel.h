// analyser/TranSpectrumModel.h — the spectrum of a signal record in numbers: levels per bin
// or on the smoothing and band axes in dBFS, dBV/dBu, SPL or as a density, the RMS level
// with its weighting, the window's overlay, the level and frequency axes with their steps,
// the cursor and the set-up values (no wx).
#pragma once

#include "analyser/RtaExport.h"
#include "analyser/SpectrumOverlay.h"
#include "analyser/SpectrumScale.h"
#include "core/PirHeader.h"
#include "core/SettingsRecords.h"
#include "core/ViewSettingsRecords.h"
#include "dsp/FrequencyAxis.h"

#include <functional>
#include <string>
#include <vector>

class CFrCompData;

// What the spectrum was taken with: FFT length, spectrum window, the record's rate and its
// microphone (flag and V/Pa) from the record's own header.
struct TranSpectrumSource {
    int FftLength = 0;
    int WindowType = 0;
    float SampleRate = 48000;
    int MicInUse = 0;
    float MicSensitivity = 1;
};
TranSpectrumSource RecordSpectrumSource(const PirHeader& header, const PirAnalysisSettings& analysis);

// The fields of the set-up dialog ("Transient Record Spectrum").
struct TranSetupValues {
    float Top = 0;
    float Range = 140;
    float High = 20000;
    float Low = 20;
    int Weighting = 0;
    int ShowRms = 1;
    int FilteredSmoothing = 0;
    int ThickLines = 0;
    int ThickGrid = 0;
};

// The window's overlay; it outlives every window of this kind.
CSpectrumOverlay& RecordSpectrumOverlay();

class TranSpectrumModel {
public:
    // Starts from a copy of `record` and writes every lasting change to it as well (the
    // record may be nullptr).
    explicit TranSpectrumModel(TranViewSettings* record);

    // The overlay drawn under the spectrum (not owned; may be nullptr).
    void SetOverlay(CSpectrumOverlay* overlay) { overlay_ = overlay; }
    CSpectrumOverlay* Overlay() const { return overlay_; }
    // The microphone compensation while "UseMicSpectrumComp" is on, else nullptr; before
    // SetData.
    void SetCompensation(CFrCompData* curve) { comp_ = curve; }

    // Takes the power spectrum P[0 .. N/2-1], computes the compensated power, the RMS level
    // and the levels, and moves a cursor bin beyond the spectrum to 0.
    void SetData(const TranSpectrumSource& source, const float* power);
    void UpdateCurve();
    void UpdateOverlayCurve();
    void RecomputeRms();
    std::string FormatRmsText() const;
    // Before a paint: the axis type or b changed since the levels were computed.
    bool LevelsStale() const;

    // The window's controls: each is stored at once and recomputes the levels.
    void SetSpectrumMode(int mode);
    void SetLevelUnits(int units);
    void SetSplUnits(int units);
    void SetAxisType(int type);
    void SetBandsPerOctave(int b);
    void SetThickLines(int on);
    void SetThickGrid(int on);

    // "Set as overlay" (compensated once when compensation is on) and "Delete overlay".
    bool SetAsOverlay();
    void DeleteOverlay();

    // The four step operations; true when something changed.
    bool StepGraphTop(int dir);
    bool StepGraphRange(int dir);
    bool StepLowFrequency(int dir);
    bool StepHighFrequency(int dir);
    // Fit graph top (stored), and the top the set-up dialog's "Fit to graph top" proposes.
    void FitGraphTop();
    float FitTopLevel() const;

    // The set-up dialog: its starting values, "View all", and "Update" or "OK".
    TranSetupValues SetupValues() const;
    void ViewAll(TranSetupValues* values) const;
    void ApplySetup(const TranSetupValues& values);

    // Bins drawn on the linear and logarithmic axes.
    int FirstDrawnBin() const;
    int LastDrawnBin() const;
    // Every paint: the cursor into the drawn bins or the shown points.
    void ClampCursor();
    // The click on the linear axis: bins of the frequencies of pixels x-1, x, x+1.
    void SnapCursorLinear(double fBefore, double fAt, double fAfter);
    // The click on the logarithmic axis at log10 f = logF; frequencyOfPixel and pixelOfFrequency
    // map between the graph's pixels and frequencies.
    void SnapCursorLog(double logF, const std::function<double(int)>& frequencyOfPixel,
                       const std::function<int(double)>& pixelOfFrequency);
    // Smoothing and bands: the point at or above f; nothing without points.
    void PlaceCursorAtFrequency(double f);
    // Left (-1) and Right (+1), with the accelerating step; KeyUp resets it.
    void MoveCursor(int dir);
    void KeyUp() { keyStep_ = 1; }
    int KeyStep() const { return keyStep_; }
    int CursorBin() const;
    double CursorFrequency() const;
    std::string CursorText() const;

    std::string YCaption() const;
    std::string WindowLabel() const;

    // The curve as shown, for the exports.
    SpectrumCurveExport ExportCurve() const;

    const TranViewSettings& Settings() const { return s_; }
    RtaCalibration Calibration() const;
    double LevelOffset() const;
    const CLogFreqAxis& Axis() const { return axis_; }
    const CLogFreqAxis& OverlayAxis() const { return overlayAxis_; }
    const float* Levels() const { return L_.data(); }
    const float* Power() const { return P_.data(); }
    const float* CompensatedPower() const { return Pc_.data(); }
    double MaxLevel() const { return maxLevel_; }
    double MinLevel() const { return minLevel_; }
    double RmsLevel() const { return rms_; }
    int FftLength() const { return n_; }
    int Bins() const { return n_ / 2; }
    float SampleRate() const { return fs_; }
    float Df() const { return df_; }
    int WindowType() const { return windowType_; }
    bool HasSpectrum() const { return n_ >= 8; }
    int LinearCursor() const { return linCursor_; }
    int LogCursor() const { return logCursor_; }

private:
    template <typename T>
    void Store(T TranViewSettings::*field, T value) {
        s_.*field = value;
        if (record_)
            record_->*field = value;
    }
    SpectrumAxisOptions AxisOptions() const;
    bool SmoothedAxis() const { return s_.FrAxisType == 2 || s_.FrAxisType == 3; }
    void SnapTo(int bin);

    TranViewSettings s_;
    TranViewSettings* record_;
    CSpectrumOverlay* overlay_ = nullptr;
    CFrCompData* comp_ = nullptr;
    std::vector<float> compDb_;
    std::vector<float> compPower_;

    int n_ = 0;
    float fs_ = 48000;
    float df_ = 1;
    int windowType_ = 0;
    int micInUse_ = 0;
    float micSensitivity_ = 1;
    static constexpr float kFullScale = 1.0f; // the record's sample unit is the volt

    std::vector<float> P_;
    std::vector<float> Pc_;
    std::vector<float> L_;
    CLogFreqAxis axis_;
    CLogFreqAxis overlayAxis_;
    int levelsAxisType_ = -1;
    int levelsB_ = -1;
    bool recompute_ = true;
    double maxLevel_ = -200;
    double minLevel_ = -200;
    double rms_ = -300;

    int linCursor_ = 0;
    int logCursor_ = 0;
    int keyStep_ = 1;
};
