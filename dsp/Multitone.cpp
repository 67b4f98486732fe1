// dsp/Multitone.cpp — multitone and DIM builders, the filter curve file, presets and spline.
#include "dsp/Multitone.h"
#include "dsp/MathConstants.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "dsp/GeneratorSettings.h"
#include "dsp/Fft.h"
#include "dsp/FrequencyAxis.h"
#include "dsp/Random.h"
#include "platform/TextLines.h"
#include "platform/TextNumbers.h"
#include "platform/UserMessages.h"

namespace {


// Ascending order matters: type 2 copies only the first entries, so a lower sample rate drops
// tones from the top.
const float kFixedTones[17] = {100,  200,  300,  400,  500,  630,  800,  1000, 1250,
                               1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000};

// Phase steps (in units of -2 pi / 7) of the 38 tones of type 3.
const int kType3Phases[38] = {4, 0, 0, 0, 0, 0, 6, 0, 1, 2, 3, 1, 3, 5, 0, 2, 6, 2, 5,
                              1, 4, 0, 4, 1, 5, 2, 4, 2, 0, 5, 3, 4, 3, 2, 1, 0, 2, 6};

// Rounds to the nearest bin by adding one half and truncating, which suits frequencies from 0 up.
// With df = 48000/32768 = 1.4648 Hz, 1000 Hz is bin 682.67, so 683, which lies at 1000.5 Hz.
int ToneBin(float f, float df) { return int(f / df + 0.5f); }

// Frequencies are stored as floats; beyond this they would become infinite.
constexpr double kMaxCurveFrequency = 3.0e38;

} // namespace

// Works in the frequency domain: each tone gets one unit-magnitude bin, and an inverse transform
// turns the spectrum into the samples. Tones on whole bins complete whole cycles in the sequence,
// so it repeats without a jump. `work` holds the spectrum, then the unscaled signal, and serves
// again for the filter pass.
int GenerateMultitone(GeneratorSettings* setup, float* work) {
    const int n = setup->SequenceLength;
    const float fs = float(setup->SampleRate);
    const float df = fs / n;
    const int b = std::max(1, setup->MultitoneRes);
    const float r = float(std::pow(2.0, 1.0 / b));
    // Neighbours at f and f*r lie f*(r-1) apart, so from this frequency up they are at least 2.1
    // bins apart and round to different bins. For b = 3 and df = 1.4648 Hz that is about 11.8 Hz.
    const float lowest = df * 2.1f / (r - 1);
    const int type = setup->MultitoneType;

    if (type == 4) return GenerateDimSignal(setup, work);

    // Only tone bins are written below, so anything left in the buffer would sound as extra tones.
    std::fill(work, work + n, 0.0f);

    float list[kMaxMultitoneTones];
    int count = 0;
    if (type == 0) {
        // The user's range is narrowed to what the sequence can carry: not below the spacing
        // limit, nor above 93% of half the sample rate, 22320 Hz at 48 kHz.
        count = ListBandCentres(b, df, std::max(lowest, setup->MultitoneFlow),
                                std::min(0.93f * (fs / 2), setup->MultitoneFhigh), list, kMaxMultitoneTones);
    } else if (type == 1) {
        count = ListBandCentres(b, df, lowest, 0.93f * (fs / 2), list, kMaxMultitoneTones);
    } else if (type == 2) {
        // The top tone falls with the sample rate: 8000 Hz with 17 tones, 6300 with 16, 4000 with
        // 14 and 3150 with 13.
        count = fs > 16000 ? 17 : fs > 11025 ? 16 : fs > 8000 ? 14 : 13;
        std::copy(kFixedTones, kFixedTones + count, list);
    } else {
        count = 38;
        for (int k = 0; k < count; ++k) list[k] = 100.0f * (k + 1);
    }

    for (int k = 0; k < count; ++k) {
        const int m = ToneBin(list[k], df);
        // Records the bin's frequency, not the nominal one. It is stored before the range test, so
        // a skipped tone keeps its place in the list and still counts.
        setup->Tones[k] = m * df;
        // Phases spread the tones' peaks in time; if all were 0 the cosines would add up at sample
        // 0. Outside type 3 the phase is 0 for k = 0 and pi*ln 2 = 2.18 rad for k = 1.
        const float phase = type == 3 ? -(2 * kPiF / 7) * kType3Phases[k] : kPiF * k * std::log(float(k + 1));
        if (m < 1 || m >= n / 2) continue; // outside the packed spectrum's bins
        // Bin m occupies slots 2m and 2m+1. The test above keeps slots 0 and 1 untouched and the
        // last write at n-1 or below.
        work[2 * m] = std::cos(phase);
        work[2 * m + 1] = std::sin(phase);
    }
    setup->NumTones = count;

    RealIfft(work, n);
    float rms = 0, peak = 0, crest = 0;
    SignalStats(work, n, &rms, &peak, &crest);
    // Sets the rms to the generator amplitude; the peak limit two lines on takes precedence. With
    // amplitude 0.25 and a crest factor of 5 the peak would be 1.25, so the scale drops until the
    // peak is 0.999 and the rms about 0.2.
    float scale = rms > 0 ? GetGenAmplitude() / rms : 0.0f;
    if (type == 0) scale *= 0.8f;
    if (scale * peak >= 1) scale = 0.999f / peak;
    float* out = setup->OutputBuffer;
    for (int i = 0; i < n; ++i) out[i] = work[i] * scale;

    CMultitoneFilter* filter = GetMultitoneFilter();
    // The filter shapes the already scaled signal, so its gains change the final level instead of
    // being normalised away.
    if (type == 0 && setup->MultitoneUseFilter && !filter->Name().empty() && filter->PointCount() > 0) {
        std::copy(out, out + n, work);
        RealFft(work, n);
        for (int k = 0; k < count; ++k) {
            const int m = ToneBin(setup->Tones[k], df);
            if (m < 1 || m >= n / 2) continue;
            // Level in dB to amplitude factor: -20 dB gives 0.1. Scaling both slots alike keeps
            // the tone's phase.
            const float g = float(std::pow(10.0, filter->GetGainAt(m * df) / 20));
            work[2 * m] *= g;
            work[2 * m + 1] *= g;
        }
        RealIfft(work, n);
        std::copy(work, work + n, out);
        // Measured again because positive gains can raise the peak. This also makes the published
        // last crest factor that of the filtered signal.
        SignalStats(out, n, &rms, &peak, &crest);
        if (peak >= 1)
            for (int i = 0; i < n; ++i) out[i] *= 0.999f / peak;
    }
    return 1;
}

