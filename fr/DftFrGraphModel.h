// fr/DftFrGraphModel.h — the DFT frequency-response graph in numbers: the response it shows,
// its axes by plot kind with fits and steps, the drawn bin range, the curves (one stroke a
// pixel column), the process-wide overlay, the cursor with its peak-snapping mouse placement
// and the keys (no wx).
#pragma once

#include "fr/DftFrResponse.h"
#include "fr/PlotKindGraphModel.h"

#include <string>
#include <vector>

struct PirAnalysisSettings;

class DftFrGraphModel : public PlotKindGraphModel {
public:
    // Axes, units, plot kind and options from the settings record; the record is written
    // whenever the user changes one of them.
    explicit DftFrGraphModel(FrViewSettings* settings);

    // The gated spectrum when the window opens, and again after a repeated measurement.
    bool TakeData(const PirHeader& header, const float* spectrum, const PirAnalysisSettings& analysis);
    bool SetResponse(const PirHeader& header, const float* spectrum, int fftLength, int gatedLength) override;
    DftFrResponse& Response() { return response_; }
    const DftFrResponse& Response() const { return response_; }

    // What a paint does first: a changed delay for phase or a pending recompute computes the
    // curves (a phase recompute resets the phase axis to -180 .. 180), a pending fit of the
    // shown axis is done, and the cursor is brought into the drawn bins.
    void PrepareDrawing(float storedDelayMs);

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
    bool UnresolvedBand(int* x0, int* x1) const override;
    // In the magnitude + phase plot: the band of magnitude divisions the phase is drawn in,
    // from its bottom level up (2 divisions, 4 with 7 or more), and its labels at the right.
    bool PhaseBand(float* bottomLevel, float* height, int* divisions) const;
    std::vector<AxisTick> PhaseBandTicks() const;
    // The curve of the plot kind (plot pen 1), the phase band (pen 2), then the overlay (first
    // overlay pen) over its own bins when its kind matches.
    std::vector<GraphStroke> Strokes() const;
    bool ShowsOverlay() const;

    // Plot kind and units; each is stored at once.
    int PlotKind() const override { return response_.PlotKind; }
    int PressureUnit() const override { return response_.Units; }
    void SetPressureUnit(int units) override;

    void FitMagnitude() override;
    void FitPhase() override;
    void FitGroupDelay() override;

    // Cursor (a bin) and keys. Left and right move by an accelerating step that a key
    // release resets; up and down step the top, with Ctrl the range.
    int CursorBin() const { return cursorBin_; }
    void SetCursorBin(int bin) { cursorBin_ = bin; }
    // The cursor to the peak near client x (the bins of the pixel column's neighbourhood):
    // largest magnitude, or largest absolute phase in the phase plot.
    bool CursorAtPixel(int x);
    // The mouse places the cursor inside the plot only; a drag follows it beyond the edges.
    bool CursorAtPixel(int x, int y) override;
    bool DragCursorTo(int x, int /*y*/) override { return CursorAtPixel(x); }

protected:
    void TakePlotKind(int kind) override;
    // The group-delay top steps by a tenth of the range, whatever the grid.
    int GroupDelayTopSteps() const override { return 10; }
    bool StepCursor(int direction) override;

private:
    void BringCursorIntoView();
    // The first and end bins of a curve of bin width df over `bins` bins at rate fs.
    int FirstBinOf(double df) const;
    int EndBinOf(double df, double fs, int bins) const;

    DftFrResponse response_;
    int cursorBin_ = 0;
};
