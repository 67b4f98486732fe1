// analyser/CtfModel.h — what the dual-channel transfer-function view shows, in numbers:
// the averaged estimate with its coherence, the display arrays of the four axes in the
// calibrated units, the overlay and difference, the vertical scale, the step operations,
// the cursor and the captions and read-outs (no wx).
#pragma once

#include "analyser/SpectrumOverlay.h"
#include "analyser/TfEstimate.h"
#include "core/RtaDocData.h"
#include "core/SettingsRecords.h"
#include "core/ViewSettingsRecords.h"
#include "dsp/FrequencyAxis.h"

#include <string>
#include <vector>

class CFrCompData;

// Axis types of the transfer-function views.
inline constexpr int kTfAxisLinear = 0;
inline constexpr int kTfAxisLog = 1;
inline constexpr int kTfAxisSmoothing = 2;
inline constexpr int kTfAxisBands = 3;

// The largest FFT length of the transfer-function modes, and the room of a display array.
inline constexpr int kTfMaxFftLength = 131072;

// The values of the graph setup dialog; the same record serves both transfer-function views.
struct CtfGraphSetupValues {
    float High = 20000;
    float Low = 20;
    float Top = 20;
    float Range = 100;
    int AxisType = kTfAxisLog;
    int Smoothing = 3;
    int Units = 0;
    int ThickLines = 0;
    int ThickGrid = 0;
};

// The acquisition a finished estimate belongs to: it travels with the estimate, so that a
// rate chosen after the run cannot re-label data measured at another one.
struct TfAcquisition {
    int N = 0;
    float Fs = 0;
    float Cal = 1;
    int MicInUse = 0;
    float Sensitivity = 1;
    int GenType = 0;
    int GenVariant = 0;
};

class CtfModel {
public:
    // The four averaged spectra live in caller-owned arrays (the view gives it the upper
    // parts of the process-wide buffers): Gab and H with room for kTfMaxFftLength floats,
    // Gaa and Gbb for half that. The graph record (not owned) gives the starting values
    // and receives the lasting changes; may be nullptr.
    CtfModel(FrViewSettings* record, const TfSpectra& spectra);
    CtfModel(const CtfModel&) = delete;
    CtfModel& operator=(const CtfModel&) = delete;

    // Microphone compensation: per-bin dB table for the running FFT length, and the curve
    // for the smoothed and band levels, which lie between the bins. Used while `use` is set.
    void SetCompensation(int use, const float* compDb, CFrCompData* curve);
    // The overlay of this mode (process-wide, not owned; may be nullptr).
    void SetOverlay(CSpectrumOverlay* overlay) { overlay_ = overlay; }
    CSpectrumOverlay* Overlay() const { return overlay_; }
    void SetShowDifference(bool on) { showDifference_ = on; }
    bool ShowDifference() const { return showDifference_; }

    // Command 1070: the next block starts a new average.
    void RestartAveraging();
    // One update: the chart mode, averaging type and N from the settings, the calibration
    // and rate from the document; a new block of the document is estimated and the display
    // recomputed, and the document's flag cleared. True when a block was taken.
    bool TakeBlock(RtaDocData& doc, const AnalyzerSettings& tf);

    // The display arrays for the current axis, b and units (after a block, and before a
    // paint that finds them stale; a change of units asks for a fit of the top).
    void ComputeDisplayCurves();
    bool DisplayStale() const;
    // Recomputes when stale; true when it did.
    bool RefreshDisplay();

    // "&Set as overlay": the live H with this view's calibration; the display is recomputed.
    bool SetAsOverlay(const float* compDb);
    // Whether the difference curve, its legend entry and read-out are shown: the switch is
    // on and the overlay is one of this view's, at its length and rate.
    bool DifferenceShown() const;
    // Live minus overlay at a bin (linear and logarithmic axes) or point (octave axes).
    double Difference(int index) const;
    const CBandAnalyzer& OverlayBands() const { return overlayBands_; }

    // "Set as target &Fixed overlay" on the octave axes: a snapshot of the points shifted
    // by offset dB appended to `targets`. False on the other axes or with too few points.
    bool AddFixedOverlay(float offsetDb, TargetFrMagArray& targets) const;

    // Vertical scale.
    float GridStep() const;
    int GridDivisions() const;
    const char* YLabelFormat() const;
    // The top a fit would give: the current top when the maximum lies at most one step
    // below it, else the maximum rounded up to the step.
    float FittedTop() const;
    // The scale of a paint: fits the top on request and on the first captured block.
    void ComputeAxisScale();
    // "&Fit graph top".
    void FitTop();
    float Bottom() const { return top_ - range_; }
    float FirstGridLevel() const;

    // The four step operations; true when something changed.
    bool StepGraphTop(int d);
    bool StepGraphRange(int d);
    bool StepLowFrequency(int d);
    bool StepHighFrequency(int d);

    // Graph setup: the values the dialog starts from, and what OK or "&Update" apply.
    CtfGraphSetupValues GraphSetupValues() const;
    void TakeGraphSetup(const CtfGraphSetupValues& v);
    // "View &all": the whole band of the estimate.
    void ViewAllLimits(float* low, float* high) const;

