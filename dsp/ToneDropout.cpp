// dsp/ToneDropout.cpp — the longest near-silent stretch of a captured tone against what a
// healthy tone allows.
#include "dsp/ToneDropout.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kAmplitudePercentile = 0.99;
constexpr double kNearSilence = 0.05;          // of the amplitude
constexpr double kPeriodFraction = 1.0 / 12;   // of f0's period, the shortest dropout ...
constexpr double kShortestDropoutSeconds = 0.001;  // ... and never shorter than this

// |x| as its bit pattern: for non-negative floats the patterns order as the values do.
inline std::uint32_t MagnitudeBits(float x) { return std::bit_cast<std::uint32_t>(x) & 0x7FFFFFFFu; }

// Histogram bins of |x|: the exponent and the top 4 mantissa bits, 1/16 of an octave each,
// from zero to infinity with no arithmetic on the samples.
constexpr int kBinShift = 19;
constexpr int kBins = 1 << (31 - kBinShift);

// The percentile of |x| to a sixteenth of an octave (the middle of its bin).
float MagnitudePercentile(const float* x, int n, double percentile) {
    std::array<int, kBins> histogram{};  // 16 kB
    for (int i = 0; i < n; ++i) ++histogram[MagnitudeBits(x[i]) >> kBinShift];
    const long long rank = static_cast<long long>(percentile * (n - 1));  // 0-based, ascending
    long long below = 0;
    int bin = 0;
    for (; bin < kBins - 1; ++bin) {
        below += histogram[bin];
        if (below > rank) break;
    }
    return std::bit_cast<float>((std::uint32_t(bin) << kBinShift) | (1u << (kBinShift - 1)));
}

}  // namespace

ToneDropout FindToneDropout(const float* x, int n, int sampleRate, double f0) {
    ToneDropout result;
    result.silent = true;
    if (!x || n <= 0 || sampleRate <= 0 || !(f0 > 0)) return result;

    const double amplitude = MagnitudePercentile(x, n, kAmplitudePercentile);
    const double threshold = kNearSilence * amplitude;
    if (!std::isfinite(threshold) || threshold < FLT_MIN) return result;
    result.silent = false;
    const std::uint32_t below = std::bit_cast<std::uint32_t>(static_cast<float>(threshold));

    int runStart = 0;
    for (int i = 0; i <= n; ++i) {
        if (i < n && MagnitudeBits(x[i]) < below) continue;
        if (i - runStart > result.longestLength) {
            result.longestStart = runStart;
            result.longestLength = i - runStart;
        }
        runStart = i + 1;
    }

    const double shortest = std::max(kShortestDropoutSeconds * sampleRate, kPeriodFraction * sampleRate / f0);
    result.dropout = result.longestLength >= std::ceil(shortest);
    return result;
}
