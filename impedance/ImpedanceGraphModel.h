// impedance/ImpedanceGraphModel.h — what the impedance graph shows, in numbers (no wx): its
// layout, frequency and magnitude axes with the phase scale beside them, the curves as
// pixel strokes, the limits with their stepping and fit, and the texts it writes.
#pragma once

#include "ui/FrequencyGraphModel.h"

#include <string>
#include <vector>

class CImpCurve;
class DunxDocData;

namespace dunx {

struct ZPlotSettings;

class ImpedanceGraphModel : public FrequencyGraphModel {
public:
    // Starts from the stored limits; each accepted step or fit stores its value back.
    explicit ImpedanceGraphModel(ZPlotSettings& stored);

    float LowFrequency() const override { return low_; }
    float HighFrequency() const override { return high_; }
    FrequencyScale Scale() const override { return FrequencyScale::Logarithmic; }
    float Top() const override { return max_; }
    float Range() const override { return max_ - min_; }
    float MagnitudeMax() const { return max_; }
    float MagnitudeMin() const { return min_; }
    bool PhaseView() const { return phaseView_; }
    void SetPhaseView(bool on) { phaseView_ = on; }

    // Limits set by number (the setup dialog); these are not stored for the next start.
    void SetMagnitudeRange(float minimum, float maximum);
    void SetFrequencyRange(float low, float high);

    // On the 1, 2, ... 9, 10, 20, ... 100000 Hz series; true when the limit changed. The low
    // limit stays below half the high one, the high limit at least twice the low one.
    bool StepLowFrequency(int direction);   // <= 0 up, > 0 down
    bool StepHighFrequency(int direction);  // <= 0 up, > 0 down
    // Steps that grow with the value; the maximum keeps 0.1 ohm above the minimum, the
    // minimum 0.1 below the maximum and not below 0. True when the limit changed.
    bool StepMagnitudeMax(int direction);  // < 0 raises, >= 0 lowers
    bool StepMagnitudeMin(int direction);  // >= 0 raises, < 0 lowers
    // The largest magnitude (1.2 times it with the phase shown, so its band stays clear),
    // rounded down, plus 1 as the maximum; the smallest, rounded down, as the minimum when
    // it is below the current one.
    void FitGraphRange(const CImpCurve& curve);

    // The plot is the client less w + w/16 at the left and right and 3 h at the top and
    // bottom, with w, h the extent of "01234567" in the label font.
    void ComputeMargins(const IntRect& client, int textCx, int textCy) override;
    // Eleven magnitude lines from the minimum to the maximum, labelled "%7.2f" when the
    // range is at most 5 ohm, else "%7.1f".
    std::vector<AxisTick> YAxisTicks() const override;
    std::string TitleText() const override { return "Impedance"; }
    std::string LevelCaption() const override { return "|Z| (ohm)"; }
    static std::string PhaseTitle();  // "Phase (°)", UTF-8

    // The phase scale spans -360 .. 90 degrees over the plot's height, so -90 .. 90 fills its
    // upper 40 %; y is held near the plot like the magnitudes'.
    int PhaseToY(double degrees) const;
    // The labels "%6.1f" at -90, -45, 0, 45 and 90 degrees (no lines).
    std::vector<AxisTick> PhaseTicks() const;

    // The curves of the document in drawing order: overlay, targets, measured magnitude;
    // with the phase shown also the phases of the targets that have one and the measured
    // phase. Pens: overlay, target, plot 1 (magnitude) and plot 2 (measured phase).
    std::vector<GraphStroke> MagnitudeStrokes(const DunxDocData& doc) const;
    std::vector<GraphStroke> PhaseStrokes(const DunxDocData& doc) const;
    // x of the cursor line at the measured curve's cursor point; false for an empty curve.
    bool CursorLineX(const CImpCurve& curve, int* x) const;
    // A press or drag inside the plot moves the curve's cursor to the point nearest the
    // frequency under it; false outside the plot or for an empty curve.
    bool CursorAtPixel(int x, int y, CImpCurve& curve) const;

    using FrequencyGraphModel::CursorLineX;
    using FrequencyGraphModel::CursorReadout;
    // "Cursor: f Hz, |Z| Ohm[, phase deg]" of the curve's cursor point, with `statusText`
    // appended once and emptied.
    std::string CursorReadout(const CImpCurve& curve, std::string& statusText) const;
    // "Avg:Exp" for the exponential average, else "Avg:<frames>".
    static std::string AveragingText(int averagingType, int frames);

private:
    ZPlotSettings& stored_;
    float low_, high_, max_, min_;
    bool phaseView_;
};

}  // namespace dunx
