// fr/FrDistGraphModel.h — the graph of the frequency response with distortion in numbers: the
// analysis it shows, its magnitude axis with steps and fit, the logarithmic percentage axis
// at the right, the cursor with its read-out, the curves and legend rows (no wx).
#pragma once

#include "fr/FrDistAnalysis.h"
#include "fr/GatedFrGraphModel.h"

#include <string>
#include <vector>

// The percentage axis: a logarithmic axis of `decades` decades from 10^lowDecade over the
// band from the lowest magnitude grid line (yLow) up to the m-th grid line above it
// (yHigh), m the whole divisions that fit; the decades are doubled until the axis spans
// at least the decades from the lowest to the top percentage.
struct PercentAxis {
    int lowDecade = 0;
    int decades = 1;
    int yLow = 0;
    int yHigh = 0;
    std::vector<AxisTick> labels;    // at the decades, 3 pixels right of the plot
    std::vector<IntSegment> ticks;   // at the plot's right edge
};

class FrDistGraphModel : public GatedFrGraphModel {
public:
    static constexpr float kTopPercent = 100;

    explicit FrDistGraphModel(FrViewSettings* settings);

    // The analysis of the document's response at the gate positions of `params`.
    bool SetData(const PirHeader& header, const float* samples, int sampleCount, const FrDistParams& params);
    FrDistAnalysis& Analysis() { return analysis_; }
    const FrDistAnalysis& Analysis() const { return analysis_; }

    // What a paint does first: the curves when flagged (with the microphone curve while
    // "UseMicComp" is set), the fit when asked for, the cursor brought into the band shown.
    void PrepareDrawing();

    float Top() const override { return top_; }
    float Range() const override { return range_; }
    // cx at the left and right, 3 cy above and 4 cy below the plot.
    void ComputeMargins(const IntRect& client, int textCx, int textCy) override;
    std::vector<AxisTick> YAxisTicks() const override;
    std::string TitleText() const override { return {}; }
    std::string LevelCaption() const override;
    std::string CornerText() const override { return percentMode_ ? "D(%)" : ""; }
    // First read-out line: the cursor's frequency and magnitude; second: the shown harmonics
    // that exist at the cursor, as percentages or relative dB (empty when none).
    std::string CursorReadout() const override;
    std::vector<std::string> ReadoutTexts() const override;
    bool CursorFrequency(double* frequency) const override;

    // The magnitude sub-grid between the labelled lines; none in percentage mode.
    std::vector<int> LevelSubGrid() const override;
    PercentAxis MakePercentAxis() const;
    // y of a percentage on the axis (not clamped).
    double PercentToY(const PercentAxis& axis, double percent) const;

    // Curves in drawing order: the magnitude (plot pen 1) and, in dB mode, each shown
    // harmonic's level (overlay pens 1 .. 3); in percentage mode the harmonics are
    // PercentStrokes, to be clipped to the axis's band.
    std::vector<GraphStroke> Strokes() const;
    std::vector<GraphStroke> PercentStrokes(const PercentAxis& axis) const;
    // The legend rows: "Mg" then "H2".."H4" (dB) or "D2".."D4" (percentage) of the shown
    // harmonics, with the slot of the colour set (0 plot 1, k - 1 overlay k).
    std::vector<std::pair<std::string, int>> LegendRows() const;
    // The band below the time-bandwidth limit, marked while the time-bandwidth flag is off.
    bool UnresolvedBand(int* x0, int* x1) const override;
    // The first grid point drawn: at or above the time-bandwidth limit when the flag is on.
    int FirstDrawnPoint() const;

    // Axis steps (each stores the distortion graph's own top and range).
    float GridStep() const;
    bool StepGraphTop(int dir) override;
    bool StepGraphRange(int dir) override;
    void FitTop();
    void RequestFit() { fit_ = true; }
    void SetMagnitudeAxis(float top, float range);
    void SetFrequencies(float low, float high);

    // Options; each stores its setting and asks for the recomputation it needs.
    void SetSmoothing(int ns);
    void SetUnit(int unit);
    void AddLevelOffset(float db) { analysis_.AddLevelOffset(db); }
    bool PercentMode() const { return percentMode_; }
    void SetPercentMode(bool on);
    float LowestPercent() const { return lowestPercent_; }
    void SetLowestPercent(float percent) { lowestPercent_ = percent; }
    bool ShowsHarmonic(int k) const { return show_[k - 2]; }
    void SetShowHarmonic(int k, bool on) { show_[k - 2] = on; }
    void SetTimeBandwidth(bool on) { timeBandwidth_ = on; }

    // Cursor.
    int CursorIndex() const { return cursor_; }
    void SetCursorIndex(int index);
    bool CursorAtPixel(int x, int y) override;

    std::vector<std::string> ExportLines(bool csv) const;

protected:
    bool StepCursor(int direction) override;

private:
    int PointAtOrAbove(float frequency) const;

    FrDistAnalysis analysis_;
    float top_;
    float range_;
    bool percentMode_;
    float lowestPercent_;
    bool show_[3];
    int cursor_ = 0;
    bool fit_ = true;
};
