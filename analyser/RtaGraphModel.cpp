// analyser/RtaGraphModel.cpp — captions, curves, cursor and legend of the analyser's graph.
#include "analyser/RtaGraphModel.h"

#include "analyser/RtaTargets.h"
#include "core/RtaDocData.h"

#include <algorithm>
#include <cmath>

namespace {

// Index 0 draws the overlay and 1 the difference; targets with a non-zero PenIndex use that index.
GraphPenRef OverlayPen(int index) { return {GraphPenRef::Overlay, index}; }

}  // namespace

RtaGraphModel::RtaGraphModel(RtaModel* model, RtaDocData* document) : model_(model), document_(document) {}

// The fractional-octave axes (2 and 3) count as logarithmic too; only type 0 is linear.
FrequencyScale RtaGraphModel::Scale() const {
    return model_->Settings().FrAxisType == 0 ? FrequencyScale::Linear : FrequencyScale::Logarithmic;
}

std::string RtaGraphModel::CursorReadout() const {
    return model_->Bins() >= 4 ? model_->CursorText() : std::string();
}

std::vector<std::string> RtaGraphModel::ReadoutTexts() const {
    if (!document_)
        return {};
    return model_->ReadoutLine(document_->GenSettings);
}

// Below four bins it returns false and leaves *frequency untouched. A fractional-octave axis
// without points still returns true, with 0 Hz.
bool RtaGraphModel::CursorFrequency(double* frequency) const {
    if (model_->Bins() < 4)
        return false;
    double fc = 0;
    if (model_->Settings().FrAxisType >= 2) {
        const CLogFreqAxis& axis = model_->Axis();
        // The axis cursor can lie past the last point, so it is limited to Count() - 1 before the
        // lookup.
        if (axis.Count() > 0)
            fc = axis.Frequency(std::min(axis.Cursor(), axis.Count() - 1));
    } else {
        fc = model_->CursorBin() * model_->Df();
    }
    *frequency = fc;
    return true;
}

std::vector<GraphStroke> RtaGraphModel::Strokes() const {
    std::vector<GraphStroke> strokes;
    const RtaModel& m = *model_;
    const RtaViewSettings& s = m.Settings();
    const int bins = m.Bins();
    // From here on a null pointer stands both for no overlay object and for one that holds no
    // spectrum.
    const CSpectrumOverlay* overlay = m.Overlay() && m.Overlay()->Exists() ? m.Overlay() : nullptr;
    const bool difference = m.DifferenceShown();
    if (bins >= 4 && s.FrAxisType <= 1) {
        if (overlay) {
            // The overlay may have been taken with another length or rate, so its bin range comes
            // from its own Df and Fs. With a high limit of 20000 Hz and Df 10, last is 2000 - 1 =
            // 1999, the last bin below the limit.
            const int overlayBins = overlay->N / 2;
            const int first = std::max(1, int(std::floor(m.LowFr() / overlay->Df)));
            const int last = m.HighFr() > overlay->Fs / 2 - 2 * overlay->Df
                                 ? overlayBins - 2
                                 : std::min(int(std::ceil(m.HighFr() / overlay->Df)) - 1, overlayBins - 2);
            const float* levels = overlay->Levels();
            strokes.push_back({OverlayPen(0), BinCurve(first, last, overlay->Df, [&](int i) { return double(levels[i]); }), {}});
        }
        const int first = m.FirstShownBin();
        const int last = std::min(m.LastShownBin(), bins - 1);
        const float* levels = m.Levels();
        strokes.push_back({{}, BinCurve(first, last, m.Df(), [&](int i) { return double(levels[i]); }), {}});
        // Reuses the spectrum's bin range for the overlay's levels, which holds because
        // DifferenceShown requires the overlay to match the model's length and rate.
        if (difference)
            strokes.push_back({OverlayPen(1), BinCurve(first, last, m.Df(), [&](int i) { return m.Difference(i); }), {}});
    } else if (bins >= 4) {
        // Turns one axis into a stroke: a connected line through the points for smoothing (type
        // 2), bars for bands (type 3), where BandBars fills the stroke through the pointer.
        auto axisStroke = [&](GraphPenRef pen, const CLogFreqAxis& axis, const std::function<double(int)>& level) {
            GraphStroke stroke{pen, {}, {}};
            const auto centre = [&](int i) { return double(axis.Frequency(i)); };
            if (s.FrAxisType == 2)
                stroke.lines = PointCurve(axis.Count(), centre, level);
            else
                BandBars(axis.Count(), centre, level, s.Smoothing, &stroke);
            strokes.push_back(std::move(stroke));
        };
        if (overlay) {
            const CLogFreqAxis& o = m.OverlayAxis();
            axisStroke(OverlayPen(0), o, [&](int i) { return double(o.Value(i)); });
        }
        const CLogFreqAxis& axis = m.Axis();
        axisStroke({}, axis, [&](int i) { return double(axis.Value(i)); });
        // Difference reads both axes at the same index, so their point counts must agree.
        if (difference && m.OverlayAxis().Count() == axis.Count())
            axisStroke(OverlayPen(1), axis, [&](int i) { return m.Difference(i); });
    }
    // Runs even with fewer than four bins, so targets can be drawn before there is a spectrum.
    AddTargets(&strokes);
    return strokes;
}

