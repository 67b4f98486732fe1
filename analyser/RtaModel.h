// analyser/RtaModel.h — what the spectrum analyser shows, in numbers: averaging of the
// blocks' power spectra, level spectra in the chosen unit on the linear, logarithmic,
// smoothed or band axis, read-outs, the graph's top, range and frequency limits, and the
// cursor (no wx).
#pragma once

#include "analyser/RtaReadouts.h"
#include "analyser/RtaSetupValues.h"
#include "analyser/SpectrumScale.h"
#include "analyser/SpectrumOverlay.h"
#include "core/RtaDocData.h"
#include "core/SettingsRecords.h"
#include "core/ViewSettingsRecords.h"
#include "dsp/FrequencyAxis.h"
#include "fr/FrCompData.h"

#include <optional>
#include <string>

class RtaModel {
public:
    // The three work arrays hold at least N/2 floats each for the largest FFT length; they
    // stay the caller's (the view gives it slices of the process-wide buffers).
    // On the graph record: the model reads and writes the record itself (not owned), so the
    // record is the one owner of the graph's settings.
    RtaModel(RtaViewSettings* record, const AnalyzerSettings& analyzer, float* P, float* Pc, float* L);
    // On a copy of its own of `settings`.
    RtaModel(const RtaViewSettings& settings, const AnalyzerSettings& analyzer, float* P, float* Pc, float* L);
    RtaModel(const RtaModel&) = delete;
    RtaModel& operator=(const RtaModel&) = delete;

    // For a model on a copy of its own: the record its lasting changes go to as well (may
    // be nullptr).
    void SetSettingsRecord(RtaViewSettings* record) { record_ = record; }
    // Microphone compensation per bin for the running FFT length: dB and power factor, and
    // the curve itself for the smoothed and band levels, which lie between the bins. Used
    // while `use` is set; the arrays and the curve stay the caller's.
    void SetCompensation(int use, const float* compDb, const float* compPower, CFrCompData* curve = nullptr);
    // The curve the smoothed and band levels are corrected with; nullptr while off.
    CFrCompData* CompensationCurve() const { return compCurve_; }
    // The generator whose signal the read-outs measure (the document's copy).
    void SetGenerator(const GeneratorSettings* gen) { gen_ = gen; }

    // The overlay drawn under the spectrum (not owned; may be nullptr) and the
    // show-difference switch.
    void SetOverlay(CSpectrumOverlay* overlay) { overlay_ = overlay; }
    CSpectrumOverlay* Overlay() const { return overlay_; }
    void SetShowDifference(bool on) { showDifference_ = on; }
    bool ShowDifference() const { return showDifference_; }
    // "Set as overlay": the averaged power with the window's correction for the current
    // mode and the calibration in force (compensated when compensation is on); the levels
    // are recomputed. False when there is no spectrum yet or no overlay object.
    bool SetAsOverlay();
    // A difference curve and read-out exist only for an overlay of this length and rate.
    bool DifferenceShown() const;
    const CLogFreqAxis& OverlayAxis() const { return overlayAxis_; }
    // Spectrum minus overlay at a bin (linear, logarithmic) or point (smoothing, bands).
    double Difference(int index) const;

    // Command 1070: the next block starts a new average.
    void RestartAveraging();
    // One update of the view: takes the acquisition copies from the document and the
    // analyser's settings; when the document holds a new block, averages it, computes the
    // levels and read-outs and clears the document's flag. True when a block was taken.
    bool TakeBlock(RtaDocData& doc, const AnalyzerSettings& analyzer);

    void ComputeLevels();
    void ComputeOverlayLevels();
    SpectrumAxisOptions AxisOptions() const;
    void ComputeReadouts();
    // Levels are recomputed before a paint when the axis or b changed since the last
    // computation or a recomputation was asked for.
    bool LevelsStale() const;
    void RequestLevels() { recomputeLevels_ = true; }

    // Fit graph top: paintTime selects the -220 dB bottom pin of the paint-time fit.
    void FitTop(bool paintTime);
    // The top FitTop would set, changing nothing.
    float FittedTop(bool paintTime) const;
    // The four step operations; true when something changed.
    bool StepGraphTop(int dir);
    bool StepGraphRange(int dir);
    bool StepLowFrequency(int dir);
    bool StepHighFrequency(int dir);

    // The view's side of the setup dialogs: "Spectrum Graph Setup" (the frequency pair only
    // when low < high) and "Spectrum Scaling" (levels and read-outs recomputed; "Update"
    // with another spectrum mode asks for a fit of the top at the next paint).
    void TakeGraphSetup(const RtaGraphSetupValues& v);
    void TakeScale(const RtaScaleValues& v, bool update);
    // True once per request: the paint fits the top first.
    bool TakeFitTopRequest();

