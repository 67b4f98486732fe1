// spl/OctaveSplGraphModel.h — what the octave SPL graph shows, in numbers: the record's ten
// band levels (a staircase without a rating scheme, a line through the band centres with
// one), the shown overlays in their colours, the curve family of the selected rating scheme
// with the labels that fit, the band cursor's read-out, and the level axis kept in the
// octave meter's settings (no wx).
#pragma once

#include "spl/OctaveSplData.h"
#include "ui/BandLevelGraphModel.h"

#include <string>
#include <vector>

// One curve of a rating family: its polyline, and its label 4 px right of its last point,
// vertically centred on it, when the label's top lies strictly inside the plot.
struct RatingCurve {
    std::vector<IntSegment> lines;
    std::string label;
    int labelX = 0;
    int labelY = 0;  // the last point's y
    bool labelShown = false;
};

class OctaveSplGraphModel : public BandLevelGraphModel {
public:
    // Binds the level axis to the octave meter's top and range.
    OctaveSplGraphModel();
    // The record shown and the overlays beside it (neither owned).
    void Attach(const COctaveSplData* record, const COverlaySet<COctaveSplData>* overlays);
    const COctaveSplData* Record() const { return record_; }
    const COverlaySet<COctaveSplData>* Overlays() const { return overlays_; }
    void SetScheme(int scheme) { scheme_ = scheme; }
    int Scheme() const { return scheme_; }

    std::string TitleText() const override { return "Octave SPL"; }
    std::string LevelCaption() const override { return "dB"; }
    std::string XUnitText() const override { return "Frequency band (Hz)"; }
    // "Cursor: %7.1f Hz, %.2f dB" of the cursor band.
    std::vector<std::string> ReadoutTexts() const override;

    // The record, then each shown overlay in its overlay pen.
    std::vector<GraphStroke> Strokes() const;
    // The selected scheme's curve family (none for scheme 0); with NCB the two vibration
    // lines come last, without labels. `labelHeight` is the height of "NCB10".
    std::vector<RatingCurve> RatingCurves(int labelHeight) const;

private:
    std::vector<IntSegment> Spectrum(const double* levels) const;

    const COctaveSplData* record_ = nullptr;
    const COverlaySet<COctaveSplData>* overlays_ = nullptr;
    int scheme_ = 1;
    int always_ = 1;
};
