// ir/EtcCurve.cpp — envelope by the analytic signal, its exports and graph model.
#include "ir/EtcCurve.h"
#include "dsp/MathConstants.h"

#include "core/SampleBuffers.h"
#include "dsp/Fft.h"
#include "dsp/FirFilter.h"
#include "dsp/SpectrumUtils.h"
#include "ui/AxisHelpers.h"
#include "ui/DrawableValues.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {


}  // namespace

// Computes a record's envelope in dB from the signal and its Hilbert transform, shifts it so that
// the peak lies at 0 dB, and turns it into export lines and plot points. ComputeEtc finds work
// space and ComputeEtcInBuffers does the maths, by a FIR filter for the causal type and by FFT for
// the others. EtcGraphModel keeps the result: SetRecord fills it, and the curve and readout
// methods read it afterwards. The transform length is a power of two, so 1000 samples need 1024.
int EtcTransformLength(int n) {
    n = std::clamp(n, 2, kEtcMaxSamples);
    return NextPow2(static_cast<unsigned>(n));
}

// Truncates to the bin at or below 300 Hz: 48000 Hz over 4096 points gives bins of 11.72 Hz and
// 300 / 11.72 = 25.6, so 25. A rate of 0 gives 0, which switches the speech taper off.
int EtcSpeechCutoffBin(int sampleRate, int transformLength) {
    if (sampleRate <= 0)
        return 0;
    const float binWidth = static_cast<float>(sampleRate) / static_cast<float>(transformLength);
    return static_cast<int>(300.0f / binWidth);
}

// Half a cosine falls from 1 at bin 0 to 0 at bin half; with a transform of 8, half is 3 and bins
// 1 to 3 weigh 0.75, 0.25 and 0.
float EtcBinWeight(int type, int k, int transformLength, int speechCutoffBin) {
    if (type == kEtcUniform)
        return 1.0f;
    const int half = transformLength / 2 - 1;
    float w = half > 0 ? static_cast<float>(0.5 + 0.5 * std::cos(kPi * k / half)) : 1.0f;
    // Below the cutoff a second half cosine rises from 0 at bin 0; the test on k also keeps a
    // cutoff of 0 out of the division.
    if (type == kEtcSpeech && k < speechCutoffBin)
        w *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * k / speechCutoffBin));
    return w;
}

// For the FFT types both work buffers must hold the full transform length, not just n; the causal
// type uses work2 alone.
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
    // Slots 0 and 1 lie outside the bin pairs, which start at slot 2. They are cleared in both
    // spectra, so signal and Hilbert transform are built from the same bins.
    H[1] = 0;
    for (int k = 1; k < N / 2; ++k) {
        const float w = EtcBinWeight(type, k, N, k300);
        // Multiplying a + jb by -j gives b - ja: at weight 1 a bin of 3 + 4j becomes 4 - 3j.
        H[2 * k] = w * X[2 * k + 1];
        H[2 * k + 1] = -w * X[2 * k];
    }
    RealIfft(H, N);

    // X is weighted in place only now, because H had to be built from the unweighted spectrum;
    // otherwise its weights would count twice.
    X[0] = 0;
    X[1] = 0;
    for (int k = 1; k < N / 2; ++k) {
        const float w = EtcBinWeight(type, k, N, k300);
        X[2 * k] *= w;
        X[2 * k + 1] *= w;
    }
    RealIfft(X, N);

    // The start matches the floor of 1e-20 in power, so a silent record comes out at about 0 dB
    // throughout.
    float largest = -200.0f;
    for (int i = 0; i < n; ++i) {
        const float power = X[i] * X[i] + H[i] * H[i];
        e[i] = 10.0f * std::log10(std::max(power, 1e-20f));
        largest = std::max(largest, e[i]);
    }
    for (int i = 0; i < n; ++i)
        e[i] -= largest;
}

// Borrows the two capture buffers as work space, which overwrites what they held, and allocates
// its own when either is missing.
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
// Exports

std::vector<std::string> EtcExportLines(const float* envelope, int count, int sampleRate, bool csv) {
    RecordExportLayout layout;
    layout.columns = csv ? "Time(s), Envelope(dB)" : "Time(s)         Envelope(dB)";
    layout.valueFormat = "%8.2f";
    return RecordExportLines(layout, envelope ? count : 0, sampleRate, csv, [&](int i) {
        return std::pair{ExportSampleTime(i, sampleRate), static_cast<double>(envelope[i])};
    });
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
    RestoreZoom(storedSamplesPerPixel, storedPixelsPerSample);
}

// 0 dB lies at the top and -rangeDb_ at the bottom: with a range of 60 and a height of 300, -15 dB
// gives 75 and -90 dB gives 300.
int EtcGraphModel::LevelY(float db) const {
    const float clamped = std::clamp(db, -rangeDb_, 0.0f);
    const int h = PlotHeight();
    // A level that is NaN has no place: it lies at the bottom, with the lowest levels.
    return RoundedPixelWithin(-static_cast<double>(clamped) / rangeDb_ * h, 0, std::max(h, 0), std::max(h, 0));
}

// Each point shows the largest level of its samplesPerPixel_ samples, so a narrow peak survives
// zooming out: at 4 samples per pixel the point that starts at index 8 covers 8 to 11. The last
// group is cut at last_ or the end of the data.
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
        float smallest;
        float largest;
        SampleExtremes(data + index, end - static_cast<int>(index) + 1, &smallest, &largest);
        points.push_back({x, LevelY(largest)});
    }
}

void EtcGraphModel::BuildEnvelopeCurve(std::vector<IntPoint>& points) const {
    BuildColumns(envelope_.data(), static_cast<int>(envelope_.size()), points);
}

bool EtcGraphModel::OverlayDrawable() const {
    return EtcOverlay::DrawableAt(sampleRate_);
}

void EtcGraphModel::BuildOverlayCurve(std::vector<IntPoint>& points) const {
    points.clear();
    if (!OverlayDrawable())
        return;
    // An overlay longer than the record is cut at count_.
    BuildColumns(EtcOverlay::Samples(), std::min(EtcOverlay::Count(), count_), points);
}

std::vector<AxisTick> EtcGraphModel::YAxisTicks() const {
    std::vector<AxisTick> ticks;
    int decimals = 0;
    const double step = GetNiceAxisStep(rangeDb_, &decimals);
    const char* format = decimals <= 0 ? "%.0f" : decimals == 1 ? "%.1f" : "%.2f";
    // A range of 60 with a step of 10 gives n = 6 and seven ticks, from 0 to -60.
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
    // The marker may lie on either side of the cursor, so the gate is the distance without its
    // sign.
    const int gate = std::abs(marker_ - cursor_);
    const double gateMs = gate * static_cast<double>(msPerSample_);
    char text[96];
    // Metres per second times milliseconds over 10 is centimetres: 340 m/s for 5 ms gives 340 * 5
    // / 10 = 170 cm.
    if (gateInMetres_)
        std::snprintf(text, sizeof text, "  Gate: %.3fms (%.2f cm@%dm/s)", gateMs, soundSpeed_ * gateMs / 10,
                      static_cast<int>(std::lround(soundSpeed_)));
    else
        std::snprintf(text, sizeof text, "      Gate: %8.3f ms  (%d) ", gateMs, gate);
    return text;
}