void RtaGraphModel::AddTargets(std::vector<GraphStroke>* strokes) const {
    if (!document_)
        return;
    const RtaViewSettings& s = model_->Settings();
    const int density = s.SpectrumMode == 2;
    for (const auto& t : document_->TargetSpectra) {
        if (!TargetShownOnAxis(*t, s.FrAxisType, density) || t->Count < 1)
            continue;
        GraphStroke stroke;
        stroke.pen = t->PenIndex == 0 ? GraphPenRef{GraphPenRef::Target, 0} : OverlayPen(t->PenIndex);
        // The smallest of the stored count and both vector sizes, so that neither lambda reads
        // past its vector: Count 31 with 31 frequencies and 30 magnitudes gives 30.
        const int count = std::min<int>(t->Count, int(std::min(t->Freq.size(), t->Mag.size())));
        const auto frequency = [&](int i) { return double(t->Freq[i]); };
        const auto level = [&](int i) { return double(t->Mag[i]); };
        // Steps are drawn only for a type 3 target with its own pen on the band axis;
        // BandsPerOctave must be positive to give the steps a width.
        if (t->PenIndex != 0 && t->Type == 3 && s.FrAxisType == 3 && t->BandsPerOctave > 0)
            stroke.lines = BandStaircase(count, frequency, level, t->BandsPerOctave);
        else
            stroke.lines = LimitedCurve(count, frequency, level);
        strokes->push_back(std::move(stroke));
    }
}

std::vector<LegendEntry> RtaGraphModel::Legend(const GraphColors& colors) {
    const bool targets = document_ && !document_->TargetSpectra.empty();
    const bool overlay = model_->Overlay() && model_->Overlay()->Exists();
    // A spectrum on its own needs no legend; "Magn" is listed only when there is something to tell
    // it from.
    if (!overlay && !targets)
        return {};
    std::vector<LegendEntry> entries = {{"Magn", colors.plot1}};
    if (overlay)
        entries.push_back({"Over", colors.overlay[0]});
    if (model_->DifferenceShown())
        entries.push_back({"Diff", colors.overlay[1]});
    if (targets) {
        const RtaViewSettings& s = model_->Settings();
        // A colour index beyond the palette takes the last overlay colour instead of reading past
        // the array.
        for (const TargetLegendEntry& t : TargetLegend(document_->TargetSpectra, s.FrAxisType, s.SpectrumMode == 2))
            entries.push_back({t.Text, t.ColourIndex == 0 ? colors.target
                                                          : colors.overlay[std::min(t.ColourIndex, kOverlayColorCount - 1)]});
    }
    return entries;
}

void RtaGraphModel::PlaceCursorAtPixel(int x) {
    RtaModel& m = *model_;
    const int axisType = m.Settings().FrAxisType;
    if (axisType >= 2) {
        m.PlaceCursorAtFrequency(float(XToFrequency(x)));
        return;
    }
    // Gives the frequency under a pixel. On the logarithmic axis it is kept within the bins and
    // the shown range; the floor of 1e-6 keeps log10 defined when the pixel maps to zero or below.
    auto at = [&](int px) {
        const float f = float(XToFrequency(px));
        if (axisType == 1)
            return m.ClampLogFrequency(std::log10(std::max(f, 1e-6f)));
        return f;
    };
    // The neighbouring pixels bound the search, as one pixel can cover many bins.
    m.SnapCursor(at(x - 1), at(x), at(x + 1));
}