    // Axis, smoothing and units from the menus (each stored at once).
    void SetAxisType(int type);
    void SetSmoothing(int b);
    void SetUnits(int units);
    void SetThickLines(int on);
    void SetThickGrid(int on);

    // Bins drawn on the linear and logarithmic axes: j0 .. je - 1.
    int FirstShownBin() const;
    int EndShownBin() const;

    // Cursor. Linear and logarithmic axes: the pointer's column frequency and its two
    // neighbours' (the logarithmic axis passes the geometric means between columns); the
    // octave axes take the band of fAt.
    void PlaceCursor(double fBefore, double fAt, double fAfter);
    // Frequency of a column on the logarithmic axis, held to df .. (N/2-1) df and to the
    // limits shown.
    double ClampLogFrequency(double f) const;
    // Arrow keys with the accelerating step; KeyUp starts the step again at 1.
    void MoveCursor(int dir);
    void KeyUp() { keyStep_ = 1; }
    // Keeps the cursor inside what is shown (done at every paint).
    void ClampCursor();
    int CursorBin() const;
    double CursorFrequency() const;

    // Texts.
    std::string UnitsText() const;
    std::string Title() const;
    std::string AveragingCaption(int inputChannel) const;
    std::string ReadoutText() const;
    // "Dual Ch: Fs=%dHz, FFTsize=%d, Window=%s" of the copy header.
    std::string CopyHeaderText() const;

    // State.
    float LowFr() const { return low_; }
    float HighFr() const { return high_; }
    float Top() const { return top_; }
    float Range() const { return range_; }
    int AxisType() const { return axisType_; }
    int Smoothing() const { return b_; }
    int Units() const { return units_; }
    int ThickLines() const { return thickLines_; }
    int ThickGrid() const { return thickGrid_; }
    int ChartMode() const { return chartMode_; }
    int AveragingType() const { return avgType_; }
    int AverageCounter() const { return k_; }
    int BlockCount() const { return blocks_; }
    int FftLength() const { return n_; }
    float SampleRate() const { return fs_; }
    float Df() const { return df_; }
    float CalibrationRatio() const { return cal_; }
    bool MicInUse() const { return mic_ != 0; }
    float Sensitivity() const { return sens_; }
    int WindowType() const { return windowType_; }
    double LevelOffset() const;
    // The acquisition the estimate was made with.
    const TfAcquisition& Acquisition() const { return acq_; }
    const TfSpectra& Spectra() const { return s_; }
    const float* Magnitude() const { return mag_.data(); }
    const float* Phase() const { return phase_.data(); }
    const float* Coherence() const { return coh_.data(); }
    const CBandAnalyzer& Bands() const { return bands_; }
    CBandAnalyzer& Bands() { return bands_; }
    const float* SmoothedPhase() const { return smoothedPhase_; }
    const float* SmoothedCoherence() const { return smoothedCoh_; }
    float MinLevel() const { return minLevel_; }
    float MaxLevel() const { return maxLevel_; }
    int LinearCursor() const { return linCursor_; }
    int LogCursor() const { return logCursor_; }

    // Sets the acquisition directly (tests, and a view before its first block).
    void SetAcquisition(int n, float fs, float cal, int mic, float sensitivity);
    void SetChartMode(int mode) { chartMode_ = mode; }

private:
    template <typename T>
    void Store(T FrViewSettings::*field, T value) {
        if (record_)
            record_->*field = value;
    }
    void PrepareOverlay();
    int BinNear(double f) const;

    FrViewSettings* record_;
    TfSpectra s_;
    std::vector<float> mag_;
    std::vector<float> phase_;
    std::vector<float> coh_;
    CBandAnalyzer bands_;
    CBandAnalyzer overlayBands_;
    float smoothedPhase_[CBandAnalyzer::kMaxBands] = {};
    float smoothedCoh_[CBandAnalyzer::kMaxBands] = {};
    float centres_[CBandAnalyzer::kMaxBands] = {};

    int useComp_ = 0;
    const float* compDb_ = nullptr;
    CFrCompData* compCurve_ = nullptr;
    CSpectrumOverlay* overlay_ = nullptr;
    bool showDifference_ = false;

    int n_ = 0;
    float fs_ = 0;
    float df_ = 1;
    float cal_ = 1;
    int mic_ = 0;
    float sens_ = 1;
    TfAcquisition acq_;
    int avgType_ = 0;
    int k_ = 1;
    bool restart_ = true;
    int chartMode_ = 0;
    int windowType_ = 0;
    int blocks_ = 0;

    float low_ = 20;
    float high_ = 20000;
    float top_ = 20;
    float range_ = 100;
    int axisType_ = kTfAxisLog;
    int b_ = 3;
    int units_ = 0;
    int thickLines_ = 0;
    int thickGrid_ = 0;
    bool refit_ = true;
    int shownAxis_ = -1;
    int shownB_ = -1;
    int shownUnits_ = -1;
    float minLevel_ = 0;
    float maxLevel_ = 0;

    int linCursor_ = 0;
    int logCursor_ = 0;
    int keyStep_ = 1;
};
