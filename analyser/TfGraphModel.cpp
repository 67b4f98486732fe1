// analyser/TfGraphModel.cpp — curves, cursor and legend of a transfer-function graph.
#include "analyser/TfGraphModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Overlay pen 0 draws the overlay and pen 1 the difference; Legend hands out the pens from 2 on to
// the fixed overlays.
GraphPenRef OverlayPen(int index) { return {GraphPenRef::Overlay, index}; }

bool OctaveAxis(int axis) { return axis == kTfAxisSmoothing || axis == kTfAxisBands; }

}  // namespace

TfGraphModel::TfGraphModel(TfViewModel* model, TargetFrMagArray* targets) : model_(model), targets_(targets) {}

FrequencyScale TfGraphModel::Scale() const {
    // Only the linear axis is linear; the smoothing and band axes share the logarithmic scale.
    return model_->AxisType() == kTfAxisLinear ? FrequencyScale::Linear : FrequencyScale::Logarithmic;
}

std::string TfGraphModel::CursorReadout() const {
    return model_->FftLength() >= 4 ? model_->ReadoutText() : std::string();
}

bool TfGraphModel::CursorFrequency(double* frequency) const {
    // Below an FFT length of 4 there is no bin between DC and the end of the arrays, so there is
    // no cursor either; *frequency is then left untouched.
    if (model_->FftLength() < 4)
        return false;
    *frequency = model_->CursorFrequency();
    return true;
}

bool TfGraphModel::OverlayOrTargets() const {
    const bool overlay = model_->Overlay() && model_->Overlay()->Exists();
    return overlay || (targets_ && !targets_->empty());
}

bool TfGraphModel::TargetShown(const CTargetFrMag& t) const {
    // Type 2 is a curve fixed on the smoothing axis and type 3 one fixed on the band axis. Band
    // curves show on the band axis alone, smoothed ones on the other three, and other types on
    // every axis.
    if (model_->AxisType() == kTfAxisBands)
        return t.Type != 2;
    return t.Type != 3;
}

std::vector<GraphStroke> TfGraphModel::Strokes() const {
    std::vector<GraphStroke> strokes;
    const TfViewModel& m = *model_;
    if (m.FftLength() < 4)
        return strokes;
    const CSpectrumOverlay* overlay = m.Overlay() && m.Overlay()->Exists() ? m.Overlay() : nullptr;
    const bool difference = m.DifferenceShown();
    const int axis = m.AxisType();
    const int first = m.FirstShownBin();
    // EndShownBin is exclusive, the curve helper takes the last bin itself. The lower bound keeps
    // last from falling below first when the shown range is narrower than a bin.
    const int last = std::max(m.EndShownBin() - 1, first);
    if (!OctaveAxis(axis)) {
        if (overlay) {
            // The overlay keeps its own bin width, rate and length, which may differ from the
            // running measurement, so its bin range is worked out afresh by the rule of
            // FirstShownBin and EndShownBin. With a low limit of 20 Hz and a Df of 11.72 Hz the
            // division gives 1.7, hence bin 1.
            const int oFirst = std::max(1, int(m.LowFr() / overlay->Df));
            const int oEnd = overlay->Fs / 2 - 2 * overlay->Df > m.HighFr() ? int(m.HighFr() / overlay->Df)
                                                                            : overlay->N / 2 - 2;
            const float* levels = overlay->Levels();
            strokes.push_back({OverlayPen(0),
                               BinCurve(oFirst, std::max(oEnd - 1, oFirst), overlay->Df,
                                        [&](int i) { return double(levels[i]); }),
                               {}});
        }
        const float* levels = m.Magnitude();
        strokes.push_back({{}, BinCurve(first, last, m.Df(), [&](int i) { return double(levels[i]); }), {}});
        // DifferenceShown has made sure that both spectra have the same length and rate, so one
        // bin index means the same frequency in both.
        if (difference)
            strokes.push_back({OverlayPen(1), BinCurve(first, last, m.Df(), [&](int i) { return m.Difference(i); }), {}});
    } else {
        const CBandAnalyzer& bands = m.Bands();
        // Draws one analyser's bands in the form of the axis: a line through the centres for
        // smoothing, separate bars for octave bands.
        auto bandStroke = [&](GraphPenRef pen, const CBandAnalyzer& a, const std::function<double(int)>& level) {
            GraphStroke stroke{pen, {}, {}};
            const auto centre = [&](int i) { return double(a.Centre(i)); };
            if (axis == kTfAxisSmoothing)
                stroke.lines = PointCurve(a.Count(), centre, level);
            else
                BandBars(a.Count(), centre, level, m.Smoothing(), &stroke);
            strokes.push_back(std::move(stroke));
        };
        if (overlay) {
            const CBandAnalyzer& o = m.OverlayBands();
            bandStroke(OverlayPen(0), o, [&](int i) { return double(o.Value(i)); });
        }
        bandStroke({}, bands, [&](int i) { return double(bands.Value(i)); });
        // Difference(i) reads both analysers at the same index, so the curve is drawn only when
        // they hold equally many bands.
        if (difference && m.OverlayBands().Count() == bands.Count())
            bandStroke(OverlayPen(1), bands, [&](int i) { return m.Difference(i); });
    }
    if (targets_)
        for (const auto& t : *targets_) {
            if (!TargetShown(*t) || t->Count < 1)
                continue;
            GraphStroke stroke;
            // PenIndex 0 means an ordinary target. For fixed overlays it is the pen that the
            // latest Legend call stored, so a change of axis or of the list shows its new pens
            // only after Legend has run.
            stroke.pen = t->PenIndex == 0 ? GraphPenRef{GraphPenRef::Target, 0} : OverlayPen(t->PenIndex);
            // A record's Count is not relied on alone: the shortest of Count, Freq and Mag bounds
            // the lambdas' indexing.
            const int count = std::min<int>(t->Count, int(std::min(t->Freq.size(), t->Mag.size())));
            const auto frequency = [&](int i) { return double(t->Freq[std::size_t(i)]); };
            const auto level = [&](int i) { return double(t->Mag[std::size_t(i)]); };
            // The stairs take the band width stored with the curve, not the view's present
            // setting, so a curve fixed at 1/3 octave keeps its steps when the view goes to 1/6.
            if (axis == kTfAxisBands && t->Type == 3 && t->BandsPerOctave > 0)
                stroke.lines = BandStaircase(count, frequency, level, t->BandsPerOctave);
            else
                stroke.lines = LimitedCurve(count, frequency, level);
            strokes.push_back(std::move(stroke));
        }
    return strokes;
}

