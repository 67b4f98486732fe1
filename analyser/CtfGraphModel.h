// analyser/CtfGraphModel.h — the dual-channel transfer-function graph in numbers: the
// shared response graph with the phase and coherence strips (no wx).
#pragma once

#include "analyser/CtfModel.h"
#include "analyser/TfGraphModel.h"

class CtfGraphModel : public TfGraphModel {
public:
    CtfGraphModel(CtfModel* model, TargetFrMagArray* targets);

    // Whether the strips are drawn: on the linear, logarithmic and smoothing axes, the
    // phase only while no overlay and no target exists.
    bool PhaseStripShown() const;
    bool CoherenceStripShown() const;
    // Divisions of the strips: 2 on a short grid, and for the coherence also beside an
    // overlay or targets; else 4.
    int StripDivisions(bool coherence) const;
    // The level (dB) at which a strip value is drawn: the strip runs from the first grid
    // line up by its divisions in grid steps.
    double PhaseLevel(double degrees) const;
    double CoherenceLevel(double coherence) const;

    // A label of a strip at pixel row y (its vertical centre): the phase labels stand left-
    // aligned in the margin right of the plot; the coherence labels are right-aligned 5 px
    // inside the plot's right edge, opaque on the graph background in the plot3 colour.
    struct StripLabel {
        std::string text;
        int y;
        bool insidePlot;
    };
    // The caption ("Ph (°)", "Coh") one grid step above its strip, then the values at their
    // levels: every division of the phase from -180 to 180 degrees, the coherence's from
    // its first division up to 1.
    std::vector<StripLabel> StripLabels() const;

    // Curves in drawing order: the shared ones, then phase and coherence.
    std::vector<GraphStroke> Strokes() const override;

private:
    CtfModel* ctf_;
};
