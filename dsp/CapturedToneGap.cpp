// dsp/CapturedToneGap.cpp — a captured tone held against the tone fitted to it, window by
// window, for frames that were lost.
#include "dsp/CapturedToneGap.h"

#include "dsp/HarmonicFit.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace {

constexpr int kMostHarmonics = 50;
constexpr double kLargestClockOffset = 300e-6;  // separate input and output clocks stay within
constexpr double kShortestWindowSeconds = 0.001;
constexpr int kShortestWindow = 32;  // samples: fewer leave the noise in one window too uneven
constexpr int kFewestWindows = 4;
// A window is held against the tone only where the fit has a quarter of its mean energy there:
// near half the rate (and near DC) the sampled tone's envelope passes through zero, and where
// it does the window's gain means nothing.
constexpr double kUsableFitEnergy = 0.25;
// The tone stands from the first window at this share of the capture's gain to the last.
constexpr double kToneStands = 0.6;
// A window whose gain is below this share of the capture's holds a gap (an amplitude
// modulation of depth 0.73 still leaves 0.27) ...
constexpr double kGapGain = 0.2;
// ... and so does one whose complex gain differs from the window before by this share of the
// capture's gain: frames skipped without silence jump the tone's phase, by 29 degrees or more.
constexpr double kGainJump = 0.5;
// Each test is made only where the windows' gains spread by at most this fraction of the
// distance between a healthy window and the test's threshold.
constexpr double kSpreadMargin = 1.0 / 8;
// The capture is judged only where what the fit leaves in a typical window stays this far below
// the tone's power (12 dB): noise, quantisation, rumble, any other tone.
constexpr double kJudgedNoise = 1.0 / 16;
// The capture is clipped to this multiple of the fitted tone's peak before it is held against
// it: a click or a spike is no lost frame, and leaves no more than a healthy peak would.
constexpr double kClipAtFitPeak = 2;
constexpr double kMadToDeviation = 1.4826;  // of a normal distribution

struct Window {
    int start = 0;
    bool usable = false;
    std::complex<double> gain;  // on the tone (real) and on its quadrature (imaginary)
    double noise = 0;           // what the gain leaves unexplained, per sample, over the fit's power
};

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The complex gain of x on the tone and its quadrature in one window, by least squares.
Window HoldAgainstTone(const float* x, double dc, double clip, const float* tone, const float* quadrature,
                       int start, int length, double usableEnergy) {
    Window w;
    w.start = start;
    double xx = 0, ff = 0, qq = 0, fq = 0, xf = 0, xq = 0;
    for (int i = start; i < start + length; ++i) {
        const double v = std::clamp(double(x[i]) - dc, -clip, clip);
        const double f = tone[i], q = quadrature[i];
        xx += v * v;
        ff += f * f;
        qq += q * q;
        fq += f * q;
        xf += v * f;
        xq += v * q;
    }
    if (!(ff >= usableEnergy) || !(ff > 0)) return w;
    const double lift = 1e-9 * (ff + qq);
    const double det = (ff + lift) * (qq + lift) - fq * fq;
    if (!(det > 0)) return w;
    const double a = ((qq + lift) * xf - fq * xq) / det;
    const double b = ((ff + lift) * xq - fq * xf) / det;
    const double unexplained = std::max(0.0, xx - a * xf - b * xq);
    w.usable = std::isfinite(a) && std::isfinite(b);
    w.gain = {a, b};
    w.noise = unexplained / std::max(1, length - 2) / (ff / length);
    return w;
}

}  // namespace