std::vector<LegendEntry> TfGraphModel::Legend(const GraphColors& colors) {
    if (!OverlayOrTargets())
        return {};
    std::vector<LegendEntry> entries = {{"Magn", colors.plot1}};
    if (model_->Overlay() && model_->Overlay()->Exists())
        entries.push_back({"Over", colors.overlay[0]});
    if (model_->DifferenceShown())
        entries.push_back({"Diff", colors.overlay[1]});
    if (!targets_)
        return entries;
    int targetNumber = 0, fixedNumber = 0;
    const bool bands = model_->AxisType() == kTfAxisBands;
    for (auto& t : *targets_) {
        char text[16];
        if (t->Type != 2 && t->Type != 3) {
            std::snprintf(text, sizeof text, "Tgt%d", ++targetNumber);
            entries.push_back({text, colors.target});
            continue;
        }
        // A fixed overlay that belongs to the other kind of axis gets no row, uses up no number
        // and keeps the pen it had.
        if (bands != (t->Type == 3))
            continue;
        // The n-th fixed overlay takes the third overlay pen on, n mod 13, and keeps it.
        const int slot = 2 + fixedNumber % 13;
        // Stored in the record because Strokes reads it from there. The slot is taken before the
        // number is raised: Fov1 gets slot 2, Fov13 slot 14 and Fov14 slot 2 again.
        t->PenIndex = slot;
        std::snprintf(text, sizeof text, "Fov%d", ++fixedNumber);
        // The colour table may be shorter than the run of slots; those beyond its end share the
        // last colour.
        entries.push_back({text, colors.overlay[std::min(slot, kOverlayColorCount - 1)]});
    }
    return entries;
}

void TfGraphModel::PlaceCursorAtPixel(int x) {
    TfViewModel& m = *model_;
    if (OctaveAxis(m.AxisType())) {
        // The neighbour frequencies are unused on the octave axes, where PlaceCursor looks up the
        // band of the middle one, so zeros will do.
        m.PlaceCursor(0, XToFrequency(x), 0);
        return;
    }
    if (m.AxisType() == kTfAxisLinear) {
        // The columns on either side form the window in which the cursor may snap to a peak; many
        // bins can fall on one pixel column.
        m.PlaceCursor(XToFrequency(x - 1), XToFrequency(x), XToFrequency(x + 1));
        return;
    }
    // The logarithmic axis snaps between the geometric means of neighbouring columns.
    const double at = m.ClampLogFrequency(XToFrequency(x));
    // On a logarithmic axis the geometric mean is the point halfway between two columns: for 1000
    // and 1010 Hz it is about 1004.99 Hz.
    const double before = std::sqrt(XToFrequency(x - 1) * XToFrequency(x));
    const double after = std::sqrt(XToFrequency(x) * XToFrequency(x + 1));
    m.PlaceCursor(before, at, after);
}
