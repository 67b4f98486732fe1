// ir/StepResponse.cpp — running-sum step response, its overlay, exports and graph model.
#include "ir/StepResponse.h"

#include "platform/UserMessages.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <locale.h>
#include <memory>
#include <new>

namespace {

// Exported numbers use '.' whatever the user's locale; the CSV separator setting is
// applied on top when the lines are written.
std::string FormatC(const char* format, ...) {
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    const locale_t previous = uselocale(cLocale);
    char text[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    uselocale(previous);
    return text;
}

struct OverlayRecord {
    std::unique_ptr<float[]> samples;
    int count = 0;
    int sampleRate = 0;
};

OverlayRecord& Overlay() {
    static OverlayRecord overlay;
    return overlay;
}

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
// Overlay

void StepOverlay::Assign(const float* samples, int count, int sampleRate) {
    OverlayRecord& o = Overlay();
    o.samples.reset();
    o.count = 0;
    if (!samples || count <= 0)
        return;
    o.samples.reset(new (std::nothrow) float[static_cast<std::size_t>(count)]);
    if (!o.samples) {
        ShowMessage("Memory allocation failed!");
        return;
    }
    std::copy(samples, samples + count, o.samples.get());
    o.count = count;
    o.sampleRate = sampleRate;
}

void StepOverlay::Free() {
    Overlay().samples.reset();
    Overlay().count = 0;
}

const float* StepOverlay::Samples() { return Overlay().samples.get(); }
int StepOverlay::Count() { return Overlay().count; }
int StepOverlay::SampleRate() { return Overlay().sampleRate; }

// ---------------------------------------------------------------------------------------
// Exports

std::vector<std::string> StepExportLines(const float* step, int count, int sampleRate, bool csv) {
    constexpr float kFullScale = 1.0f;
    std::vector<std::string> lines;
    count = step ? std::max(count, 0) : 0;
    lines.reserve(static_cast<std::size_t>(count) + 5);
    if (csv) {
        lines.push_back(FormatC("NumSamples, %d", count));
        lines.push_back(FormatC("SamplingRate(Hz), %d", sampleRate));
        lines.push_back(FormatC("FullScale(V), %f", static_cast<double>(kFullScale)));
        lines.push_back("Time(s), StepResponse(V)");
    } else {
        lines.push_back("Step Response");
        lines.push_back(FormatC("NumSamples = %d", count));
        lines.push_back(FormatC("SamplingRate = %d Hz", sampleRate));
        lines.push_back(FormatC("FullScale = %f V", static_cast<double>(kFullScale)));
        lines.push_back("Time(s)             StepResponse(V)");
    }
    const float period = sampleRate > 0 ? 1.0f / static_cast<float>(sampleRate) : 0.0f;
    const char* format = csv ? "%E, %E" : "%E\t%E";
    for (int i = 0; i < count; ++i)
        lines.push_back(FormatC(format, static_cast<double>(static_cast<float>(i) * period),
                                static_cast<double>(step[i] * kFullScale)));
    return lines;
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
    amplitudeUnit_ = result_.stepPeak / 32768.0f;
    first_ = StepFirstShownSample(result_.impulsePeakIndex, result_.stepPeakIndex, n);
    verticalOffset_ = 0;
    verticalScale_ = kMaxVerticalScale;
    // The cursor starts on the plot's left edge, at the first shown sample.
    cursor_ = std::min(first_, std::max(n - 1, 0));
    cursorPixel_ = 0;
    marker_ = -1;
    samplesPerPixel_ = std::max(storedSamplesPerPixel, 1);
    if (storedSamplesPerPixel <= 1)
        pixelsPerSample_ = std::clamp(storedPixelsPerSample, 1, kMaxPixelsPerSample);
    else
        pixelsPerSample_ = 1;
}

bool StepGraphModel::OverlayDrawable() const {
    return StepOverlay::Samples() && StepOverlay::Count() > 0 && StepOverlay::SampleRate() == sampleRate_;
}

void StepGraphModel::BuildOverlayCurve(std::vector<IntPoint>& points) const {
    points.clear();
    if (!OverlayDrawable())
        return;
    const OverlayView view(*this, StepOverlay::Samples(), StepOverlay::Count());
    if (!view.Empty())
        view.BuildCurve(points);
}

bool StepGraphModel::OnHomeKey(bool ctrl) {
    if (ctrl)
        SetMarker(300);
    else
        SetCursor(300);
    return true;
}
