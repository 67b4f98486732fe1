// analyser/TranSpectrumGraphModel.cpp — curves, cursor and read-outs of the record spectrum's graph.
#include "analyser/TranSpectrumGraphModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Turns the record model's levels into strokes, tick labels and read-outs, and a mouse position
// back into a cursor. Settings, bins and axis points are all read through model_, so the picture
// is only as current as the model's last level calculation. Axis types 0 and 1 draw straight from
// FFT bins, while the others draw the points of a smoothed axis. PlaceCursorAtPixel is the one
// method here that changes the model.
FrequencyScale TranSpectrumGraphModel::Scale() const {
    return model_->Settings().FrAxisType == 0 ? FrequencyScale::Linear : FrequencyScale::Logarithmic;
}

std::vector<AxisTick> TranSpectrumGraphModel::YAxisTicks() const {
    std::vector<AxisTick> ticks = FrequencyGraphModel::YAxisTicks();
    const char* format = Range() < 2 ? "%6.2f" : "%6.1f";
    char label[32];
    for (AxisTick& tick : ticks) {
        std::snprintf(label, sizeof label, format, tick.value);
        tick.label = label;
    }
    return ticks;
}

std::vector<std::string> TranSpectrumGraphModel::ReadoutTexts() const {
    if (!model_->Settings().ShowRms || !model_->HasSpectrum())
        return {};
    return {model_->FormatRmsText()};
}

bool TranSpectrumGraphModel::CursorFrequency(double* frequency) const {
    if (!model_->HasSpectrum())
        return false;
    *frequency = model_->CursorFrequency();
    return true;
}

std::vector<GraphStroke> TranSpectrumGraphModel::Strokes() const {
    std::vector<GraphStroke> strokes;
    const TranSpectrumModel& m = *model_;
    if (!m.HasSpectrum())
        return strokes;
    const TranViewSettings& s = m.Settings();
    const CSpectrumOverlay* overlay = m.Overlay() && m.Overlay()->Exists() ? m.Overlay() : nullptr;
    const GraphPenRef overlayPen{GraphPenRef::Overlay, 0};
    if (s.FrAxisType <= 1) {
        if (overlay) {
            // An overlay of another length or rate is drawn over its own bins.
            const int bins = overlay->N / 2;
            const float df = overlay->Df;
            // Rounding down starts the curve at or just below the left limit, so it reaches the
            // edge; bin 0 (DC) is left out.
            const int first = std::max(1, int(std::floor(s.LowFr / df)));
            // With Fs 48000 and N 4096, Df is 11.72 Hz: a limit of 20000 Hz gives end 1706 and
            // last 1705, while 24000 Hz falls back to bins - 2 and gives last 2045.
            const int end = overlay->Fs / 2 - 2 * df > s.HighFr ? int(std::floor(s.HighFr / df)) : bins - 2;
            const int last = std::min(end, bins - 2) - 1;
            const float* levels = overlay->Levels();
            strokes.push_back({overlayPen, BinCurve(first, last, df, [&](int i) { return double(levels[i]); }), {}});
        }
        const float* levels = m.Levels();
        strokes.push_back(
            {{}, BinCurve(m.FirstDrawnBin(), m.LastDrawnBin(), m.Df(), [&](int i) { return double(levels[i]); }), {}});
        return strokes;
    }
    auto axisStroke = [&](GraphPenRef pen, const CLogFreqAxis& axis) {
        GraphStroke stroke{pen, {}, {}};
        const auto centre = [&](int i) { return double(axis.Frequency(i)); };
        const auto level = [&](int i) { return double(axis.Value(i)); };
        if (s.FrAxisType == 2)
            stroke.lines = PointCurve(axis.Count(), centre, level);
        else
            BandBars(axis.Count(), centre, level, s.Smoothing, &stroke);
        strokes.push_back(std::move(stroke));
    };
    if (overlay)
        axisStroke(overlayPen, m.OverlayAxis());
    axisStroke({}, m.Axis());
    return strokes;
}

void TranSpectrumGraphModel::PlaceCursorAtPixel(int x) {
    TranSpectrumModel& m = *model_;
    switch (m.Settings().FrAxisType) {
    case 0:
        m.SnapCursorLinear(XToFrequency(x - 1), XToFrequency(x), XToFrequency(x + 1));
        break;
    case 1:
        // The floor of 1e-9 keeps log10 finite for a zero or negative frequency; SnapCursorLog
        // then brings the value back inside the shown limits.
        m.SnapCursorLog(std::log10(std::max(XToFrequency(x), 1e-9)), [this](int px) { return XToFrequency(px); },
                        [this](double f) { return FrequencyToX(f); });
        break;
    default:
        m.PlaceCursorAtFrequency(XToFrequency(x));
        break;
    }
}
