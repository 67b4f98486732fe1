// fr/DftFrGraphModel.h — the DFT frequency-response graph in numbers: the response it shows,
// its axes by plot kind with fits and steps, the drawn bin range, the curves (one stroke a
// pixel column), the process-wide overlay, the cursor with its peak-snapping mouse placement
// and the keys (no wx).
#pragma once

#include "core/ViewSettingsRecords.h"
#include "fr/DftFrResponse.h"
#include "ui/FrequencyGraphModel.h"

#include <string>
#include <vector>

struct PirAnalysisSettings;

class DftFrGraphModel : public FrequencyGraphModel {
public:
    // Axes, units, plot kind and options from the settings record; the record is written
    // whenever the user changes one of them.
    explicit DftFrGraphModel(FrViewSettings* settings);

    // The gated spectrum when the window opens, and again after a repeated measurement.
    bool TakeData(const PirHeader& header, const float* spectrum, const PirAnalysisSettings& analysis);
    bool SetResponse(const PirHeader& header, const float* spectrum, int fftLength, int gatedLength);
    DftFrResponse& Response() { return response_; }
    const DftFrResponse& Response() const { return response_; }
    FrViewSettings& Settings() { return *settings_; }

    // What a paint does first: a changed delay for phase or a pending recompute computes the
    // curves (a phase recompute resets the phase axis to -180 .. 180), a pending fit of the
    // shown axis is done, and the cursor is brought into the drawn bins.
    void PrepareDrawing(float storedDelayMs);

    // Geometry of the plot kind shown.
    float LowFrequency() const override { return lowFrequency_; }
    float HighFrequency() const override { return highFrequency_; }
    FrequencyScale Scale() const override { return FrequencyScale::Logarithmic; }
    float Top() const override;
    float Range() const override;
    float Bottom() const { return Top() - Range(); }
    // The client less cx at the left and right, 2.5 cy at the top and 3 cy at the bottom.
    void ComputeMargins(const IntRect& client, int textCx, int textCy) override;
    std::vector<AxisTick> YAxisTicks() const override;
    // Each division of the shown axis in halves for phase and group delay; the magnitude
    // steps in the family's count for the step and its height.
    std::vector<int> LevelSubGrid() const override;
    bool HasTickMarks() const override { return true; }
    std::string TitleText() const override { return {}; }
    std::string LevelCaption() const override;
    std::string CornerText() const override;
    std::string CursorReadout() const override;
    bool CursorFrequency(double* frequency) const override;

    // The bins drawn: from FirstBin() (bin 1 at least, and with the time-bandwidth
    // requirement not below the gate's resolution) to EndBin() exclusive.
    int FirstBin() const;
    int EndBin() const;
    // The band below the gate's resolution, marked along the bottom while the requirement is
    // off: x from the plot's left edge to the resolution frequency; false when the low limit
    // is not below it.
    bool UnresolvedBand(int* x0, int* x1) const;
    // In the magnitude + phase plot: the band of magnitude divisions the phase is drawn in,
    // from its bottom level up (2 divisions, 4 with 7 or more), and its labels at the right.
    bool PhaseBand(float* bottomLevel, float* height, int* divisions) const;
    std::vector<AxisTick> PhaseBandTicks() const;
    // The curve of the plot kind (plot pen 1), the phase band (pen 2), then the overlay (first
    // overlay pen) over its own bins when its kind matches.
    std::vector<GraphStroke> Strokes() const;
    bool ShowsOverlay() const;

    // Plot kind, units and the time-bandwidth requirement; each is stored at once.
    int PlotKind() const { return response_.PlotKind; }
    void SetPlotKind(int kind);
    int Units() const { return response_.Units; }
    void SetUnits(int units);
    bool TimeBandwidth() const { return timeBandwidth_; }
    void SetTimeBandwidth(bool on);

    // Axes.
    float MagnitudeTop() const { return magnitudeTop_; }
    float MagnitudeRange() const { return magnitudeRange_; }
    float PhaseTop() const { return phaseTop_; }
    float PhaseRange() const { return phaseRange_; }
    float GroupDelayTop() const { return groupDelayTop_; }
    float GroupDelayRange() const { return groupDelayRange_; }
    void SetMagnitudeAxis(float top, float range);
    void SetPhaseAxis(float top, float range);
    void SetGroupDelayAxis(float top, float range);
    void SetFrequencies(float low, float high);
    void FitMagnitude();
    void FitPhase();
    void FitGroupDelay();
    void FitCurrent();
    // A direction from the spins, keys and wheel; true when the axis changed.
    bool StepGraphTop(int dir);
    bool StepGraphRange(int dir);
    bool StepLowFrequency(int dir);
    bool StepHighFrequency(int dir);

    // Cursor (a bin) and keys. Left and right move by an accelerating step that a key
    // release resets; up and down step the top, with Ctrl the range.
    int CursorBin() const { return cursorBin_; }
    void SetCursorBin(int bin) { cursorBin_ = bin; }
    // The cursor to the peak near client x (the bins of the pixel column's neighbourhood):
    // largest magnitude, or largest absolute phase in the phase plot.
    bool CursorAtPixel(int x);
    enum class DftKey { Left, Right, Up, Down };
    bool OnKey(DftKey key, bool ctrl);
    void OnKeyUp() { keyStep_ = 1; }
    int KeyStep() const { return keyStep_; }

    std::string DocumentTitle;

private:
    void BringCursorIntoView();
    int Divisions() const;
    // The grid of the shown axis: its first line and step.
    void AxisGrid(float* first, float* step) const;
    // The first and end bins of a curve of bin width df over `bins` bins at rate fs.
    int FirstBinOf(double df) const;
    int EndBinOf(double df, double fs, int bins) const;

    FrViewSettings* settings_;
    DftFrResponse response_;
    float lowFrequency_ = 20;
    float highFrequency_ = 20000;
    float magnitudeTop_ = 20;
    float magnitudeRange_ = 50;
    float phaseTop_ = 180;
    float phaseRange_ = 360;
    float groupDelayTop_ = 50;
    float groupDelayRange_ = 100;
    bool timeBandwidth_ = false;
    bool fitMagnitude_ = true;
    bool fitGroupDelay_ = true;
    bool phaseRangeFromSettings_ = true;
    int cursorBin_ = 0;
    int keyStep_ = 1;
};
