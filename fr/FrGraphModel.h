// fr/FrGraphModel.h — the smoothed frequency-response graph in numbers: the response it
// computes, its axes by plot kind with fits and steps, cursor and keys, the curves,
// overlays, targets and impedance overlays it draws, and the edits and overlay commands of
// its window (no wx).
#pragma once

#include "fr/FrOverlays.h"
#include "fr/FrResponse.h"
#include "fr/PlotKindGraphModel.h"

#include <string>
#include <vector>

struct PirAnalysisSettings;

// The phase choices kept in the record's four phase-display flags.
inline int& FrUnwrapSetting(FrViewSettings& s) { return s.PhaseDisplay[0]; }
inline int& FrPhaseKindSetting(FrViewSettings& s) { return s.PhaseDisplay[1]; }
inline int& FrExcessGroupDelaySetting(FrViewSettings& s) { return s.PhaseDisplay[3]; }

// A polyline of client pixels; a break in a curve (a value that is not finite) starts a
// new one.
using FrPolyline = std::vector<IntPoint>;

class FrGraphModel : public PlotKindGraphModel {
public:
    explicit FrGraphModel(FrViewSettings* settings);

    // Binds the gated spectrum when the window opens; the phase axis and plot kind come from
    // the settings record. False when nothing could be bound.
    bool InitResponse(const PirHeader& header, const float* spectrum, const PirAnalysisSettings& analysis);
    // After a repeated measurement.
    bool SetResponse(const PirHeader& header, const float* spectrum, int fftLength, int gatedLength) override;
    FrResponse& Response() { return response_; }
    const FrResponse& Response() const { return response_; }

    // What a drawing does first: the edited state's rule (kind 1 keeps the edited curve,
    // another kind leaves the state and recomputes), a changed delay for phase, a pending
    // recomputation, the fit of the shown axis once it is asked for, and the cursor brought
    // into the shown band.
    void PrepareDrawing(float storedDelayMs);

    std::vector<AxisTick> YAxisTicks() const override;
    std::string TitleText() const override { return {}; }
    std::string LevelCaption() const override;
    std::string CornerText() const override;
    std::string CursorReadout() const override;
    bool CursorFrequency(double* frequency) const override;

    // Right-hand axes: the phase of the magnitude + phase view (-180 .. 180) and the
    // impedance axis of the magnitude view with impedance overlays.
    bool ShowsPhaseInMagnitude() const { return response_.PlotKind == kFrMagnitudePhase; }
    bool ShowsImpedanceAxis() const;
    std::vector<AxisTick> RightAxisTicks() const;

    // The curves in drawing order: the response (plot pen 1), the wrapped phase of the
    // magnitude + phase view (pen 2), the visible overlays (their slots), the visible targets
    // (target pen), then the impedance overlays. Each polyline is clipped by the window.
    struct Curve {
        GraphPenRef pen;
        std::vector<FrPolyline> lines;
    };
    std::vector<Curve> Curves() const;
    // The band the gate cannot resolve, marked at the bottom while the time-bandwidth option
    // is off: from the plot's left edge to x of the resolution frequency; false when the low
    // limit lies at or above it.
    bool UnresolvedBand(int* x0, int* x1) const override;
    // The curve of the plot kind, its first and last drawn points.
    int FirstDrawnPoint() const;
    int LastDrawnPoint() const;

    // Plot kind and options; each stores its setting and asks for what it needs.
    int PlotKind() const override { return response_.PlotKind; }
    int PressureUnit() const override { return response_.PressureUnit; }
    void SetPressureUnit(int unit) override;
    void SetUnwrap(bool on);
    // Phase kind 1, 2 or 3 toggled: on when it was another kind, else back to 0.
    void TogglePhaseKind(int kind);
    void SetExcessGroupDelay(bool on);
    // In the edited state only a coarser smoothing is accepted ("Only smaller resolution
    // is acceptable!"); it then re-smooths the edited curve. False when refused.
    bool SetSmoothing(int b);
    // Adds to the level offset and recomputes ("Scale level").
    void AddLevelOffset(float db);

    // Axes.
    float ImpedanceMin() const { return impedanceMin_; }
    float ImpedanceMax() const { return impedanceMax_; }
    void SetImpedanceAxis(float minimum, float maximum);
    // The phase axis from the stored unwrapped or wrapped pair.
    void ResetPhaseAxisFromSettings();
    void FitMagnitude() override;
    void FitPhase() override;
    void FitGroupDelay() override;

    // Cursor and keys.
    int CursorIndex() const { return cursorIndex_; }
    void SetCursorIndex(int index);
    // The cursor to the first grid point at or above the frequency of client x; false
    // outside the plot.
    bool CursorAtPixel(int x, int y) override;

    // Overlays and targets (the process-wide arrays of the plot kind).
    bool AddOverlay(int start, int end);
    bool AddOverlayWhole() { return AddOverlay(0, response_.Count()); }
    bool AddOverlayToCursor() { return AddOverlay(0, cursorIndex_); }
    bool AddOverlayFromCursor() { return AddOverlay(cursorIndex_, response_.Count()); }
    bool ReplaceOverlay(int n);
    void AddTargetResponse(const std::vector<float>& magnitudes, const std::vector<float>& phases);
    void AddUserTargetResponse(const std::vector<float>& freq, const std::vector<float>& magnitudes,
                               const std::vector<float>& phases);
    bool AddImpedanceOverlay(const std::vector<float>& freq, const std::vector<float>& magnitudes);
    void DeleteAllOverlays();
    void DeleteLastOverlay();
    void DeleteAllTargets();
    int GetOverlayCount() const;
    int GetVisibleOverlayCount() const;
    bool IsSameGrid(const CSavedFr& overlay) const;

    // Edits of the computed curves (refusals show their message and change nothing).
    bool ApplyBoxDiffraction(float widthMetres, int boxForm);
    bool PowerAverageOverlays();
    bool SubtractOverlay();
    bool SubtractFromOverlay();
    bool MergeOverlayBelow();
    bool MergeOverlayAbove();
    bool CutBelowCursor();
    bool CutAboveCursor();

protected:
    void TakePlotKind(int kind) override;
    bool PhaseUnwrapped() const override { return response_.Unwrap; }
    bool StepCursor(int direction) override;

private:
    bool OneVisibleOverlayOnGrid(CSavedFr** overlay) const;
    bool Subtract(bool fromOverlay);
    bool Merge(bool below);
    void BringCursorIntoView();
    FrPolyline Polyline(int first, int last, const float* freq, const float* values, float bottom, float top) const;
    int ValueToY(double value, float bottom, float top) const;

    FrResponse response_;
    float impedanceMin_ = 0;
    float impedanceMax_ = 50;
    int cursorIndex_ = 0;
};
