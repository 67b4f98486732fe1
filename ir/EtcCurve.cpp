// ir/EtcCurve.cpp — envelope by the analytic signal, the ETC overlay, exports and graph model.
#include "ir/EtcCurve.h"

#include "core/SampleBuffers.h"
#include "dsp/Fft.h"
#include "dsp/FirFilter.h"
#include "dsp/SpectrumUtils.h"
#include "platform/UserMessages.h"
#include "ui/AxisHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <new>

namespace {

constexpr double kPi = 3.14159265358979323846;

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

}  // namespace

int EtcTransformLength(int n) {
    n = std::clamp(n, 2, kEtcMaxSamples);
    return NextPow2(static_cast<unsigned>(n));
}

int EtcSpeechCutoffBin(int sampleRate, int transformLength) {
    if (sampleRate <= 0)
        return 0;
    const float binWidth = static_cast<float>(sampleRate) / static_cast<float>(transformLength);
    return static_cast<int>(300.0f / binWidth);
}

float EtcBinWeight(int type, int k, int transformLength, int speechCutoffBin) {
    if (type == kEtcUniform)
        return 1.0f;
    const int half = transformLength / 2 - 1;
    float w = half > 0 ? static_cast<float>(0.5 + 0.5 * std::cos(kPi * k / half)) : 1.0f;
    if (type == kEtcSpeech && k < speechCutoffBin)
        w *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * k / speechCutoffBin));
    return w;
}

void ComputeEtcInBuffers(const float* x, float* e, int n, int type, int fs, float* work1, float* work2) {
    n = std::min(n, kEtcMaxSamples);
    if (n <= 0)
        return;
    if (type == kEtcCausal) {
        float* h = work2;
        HilbertFir(n, x, h);
        float largest = -240.0f;
        for (int i = 0; i < n; ++i) {
            const float power = x[i] * x[i] + h[i] * h[i];
            e[i] = 10.0f * std::log10(std::max(power, 1e-24f));
            largest = std::max(largest, e[i]);
        }
        for (int i = 0; i < n; ++i)
            e[i] -= largest;
        return;
    }

    const int N = EtcTransformLength(n);
    const int k300 = EtcSpeechCutoffBin(fs, N);
    float* X = work1;
    float* H = work2;
    std::copy(x, x + n, X);
    std::fill(X + n, X + N, 0.0f);
    RealFft(X, N);

    // -j times each positive-frequency bin is the spectrum of the Hilbert transform.
    H[0] = 0;
    H[1] = 0;
    for (int k = 1; k < N / 2; ++k) {
        const float w = EtcBinWeight(type, k, N, k300);
        H[2 * k] = w * X[2 * k + 1];
        H[2 * k + 1] = -w * X[2 * k];
    }
    RealIfft(H, N);

    X[0] = 0;
    X[1] = 0;
    for (int k = 1; k < N / 2; ++k) {
        const float w = EtcBinWeight(type, k, N, k300);
        X[2 * k] *= w;
        X[2 * k + 1] *= w;
    }
    RealIfft(X, N);

    float largest = -200.0f;
    for (int i = 0; i < n; ++i) {
        const float power = X[i] * X[i] + H[i] * H[i];
        e[i] = 10.0f * std::log10(std::max(power, 1e-20f));
        largest = std::max(largest, e[i]);
    }
    for (int i = 0; i < n; ++i)
        e[i] -= largest;
}

void ComputeEtc(const float* samples, float* envelope, int count, int windowType, int sampleRate) {
    float* left = GetLeftCaptureBuffer();
    float* right = GetRightCaptureBuffer();
    if (left && right) {
        ComputeEtcInBuffers(samples, envelope, count, windowType, sampleRate, left, right);
        return;
    }
    const std::size_t length = static_cast<std::size_t>(std::max(EtcTransformLength(count), count));
    std::vector<float> work1(length);
    std::vector<float> work2(length);
    ComputeEtcInBuffers(samples, envelope, count, windowType, sampleRate, work1.data(), work2.data());
}

// ---------------------------------------------------------------------------------------
// Overlay