// Builds both parts as pure sines, in the imaginary slots only, so the harmonics line up into a
// square wave. The level comes from the record's Level, not from the generator amplitude.
int GenerateDimSignal(GeneratorSettings* setup, float* work) {
    const int fs = setup->SampleRate;
    if (fs < 32000) {
        // The 15 kHz sine needs a sample rate of at least 32 kHz; nothing is built or played.
        ShowMessage("Generator setup error: DIM test signal needs samplerate >= 32000");
        return 0;
    }
    const int n = setup->SequenceLength;
    const float a = float(std::pow(10.0, setup->Level / 20));
    const float df = float(fs) / n;
    std::fill(work, work + n, 0.0f);

    const int sineBin = ToneBin(15000, df);
    int count = 0;
    // A quarter of the square wave's fundamental, 0.6366, which sets the 4:1 mix of the two parts.
    if (sineBin < n / 2) work[2 * sineBin + 1] = 0.15915494f; // 1/(2 pi)
    setup->Tones[count++] = sineBin * df;
    const int g = ToneBin(3180, df);
    // Steps through odd harmonics only, so l / g is exactly 1, 3, 5 and so on. With 32768 samples
    // at 48 kHz, g is 2171 and the bins are 2171, 6513, 10855 and 15197. The g > 0 test prevents a
    // zero step and a division by zero.
    for (int l = g; g > 0 && l < n / 2 && count < kMaxMultitoneTones; l += 2 * g) {
        work[2 * l + 1] = 0.63661975f / float(l / g); // (2/pi)/k
        setup->Tones[count++] = l * df;
    }
    setup->NumTones = count;

    RealIfft(work, n);
    // The signed maximum is enough: a sum of sines over whole periods is odd, so its negative peak
    // is equally large.
    const float largest = *std::max_element(work, work + n);
    const float scale = largest > 0 ? a / largest : 0.0f;
    for (int i = 0; i < n; ++i) setup->OutputBuffer[i] = work[i] * scale;
    return 1;
}

// ---- spline ----