    // Grid of the magnitude axis from the range.
    float GridStep() const;
    int GridDivisions() const;
    const char* YLabelFormat() const;
    float GridStart() const;

    // Captions.
    std::string YCaption() const;
    std::string AveragingLabel() const;
    std::string RmsText() const;
    std::vector<std::string> ReadoutLine(const GeneratorSettings& gen) const;

    // Cursor. Bins of x-1, x and x+1 on the linear or logarithmic axis (frequencies in Hz).
    void SnapCursor(float fBefore, float fAt, float fAfter);
    // Frequency of a pixel on the logarithmic axis: 10^logF clamped to df .. (N/2-1) df
    // and to the axis limits.
    float ClampLogFrequency(double logF) const;
    // Smoothing and band modes: the point at or above f; false (cursor kept) outside.
    bool PlaceCursorAtFrequency(float f);
    // Arrow keys: dir -1 left, +1 right, with the accelerating step; KeyUp resets the step.
    void MoveCursor(int dir);
    void KeyUp() { keyStep_ = 1; }
    int CursorBin() const;
    // Before the first block: the cursor's frequency only, and no read-outs (ReadoutLine).
    std::string CursorText() const;

    // Bins shown on the linear and logarithmic axes.
    int FirstShownBin() const;
    int LastShownBin() const;

    // Settings and state.
    RtaViewSettings& Settings() { return *s_; }
    const RtaViewSettings& Settings() const { return *s_; }
    // The frequency pair shown. A move on the linear axis changes only what is shown: on
    // the graph record it is held here, not stored, until a stored change of the pair (a
    // move on another axis, the graph setup) replaces it.
    float LowFr() const { return unstoredPair_ ? unstoredPair_->low : s_->LowFr; }
    float HighFr() const { return unstoredPair_ ? unstoredPair_->high : s_->HighFr; }
    RtaCalibration Calibration() const;
    RtaReadoutOptions ReadoutOptions() const;
    const RtaReadouts& Readouts() const { return readouts_; }
    const CLogFreqAxis& Axis() const { return axis_; }
    const float* Levels() const { return L_; }
    const float* Power() const { return P_; }
    const float* CompensatedPower() const { return Pc_; }
    double MaxLevel() const { return maxLevel_; }
    double LevelOffset() const { return RtaLevelOffset(Calibration()); }
    int FftLength() const { return n_; }
    int Bins() const { return n_ / 2; }
    float SampleRate() const { return fs_; }
    float Df() const { return df_; }
    int WindowType() const { return windowType_; }
    int AveragingType() const { return averagingType_; }
    int AverageCount() const { return k_; }
    int BlockCount() const { return blocks_; }
    bool RightChannel() const { return rightChannel_; }
    bool MicInUse() const { return micInUse_ != 0; }
    float FullScale() const { return fullScale_; }
    int LinearCursor() const { return linCursor_; }
    int LogCursor() const { return logCursor_; }

    // Sets the acquisition values directly (used before the first block and by tests). A cursor
    // not placed yet, or beyond the bins of this length, goes to the first bin on the axis.
    void SetAcquisition(int n, float fs, int windowType, int averagingType);

private:
    // A lasting change: into the settings and, for a model on its own copy, its record.
    template <typename T>
    void Store(T RtaViewSettings::*field, T value) {
        s_->*field = value;
        if (record_ && record_ != s_)
            record_->*field = value;
    }
    void SetShownPair(float low, float high, bool stored);
    void PlaceCursorsOnAxis();

    struct FrequencyPair {
        float low;
        float high;
    };
    RtaViewSettings own_;
    RtaViewSettings* s_;
    RtaViewSettings* record_ = nullptr;
    std::optional<FrequencyPair> unstoredPair_;
    float* P_;
    float* Pc_;
    float* L_;
    int useComp_ = 0;
    const float* compDb_ = nullptr;
    const float* compPower_ = nullptr;
    CFrCompData* compCurve_ = nullptr;

    int n_ = 0;
    float fs_ = 0;
    float df_ = 1;
    int windowType_ = 0;
    int averagingType_ = 0;
    int k_ = 1;
    bool restart_ = true;
    int blocks_ = 0;
    bool rightChannel_ = false;
    float fullScale_ = 1;
    int micInUse_ = 0;
    float micSensitivity_ = 1;

    CLogFreqAxis axis_;
    CLogFreqAxis overlayAxis_;
    CSpectrumOverlay* overlay_ = nullptr;
    bool showDifference_ = false;
    int levelsAxisType_ = -1;
    int levelsB_ = -1;
    bool recomputeLevels_ = true;
    double maxLevel_ = -200;
    RtaReadouts readouts_;
    const GeneratorSettings* gen_ = nullptr; // the document's, set by TakeBlock

    int fitTopRequests_ = 0;
    int linCursor_ = 0;
    int logCursor_ = 0;
    int keyStep_ = 1;
};