CapturedToneGap FindCapturedToneGap(const float* x, int n, int sampleRate, double f0) {
    CapturedToneGap result;
    if (!x || n <= 0 || sampleRate <= 0 || !(f0 > 0) || !(f0 < sampleRate / 2.0)) return result;
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(x[i])) return result;

    const int window = std::max({int(std::lround(kShortestWindowSeconds * sampleRate)),
                                 int(std::lround(sampleRate / (2 * f0))), kShortestWindow});
    const int hop = window / 2;
    if (n < window + (kFewestWindows - 1) * hop) return result;

    const double frequency = RefineToneFrequency(x, n, sampleRate, f0, kLargestClockOffset);
    // Not cleared: the fit writes every sample.
    const std::unique_ptr<float[]> tone(new float[std::size_t(n)]), quadrature(new float[std::size_t(n)]);
    const HarmonicFit fit = FitHarmonics(x, n, sampleRate, frequency, kMostHarmonics, tone.get(), quadrature.get());
    double fitEnergy = 0, fitPeak = 0;
    for (int i = 0; i < n; ++i) {
        const double v = tone[i];
        fitEnergy += v * v;
        fitPeak = std::max(fitPeak, std::abs(v));
    }
    if (!(fitEnergy > 0) || !std::isfinite(fitEnergy)) return result;
    const double usableEnergy = kUsableFitEnergy * fitEnergy / n * window;
    const double clip = kClipAtFitPeak * fitPeak;

    std::vector<Window> windows;
    for (int start = 0; start + window <= n; start += hop)
        windows.push_back(
            HoldAgainstTone(x, fit.dc, clip, tone.get(), quadrature.get(), start, window, usableEnergy));
    if (windows.back().start + window < n)
        windows.push_back(
            HoldAgainstTone(x, fit.dc, clip, tone.get(), quadrature.get(), n - window, window, usableEnergy));

    std::vector<double> levels;
    for (const Window& w : windows)
        if (w.usable) levels.push_back(std::abs(w.gain));
    const double gain = Median(levels);
    if (!(gain > 0) || !std::isfinite(gain)) return result;

    // From the first window where the tone stands to the last.
    int first = -1, last = -1;
    for (int k = 0; k < int(windows.size()); ++k) {
        if (windows[k].usable && std::abs(windows[k].gain) >= kToneStands * gain) {
            if (first < 0) first = k;
            last = k;
        }
    }
    if (first < 0) return result;
    std::vector<double> noise, levelDeviation, gainSpread;
    levels.clear();
    for (int k = first; k <= last; ++k) {
        if (!windows[k].usable) continue;
        levels.push_back(std::abs(windows[k].gain));
        noise.push_back(windows[k].noise / (gain * gain));
        // The deviation one window's gain takes from noise alone, white, relative to the
        // capture's gain: the unexplained power over the window's tone.
        gainSpread.push_back(std::sqrt(windows[k].noise / window) / gain);
    }
    if (int(levels.size()) < kFewestWindows) return result;
    if (!(Median(noise) <= kJudgedNoise)) return result;

    // The spread of a healthy window's gain: what its noise predicts (a window with a quarter of
    // the mean tone has twice the typical deviation), or what the windows show, whichever is
    // larger; the windows' own spread is what rumble and a modulated level bring.
    const double predicted = 2 * Median(gainSpread) * gain;
    const double typicalLevel = Median(levels);
    for (double level : levels) levelDeviation.push_back(std::abs(level - typicalLevel));
    const double levelSpread = std::max(predicted, kMadToDeviation * Median(levelDeviation));
    const bool levelJudged = levelSpread <= kSpreadMargin * (1 - kGapGain) * gain;

    std::vector<double> jumps;
    for (int k = first; k + 2 <= last; ++k)
        if (windows[k].usable && windows[k + 2].usable) jumps.push_back(std::abs(windows[k + 2].gain - windows[k].gain));
    const double jumpSpread = std::max(std::sqrt(2.0) * predicted, kMadToDeviation * Median(jumps));
    const bool jumpJudged = !jumps.empty() && jumpSpread <= kSpreadMargin * kGainJump * gain;
    if (!levelJudged && !jumpJudged) return result;
    result.judged = true;

    int gapFrom = n, gapTo = -1;
    auto mark = [&](int from, int to) {
        gapFrom = std::min(gapFrom, from);
        gapTo = std::max(gapTo, to);
    };
    for (int k = first; k <= last; ++k) {
        const Window& w = windows[k];
        if (!w.usable) continue;
        if (levelJudged && std::abs(w.gain) < kGapGain * gain) mark(w.start, w.start + window);
        if (jumpJudged && k + 2 <= last && windows[k + 2].usable &&
            std::abs(windows[k + 2].gain - w.gain) > kGainJump * gain)
            mark(w.start, windows[k + 2].start + window);
    }
    if (gapTo >= 0) {
        result.gap = true;
        result.gapStart = gapFrom;
        result.gapLength = gapTo - gapFrom;
    }
    return result;
}