void SplineSetup(const float* x, const float* y, int n, float slope0, float slopeN, float* y2) {
    // A single point gets a zero second derivative; with no points y2 is not touched.
    if (n < 2) {
        if (n == 1) y2[0] = 0;
        return;
    }
    // Tridiagonal system for the second derivatives M: sub, diag, super, right-hand side.
    std::vector<double> sub(n, 0), diag(n, 1), super(n, 0), rhs(n, 0);
    // Differences are taken in double to limit cancellation. x must rise strictly, since a zero
    // width would divide by zero in slope.
    auto h = [&](int i) { return double(x[i + 1]) - x[i]; };
    auto slope = [&](int i) { return (double(y[i + 1]) - y[i]) / h(i); };
    // When this is skipped, the row keeps diag 1 and right-hand side 0, which forces a second
    // derivative of 0: the natural end.
    if (slope0 <= 9.9e29f) {
        diag[0] = h(0) / 3, super[0] = h(0) / 6, rhs[0] = slope(0) - slope0;
    }
    // Each inner row makes the first derivative continuous at its point. For x = 0, 1, 2 and y =
    // 0, 1, 0 with natural ends, diag is 2/3 and rhs is -2, so the middle second derivative is -3.
    for (int i = 1; i < n - 1; ++i) {
        sub[i] = h(i - 1) / 6;
        diag[i] = (h(i - 1) + h(i)) / 3;
        super[i] = h(i) / 6;
        rhs[i] = slope(i) - slope(i - 1);
    }
    if (slopeN <= 9.9e29f) {
        sub[n - 1] = h(n - 2) / 6, diag[n - 1] = h(n - 2) / 3, rhs[n - 1] = slopeN - slope(n - 2);
    }
    // Forward elimination and back substitution.
    for (int i = 1; i < n; ++i) {
        // Row i-1 must already be reduced here. No pivoting is needed, because the diagonal
        // outweighs its neighbours for rising x.
        const double w = sub[i] / diag[i - 1];
        diag[i] -= w * super[i - 1];
        rhs[i] -= w * rhs[i - 1];
    }
    double next = rhs[n - 1] / diag[n - 1];
    y2[n - 1] = float(next);
    for (int i = n - 2; i >= 0; --i) {
        // Carries the unrounded double from row to row; y2 gets only the float copies.
        next = (rhs[i] - super[i] * next) / diag[i];
        y2[i] = float(next);
    }
}

float SplineEval(const float* x, const float* y, const float* y2, int n, float at) {
    if (n < 2) return n == 1 ? y[0] : 0.0f;
    int lo = 0, hi = n - 1;
    // Halves the range until lo and hi are adjacent. A value equal to a point goes to the interval
    // starting there; one outside the points uses the end interval and extrapolates.
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (x[mid] > at) hi = mid;
        else lo = mid;
    }
    const double h = double(x[hi]) - x[lo];
    const double a = (x[hi] - double(at)) / h, b = 1 - a;
    // At a point the cubic terms vanish and y comes back. For the 0, 1, 0 example at 0.5, the line
    // gives 0.5 and the curvature adds 0.1875.
    return float(a * y[lo] + b * y[hi] + ((a * a * a - a) * y2[lo] + (b * b * b - b) * y2[hi]) * h * h / 6);
}

// ---- CMultitoneFilter ----

namespace {

// Paired by index with the levels below; the order must rise for the spline and the cursor search.
const float kCtaFreq[37] = {5,    6.3f, 8,    10,   12.5f, 16,   20,   25,    32,    40,    50,    63,   80,
                            100,  125,  160,  200,  250,   315,  400,  500,   630,   800,   1000,  1250, 1600,
                            2000, 2500, 3150, 4000, 5000,  6300, 8000, 10000, 12500, 16000, 20000};
const float kCtaLevel[37] = {-24.1f, -20.1f, -16.0f, -12.2f, -8.8f,  -5.4f,  -3.0f,  -1.5f,  -0.6f, -0.3f,
                             -0.1f,  0.0f,   0.0f,   0.0f,   0.0f,   0.0f,   0.0f,   0.0f,   0.0f,  0.0f,
                             0.0f,   -0.1f,  -0.1f,  -0.2f,  -0.4f,  -0.6f,  -1.1f,  -1.5f,  -2.3f, -3.5f,
                             -4.9f,  -6.8f,  -9.1f,  -11.8f, -14.9f, -18.2f, -21.8f};
const float kIecFreq[31] = {20,   25,   31.5f, 40,   50,   63,   80,   100,   125,   160,   200,
                            250,  315,  400,   500,  630,  800,  1000, 1250,  1600,  2000,  2500,
                            3150, 4000, 5000,  6300, 8000, 10000, 12500, 16000, 20000};
const float kIecLevel[31] = {-13.5f, -10.2f, -7.4f, -5.2f, -3.5f, -2.3f, -1.4f, -0.9f,  -0.5f,  -0.2f, -0.1f,
                             0.0f,   0.0f,   0.0f,  0.0f,  0.0f,  0.0f,  -0.1f, -0.3f,  -0.6f,  -1.0f, -1.6f,
                             -2.5f,  -3.7f,  -5.1f, -7.0f, -9.4f, -11.9f, -14.8f, -18.2f, -21.6f};

} // namespace

CMultitoneFilter* GetMultitoneFilter() {
    static CMultitoneFilter filter;
    return &filter;
}

void CMultitoneFilter::Clear() {
    name_.clear();
    freq_.clear();
    level_.clear();
    y2_.clear();
    // Must fall together with the points, or new ones would be evaluated with stale derivatives.
    splineReady_ = false;
    cursor_ = 0;
    logFreq_.clear();
    logValue_.clear();
}