void EtcOverlay::Assign(const float* samples, int count, int sampleRate) {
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

void EtcOverlay::Free() {
    Overlay().samples.reset();
    Overlay().count = 0;
}

const float* EtcOverlay::Samples() { return Overlay().samples.get(); }
int EtcOverlay::Count() { return Overlay().count; }
int EtcOverlay::SampleRate() { return Overlay().sampleRate; }

// ---------------------------------------------------------------------------------------
// Exports

std::vector<std::string> EtcExportLines(const float* envelope, int count, int sampleRate, bool csv) {
    std::vector<std::string> lines;
    count = envelope ? std::max(count, 0) : 0;
    lines.reserve(static_cast<std::size_t>(count) + 3);
    if (csv) {
        lines.push_back(FormatC("NumSamples, %d", count));
        lines.push_back(FormatC("SamplingRate(Hz), %d", sampleRate));
        lines.push_back("Time(s), Envelope(dB)");
    } else {
        lines.push_back(FormatC("NumSamples = %d", count));
        lines.push_back(FormatC("SamplingRate = %d Hz", sampleRate));
        lines.push_back("Time(s)         Envelope(dB)");
    }
    // The time step is rounded to single precision first, as the read-outs use it.
    const float step = sampleRate > 0 ? 1.0f / static_cast<float>(sampleRate) : 0.0f;
    const char* format = csv ? "%E, %8.2f" : "%E\t%8.2f";
    for (int i = 0; i < count; ++i)
        lines.push_back(FormatC(format, static_cast<double>(step * static_cast<float>(i)),
                                static_cast<double>(envelope[i])));
    return lines;
}

// ---------------------------------------------------------------------------------------
// Graph model

EtcGraphModel::EtcGraphModel() {
    Title = "Impulse response envelope (dB)";
    YUnit = "dB";
}

void EtcGraphModel::SetRecord(const float* samples, int count, int sampleRate, int recordKind, int windowType,
                              int storedSamplesPerPixel, int storedPixelsPerSample) {
    const int n = samples ? std::clamp(count, 0, kEtcMaxSamples) : 0;
    envelope_.assign(static_cast<std::size_t>(n), 0.0f);
    if (n > 0)
        ComputeEtc(samples, envelope_.data(), n, windowType, sampleRate);
    // The marker stays across a change of window; cursor and view start afresh.
    SetData(envelope_.data(), n, sampleRate, 1.0f, false);
    Title = recordKind == 0 ? "Normalized envelope (dB)" : "Impulse response envelope (dB)";
    first_ = 0;
    cursor_ = 0;
    cursorPixel_ = 0;
    samplesPerPixel_ = storedSamplesPerPixel > 0 ? storedSamplesPerPixel : 1;
    pixelsPerSample_ = samplesPerPixel_ > 1 ? 1 : std::clamp(storedPixelsPerSample, 1, kMaxPixelsPerSample);
}

int EtcGraphModel::LevelY(float db) const {
    const float clamped = std::clamp(db, -rangeDb_, 0.0f);
    const int h = PlotHeight();
    return static_cast<int>(std::lround(-static_cast<double>(clamped) / rangeDb_ * h));
}

void EtcGraphModel::BuildColumns(const float* data, int count, std::vector<IntPoint>& points) const {
    points.clear();
    if (!data || count <= 0)
        return;
    const int w = PlotWidth();
    const int p = std::max(pixelsPerSample_, 1);
    const int s = std::max(samplesPerPixel_, 1);
    const int limit = std::min(count - 1, last_);
    long long index = first_;
    for (int x = 0; x < w && index <= limit; x += p, index += s) {
        const int end = static_cast<int>(std::min<long long>(index + s - 1, limit));
        float largest = data[index];
        for (int i = static_cast<int>(index) + 1; i <= end; ++i)
            largest = std::max(largest, data[i]);
        points.push_back({x, LevelY(largest)});
    }
}

void EtcGraphModel::BuildEnvelopeCurve(std::vector<IntPoint>& points) const {
    BuildColumns(envelope_.data(), static_cast<int>(envelope_.size()), points);
}

bool EtcGraphModel::OverlayDrawable() const {
    return EtcOverlay::Samples() && EtcOverlay::Count() > 0 && EtcOverlay::SampleRate() == sampleRate_;
}

void EtcGraphModel::BuildOverlayCurve(std::vector<IntPoint>& points) const {
    points.clear();
    if (!OverlayDrawable())
        return;
    BuildColumns(EtcOverlay::Samples(), std::min(EtcOverlay::Count(), count_), points);
}

std::vector<AxisTick> EtcGraphModel::YAxisTicks() const {
    std::vector<AxisTick> ticks;
    int decimals = 0;
    const double step = GetNiceAxisStep(rangeDb_, &decimals);
    const char* format = decimals <= 0 ? "%.0f" : decimals == 1 ? "%.1f" : "%.2f";
    const int n = static_cast<int>(rangeDb_ / step);
    for (int i = 0; i <= n; ++i) {
        const double value = -i * step;
        if (value < -rangeDb_ - step * 1e-6)
            break;
        char label[32];
        std::snprintf(label, sizeof label, format, value == 0 ? 0.0 : value);
        ticks.push_back({layout_.plot.top + LevelY(static_cast<float>(value)), value, label});
    }
    return ticks;
}

std::string EtcGraphModel::CursorReadout() const {
    if (count_ <= 0)
        return {};
    char text[96];
    std::snprintf(text, sizeof text, "Cursor: %7.3f dB, %8.3f ms  (%d) ", static_cast<double>(envelope_[cursor_]),
                  cursor_ * static_cast<double>(msPerSample_), cursor_);
    return text;
}

std::string EtcGraphModel::GateReadout() const {
    if (!HasMarker())
        return {};
    const int gate = std::abs(marker_ - cursor_);
    const double gateMs = gate * static_cast<double>(msPerSample_);
    char text[96];
    if (gateInMetres_)
        std::snprintf(text, sizeof text, "  Gate: %.3fms (%.2f cm@%dm/s)", gateMs, soundSpeed_ * gateMs / 10,
                      static_cast<int>(std::lround(soundSpeed_)));
    else
        std::snprintf(text, sizeof text, "      Gate: %8.3f ms  (%d) ", gateMs, gate);
    return text;
}

bool EtcGraphModel::OnHomeKey(bool ctrl) {
    if (ctrl)
        SetMarker(300);
    else
        SetCursor(300);
    return true;
}
