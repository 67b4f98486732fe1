// fr/PlotKindGraphModel.h — the gated-response graphs that show one plot kind at a time
// (magnitude, magnitude + phase, phase, group delay; the smoothed and the DFT graph): the
// axis of each kind with its limits, grid, fit and steps, all stored in the settings record
// as the user changes them (no wx).
#pragma once

#include "fr/FrResponse.h"
#include "fr/GatedFrGraphModel.h"

#include <vector>

struct PirHeader;

class PlotKindGraphModel : public GatedFrGraphModel {
public:
    // Frequency limits, magnitude and group-delay axes from the record; a stored plot kind
    // outside 1 .. 4 is stored back as the magnitude.
    explicit PlotKindGraphModel(FrViewSettings* settings);

    virtual int PlotKind() const = 0;
    void SetPlotKind(int kind);
    void SetTimeBandwidth(bool on);
    // The pressure unit of a calibrated magnitude (kFrDbRe20uPaPerV ..), stored at once.
    virtual int PressureUnit() const = 0;
    virtual void SetPressureUnit(int unit) = 0;
    // The gated spectrum again, after a repeated measurement.
    virtual bool SetResponse(const PirHeader& header, const float* spectrum, int fftLength, int gatedLength) = 0;

    // Geometry of the plot kind shown.
    float Top() const override;
    float Range() const override;
    float Bottom() const { return Top() - Range(); }
    // The client less cx at the left and right, 2.5 cy at the top and 3 cy at the bottom.
    void ComputeMargins(const IntRect& client, int textCx, int textCy) override;

    // Axes.
    float MagnitudeTop() const { return magnitudeTop_; }
    float MagnitudeRange() const { return magnitudeRange_; }
    float PhaseTop() const { return phaseTop_; }
    float PhaseRange() const { return phaseRange_; }
    float GroupDelayTop() const { return groupDelayTop_; }
    float GroupDelayRange() const { return groupDelayRange_; }
    float MagnitudeDivision() const;
    void SetMagnitudeAxis(float top, float range);
    void SetPhaseAxis(float top, float range);
    void SetGroupDelayAxis(float top, float range);
    void SetFrequencies(float low, float high);
    virtual void FitMagnitude() = 0;
    virtual void FitPhase() = 0;
    virtual void FitGroupDelay() = 0;
    void FitCurrent();
    void RequestMagnitudeFit() { fitMagnitude_ = true; }
    bool StepGraphTop(int dir) override;
    bool StepGraphRange(int dir) override;

protected:
    // The response's own copy of a new plot kind.
    virtual void TakePlotKind(int kind) = 0;
    // Whether the phase axis is the unwrapped one, with its own stored pair and limits.
    virtual bool PhaseUnwrapped() const { return false; }
    // The parts of the range one step of the group-delay top moves by.
    virtual int GroupDelayTopSteps() const { return Divisions(); }
    int Divisions() const;
    // The grid of the shown axis: its first line and step.
    void AxisGrid(float* first, float* step) const;
    // The labelled grid lines of the shown axis in `format`.
    std::vector<AxisTick> GridTicks(const char* format) const;
    static const char* GroupDelayLabelFormat(float range);
    // What a paint does once a fit of the shown axis has been asked for; an unwrapped phase
    // axis that is not fitted is held within its limits.
    void FitShownAxisOnce();
    void ClampUnwrappedPhaseAxis();

    float magnitudeTop_ = 20;
    float magnitudeRange_ = 50;
    float phaseTop_ = 180;
    float phaseRange_ = 360;
    float groupDelayTop_ = 50;
    float groupDelayRange_ = 100;
    bool fitMagnitude_ = true;
    bool fitPhase_ = true;
    bool fitGroupDelay_ = true;
};
