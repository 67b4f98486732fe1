// analyser/TfViewModel.h — what both transfer-function views show of a measured response H,
// in numbers: the magnitude display of the four axes in the calibrated units with the
// microphone compensation, the overlay and difference, the vertical scale and fit, the step
// operations, the graph setup values and the cursor (no wx). Each view adds its estimate
// and its own texts.
#pragma once

#include "analyser/SpectrumOverlay.h"
#include "analyser/TfEstimate.h"
#include "core/RtaDocData.h"
#include "core/SettingsRecords.h"
#include "core/ViewSettingsRecords.h"
#include "dsp/FrequencyAxis.h"

#include <string>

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

class TfViewModel {
public:
    // H: the view's transfer function (packed like RealFft output, room for
    // kTfMaxFftLength floats); magnitude: the display array per bin, with room for
    // kTfMaxFftLength / 2 + 1 floats. Both are the caller's. The graph record (not owned)
    // gives the starting values and receives the lasting changes; may be nullptr.
    TfViewModel(FrViewSettings* record, float* H, float* magnitude);
    TfViewModel(const TfViewModel&) = delete;
    TfViewModel& operator=(const TfViewModel&) = delete;
    virtual ~TfViewModel() = default;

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

    // The display arrays for the current axis, b and units (after a block, and before a
    // paint that finds them stale; a change of units asks for a fit of the top).
    virtual void ComputeDisplayCurves();
    bool DisplayStale() const;
    // Recomputes when stale; true when it did.
    bool RefreshDisplay();

    // "&Set as overlay": the live H with this view's calibration; the display is recomputed.
    bool SetAsOverlay(const float* compDb);
    // Whether the difference curve, its legend entry and read-out are shown: the switch is
    // on and the overlay is one this view can compare, at its length and rate.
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

    // Texts each view words its own way.
    std::string UnitsText() const;
    std::string Title() const;
    virtual std::string AveragingCaption(int inputChannel) const = 0;
    virtual std::string ReadoutText() const = 0;
    // The first line of the copy header.
    virtual std::string CopyHeaderText() const = 0;

    // State.
    float LowFr() const { return low_; }
    float HighFr() const { return high_; }
    float Top() const { return top_; }
    float Range() const { return range_; }
    int AxisType() const { return axisType_; }
    bool OctaveAxis() const { return axisType_ == kTfAxisSmoothing || axisType_ == kTfAxisBands; }
    int Smoothing() const { return b_; }
    int Units() const { return units_; }
    int ThickLines() const { return thickLines_; }
    int ThickGrid() const { return thickGrid_; }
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
    const float* TransferFunction() const { return H_; }
    const float* Magnitude() const { return mag_; }
    const CBandAnalyzer& Bands() const { return bands_; }
    CBandAnalyzer& Bands() { return bands_; }
    float MinLevel() const { return minLevel_; }
    float MaxLevel() const { return maxLevel_; }
    int LinearCursor() const { return linCursor_; }
    int LogCursor() const { return logCursor_; }

    // Sets the acquisition directly (tests, and a view before its first block).
    void SetAcquisition(int n, float fs, float cal, int mic, float sensitivity);

protected:
    // The source number this view writes into its overlay, and the sources it compares with.
    virtual int OverlaySource() const = 0;
    virtual bool ComparableSource(int source) const = 0;

    // The shared start of taking a block: false (nothing changed) without a new block, a
    // usable length and rate; else the restart rule, the averaging type, the acquisition
    // with the calibration ratio `cal`, and the block counted.
    bool StartBlock(RtaDocData& doc, const AnalyzerSettings& tf, bool recordsReady, float cal);
    // The shared end: the display recomputed, a cursor beyond the new length reset, the
    // document's flag cleared.
    void FinishBlock(RtaDocData& doc);

    template <typename T>
    void Store(T FrViewSettings::*field, T value) {
        if (record_)
            record_->*field = value;
    }
    void PrepareOverlay();
    int BinNear(double f) const;
    static bool UsableLength(int n) { return n >= 4 && n <= kTfMaxFftLength && (n & (n - 1)) == 0; }

    FrViewSettings* record_;
    float* H_;
    float* mag_;
    CBandAnalyzer bands_;
    CBandAnalyzer overlayBands_;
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
