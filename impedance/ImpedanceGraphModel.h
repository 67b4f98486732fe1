// impedance/ImpedanceGraphModel.h — what the impedance graph shows, in numbers (no wx): its
// frequency and magnitude limits with their stepping and fit, and the texts it writes.
#pragma once

#include <string>

class CImpCurve;

namespace dunx {

struct ZPlotSettings;

class ImpedanceGraphModel {
public:
    // Starts from the stored limits; each accepted step or fit stores its value back.
    explicit ImpedanceGraphModel(ZPlotSettings& stored);

    float LowFrequency() const { return low_; }
    float HighFrequency() const { return high_; }
    float MagnitudeMax() const { return max_; }
    float MagnitudeMin() const { return min_; }
    bool PhaseView() const { return phaseView_; }
    void SetPhaseView(bool on) { phaseView_ = on; }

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