// Clears first, so even a failed load discards the previous curve. The name is set last, after the
// checks have passed.
int CMultitoneFilter::LoadFromFile(const std::string& path, int showErrors) {
    Clear();
    if (path.empty()) return 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (showErrors) ShowMessage("Can't open file: " + path);
        return 0;
    }
    auto refuse = [&](const std::string& text) {
        if (showErrors) ShowMessage(text);
        Clear();
        return 0;
    };
    TextLineReader lines(in);
    std::string line;
    while (lines.Next(line)) {
        const int lineNumber = lines.LineNumber();
        const LineNumbers numbers = ReadLineNumbers(line, 2);
        if (!numbers.data) continue;

        char message[64];
        std::snprintf(message, sizeof message, "Lexical error in line %d!", lineNumber);
        const double frequency = numbers.value[0], level = numbers.value[1];
        // "nan" and "inf" would poison every gain of the spline: not a number here either.
        if (numbers.count < 2 || !std::isfinite(frequency) || !std::isfinite(level)) return refuse(message);

        // The curve is kept in float: a number beyond float's range, or a level beyond the
        // filter's bound, is no point of this curve.
        if (std::fabs(frequency) > kMaxCurveFrequency || std::fabs(level) > kMaxFilterLevelDb)
            return refuse(message);
        const float f = float(frequency), l = float(level);
        // The first two points are taken as they come and checked after the loop; a later one that
        // does not rise is dropped silently. 20, 25, 22, 31.5 keeps 20, 25, 31.5.
        if (freq_.size() < 2 || f > freq_.back()) {
            freq_.push_back(f);
            level_.push_back(l);
        }
    }
    if (freq_.size() < 5) return refuse("At least 5 frequencies must be defined!");
    // Every point must lie above the one before, from above 0 Hz on: a zero or a repeated
    // first frequency would leave the spline and the logarithmic curve without a value.
    if (!(freq_[0] > 0) || !(freq_[1] > freq_[0])) return refuse("Frequencies must be entered in ascending order!");
    name_ = path;
    return 1;
}

void CMultitoneFilter::SetTable(const char* name, const float* freq, const float* level, int n) {
    Clear();
    freq_.assign(freq, freq + n);
    level_.assign(level, level + n);
    name_ = name;
}

int CMultitoneFilter::SetCta2034a() {
    SetTable("Filter_CTA2034A", kCtaFreq, kCtaLevel, 37);
    return 1;
}

int CMultitoneFilter::SetIec60268_21() {
    SetTable("Filter_IEC60268_21", kIecFreq, kIecLevel, 31);
    return 1;
}

void CMultitoneFilter::PrepareSpline() {
    y2_.assign(freq_.size(), 0.0f);
    // 1e31 exceeds the 9.9e29 threshold, so both ends are natural.
    if (!freq_.empty()) SplineSetup(freq_.data(), level_.data(), int(freq_.size()), 1e31f, 1e31f, y2_.data());
    splineReady_ = true;
}

float CMultitoneFilter::GetGainAt(float f) {
    if (freq_.empty()) return 0;
    if (f < freq_.front()) return level_.front();
    if (f > freq_.back()) return level_.back();
    // The spline is solved on the first lookup inside the points and reused until Clear.
    if (!splineReady_) PrepareSpline();
    return BoundedCurveLevelDb(SplineEval(freq_.data(), level_.data(), y2_.data(), int(freq_.size()), f));
}

void CMultitoneFilter::MakeLogCurve(int n) {
    logFreq_.clear();
    logValue_.clear();
    if (freq_.empty() || n < 2) return;
    // Equal steps in log10: 20 to 20000 Hz with n = 4 gives 20, 200, 2000 and 20000. At least two
    // points are needed, or n - 1 would be zero.
    const double f0 = freq_.front(), span = std::log10(freq_.back() / f0) / (n - 1);
    for (int i = 0; i < n; ++i) {
        const float f = float(f0 * std::pow(10.0, i * span));
        logFreq_.push_back(f);
        logValue_.push_back(GetGainAt(f));
    }
}

int CMultitoneFilter::FindPoint(float f) {
    if (freq_.empty() || f > freq_.back()) return -1;
    if (f < freq_.front()) return cursor_ = 0;
    // With points 20, 25 and 31.5, f = 22 selects index 1, while f = 25 also selects 1 as an exact
    // match.
    for (int i = 0; i < int(freq_.size()); ++i)
        if (freq_[i] >= f) return cursor_ = i;
    return -1;
}

void CMultitoneFilter::CursorBack(int step) { cursor_ = std::max(0, cursor_ - step); }

void CMultitoneFilter::CursorForward(int step) {
    // The inner max keeps the upper bound at 0 for an empty curve, where size - 1 would be -1.
    cursor_ = std::min(std::max(0, int(freq_.size()) - 1), cursor_ + step);
}
