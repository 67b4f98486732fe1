// ir/StepResponse.cpp — running-sum step response, its exports and graph model.
#include "ir/StepResponse.h"

#include "ui/DrawableValues.h"

#include <algorithm>
#include <cmath>

namespace {

// The family's curve drawn over other samples with the same view.
class OverlayView : public GraphModel {
public:
    OverlayView(const GraphModel& view, const float* samples, int count) : GraphModel(view) {
        data_ = samples;
        count_ = count;
        last_ = std::min(last_, count - 1);
    }
    bool Empty() const { return !data_ || count_ <= 0 || first_ > last_; }
};

}  // namespace

StepResult ComputeStepResponse(const float* h, int n, int cursor, float* step) {
    StepResult r;
    if (!h || !step || n <= 0)
        return r;
    float largest = 0;
    for (int i = 0; i < n; ++i)
        if (std::fabs(h[i]) > largest) {
            largest = std::fabs(h[i]);
            r.impulsePeakIndex = i;
        }
    // A cursor set before the impulse (on its onset) starts the sum there, so that noise
    // before the arrival does not build up into an offset.
    if (cursor > 0 && cursor < r.impulsePeakIndex) {
        r.startIndex = cursor;
        std::fill(step, step + cursor, 0.0f);
    }
    float peak = 0;
    float sum = 0;
    for (int i = r.startIndex; i < n; ++i) {
        sum += h[i];
        step[i] = sum;
        if (std::fabs(sum) > peak) {
            peak = std::fabs(sum);
            r.stepPeakIndex = i;
        }
    }
    r.stepPeak = std::max(peak, 0.0625f);
    return r;
}

int StepFirstShownSample(int impulsePeakIndex, int stepPeakIndex, int n) {
    if (impulsePeakIndex > n / 2 - 300)
        return impulsePeakIndex;
    if (stepPeakIndex > 300 && stepPeakIndex < n / 2)
        return stepPeakIndex - 300;
    return 0;
}

// ---------------------------------------------------------------------------------------
// Exports

std::vector<std::string> StepExportLines(const float* step, int count, int sampleRate, bool csv) {
    constexpr float kFullScale = 1.0f;
    RecordExportLayout layout;
    layout.title = "Step Response";
    layout.hasFullScale = true;
    layout.fullScale = kFullScale;
    layout.columns = csv ? "Time(s), StepResponse(V)" : "Time(s)             StepResponse(V)";
    return RecordExportLines(layout, step ? count : 0, sampleRate, csv, [&](int i) {
        return std::pair{ExportSampleTime(i, sampleRate), static_cast<double>(step[i] * kFullScale)};
    });
}

// ---------------------------------------------------------------------------------------
// Graph model

StepGraphModel::StepGraphModel() {
    Title = "Step response";
    YUnit = "V/V";
}

void StepGraphModel::SetRecord(const float* samples, int count, int sampleRate, int headerCursor,
                               int storedSamplesPerPixel, int storedPixelsPerSample) {
    const int n = samples ? std::max(count, 0) : 0;
    step_.assign(static_cast<std::size_t>(n), 0.0f);
    result_ = ComputeStepResponse(samples, n, headerCursor, step_.data());
    SetData(step_.data(), n, sampleRate, 1.0f, true);
    // A step that runs to infinity keeps the scale of its finite part.
    const float stepPeak = std::isfinite(result_.stepPeak) ? result_.stepPeak
                                                           : std::max(LargestFiniteMagnitude(step_.data(), n), 0.0625f);
    amplitudeUnit_ = stepPeak / 32768.0f;
    first_ = StepFirstShownSample(result_.impulsePeakIndex, result_.stepPeakIndex, n);
    verticalOffset_ = 0;
    verticalScale_ = kMaxVerticalScale;
    // The cursor starts on the plot's left edge, at the first shown sample.
    cursor_ = std::min(first_, std::max(n - 1, 0));
    cursorPixel_ = 0;
    marker_ = -1;
    RestoreZoom(storedSamplesPerPixel, storedPixelsPerSample);
}

bool StepGraphModel::OverlayDrawable() const {
    return StepOverlay::DrawableAt(sampleRate_);
}

void StepGraphModel::BuildOverlayCurve(std::vector<IntPoint>& points) const {
    points.clear();
    if (!OverlayDrawable())
        return;
    const OverlayView view(*this, StepOverlay::Samples(), StepOverlay::Count());
    if (!view.Empty())
        view.BuildCurve(points);
}
