// Tests of the dropout check on synthetic captures: healthy tones at every rate, frequency,
// level and distortion a stepped run meets hold none; a lost stretch of frames, zeroed or at a
// noise floor, anywhere in the capture, is found where it lies.
#include "dsp/ToneDropout.h"

#include "dsp/MathConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// A capture: a sine (or two tones, the second `ratio2` of the first's amplitude) of peak-ish
// amplitude `amplitude`, shaped as the case says.
struct Capture {
    int fs = 48000;
    double f0 = 1000;
    int n = 48000;
    double amplitude = 0.5;
    double f2 = 0;       // a second, higher tone when above 0
    double ratio2 = 0;   // its amplitude over the first's
    double clipAt = 0;   // clipped at this fraction of the amplitude when above 0
    double deadZone = 0; // crossover distortion: this fraction of the amplitude taken off |x|
    double noiseDb = 0;  // Gaussian noise this far below the tone's rms when below 0
    int clicks = 0;      // single samples at 20 times the amplitude, spread over the capture

    std::vector<float> Make() const {
        std::vector<float> x(n);
        std::mt19937 generator(7);
        std::normal_distribution<double> gauss;
        const double noiseRms = noiseDb < 0 ? amplitude / std::sqrt(2.0) * std::pow(10.0, noiseDb / 20) : 0;
        for (int i = 0; i < n; ++i) {
            const double t = double(i) / fs;
            double v = std::sin(kTwoPi * f0 * t);
            if (f2 > 0) v += ratio2 * std::sin(kTwoPi * f2 * t);
            if (deadZone > 0) v = std::copysign(std::max(std::abs(v) - deadZone, 0.0), v);
            if (clipAt > 0) v = std::clamp(v, -clipAt, clipAt);
            x[i] = float(amplitude * v + (noiseRms > 0 ? noiseRms * gauss(generator) : 0));
        }
        for (int k = 0; k < clicks; ++k) x[(2 * k + 1) * (n / (2 * clicks))] = float(20 * amplitude);
        return x;
    }
};

// The segment a stepped run analyses: five periods of f0 and at least 2048 samples.
int StepSegment(int fs, double f0) { return std::max(2048, int(std::ceil(5 * fs / f0)) + 1); }

// What a lost stretch of frames leaves: zeros, or Gaussian noise of rms `floorDb` below the
// amplitude.
void Drop(std::vector<float>& x, int start, int length, double amplitude, double floorDb) {
    std::mt19937 generator(11);
    std::normal_distribution<double> gauss;
    const double floorRms = floorDb < 0 ? amplitude * std::pow(10.0, floorDb / 20) : 0;
    for (int i = start; i < start + length; ++i) x[i] = float(floorRms * gauss(generator));
}

std::string Describe(const ToneDropout& d) {
    return "silent " + std::to_string(d.silent) + ", longest " + std::to_string(d.longestLength) + " at " +
           std::to_string(d.longestStart);
}

TEST(ToneDropout, HealthyTonesHoldNone) {
    // Every frequency a stepped run plays, at each rate, in the segment it analyses. A sine's
    // longest near-silent stretch is the one around a zero crossing: |sin| < 0.05 for
    // 2 asin(0.05) of 2 pi, 1.6 % of a period.
    for (int fs : {44100, 48000, 96000}) {
        for (double f0 : {5.0, 20.0, 60.0, 1000.0, 0.25 * fs + 3, 0.45 * fs}) {
            Capture c;
            c.fs = fs;
            c.f0 = f0;
            c.n = StepSegment(fs, f0);
            const std::vector<float> x = c.Make();
            const ToneDropout d = FindToneDropout(x.data(), c.n, fs, f0);
            const std::string name = std::to_string(f0) + " Hz at " + std::to_string(fs);
            EXPECT_FALSE(d.dropout) << name << ": " << Describe(d);
            EXPECT_FALSE(d.silent) << name;
            EXPECT_LE(d.longestLength, 0.017 * fs / f0 + 2) << name << ": " << Describe(d);
        }
    }

    // The distortions, noise, tone pairs, lengths and levels a capture may bring.
    struct Case { const char* name; Capture c; };
    const Case cases[] = {
        {"noise at -40 dB, 20 Hz", {.f0 = 20, .noiseDb = -40}},
        {"clipped at half the peak", {.f0 = 50, .clipAt = 0.5}},
        {"crossover dead zone of 5 %, 5 Hz", {.f0 = 5, .n = 2 * 48000, .deadZone = 0.05}},
        {"crossover dead zone and noise", {.f0 = 20, .deadZone = 0.05, .noiseDb = -40}},
        {"60 Hz + 7 kHz at 4:1", {.f0 = 60, .f2 = 7000, .ratio2 = 0.25}},
        {"250 Hz + 8 kHz at 4:1, 44.1 kHz", {.fs = 44100, .f0 = 250, .n = 44100, .f2 = 8000, .ratio2 = 0.25}},
        {"equal tones 13 and 14 kHz", {.f0 = 13000, .f2 = 14000, .ratio2 = 1}},
        {"equal tones 19 and 20 kHz, 2048 samples", {.f0 = 19000, .n = 2048, .f2 = 20000, .ratio2 = 1}},
        {"equal tones 1 kHz and 1.2 kHz", {.f0 = 1000, .f2 = 1200, .ratio2 = 1}},
        {"2048 samples of 1 kHz", {.f0 = 1000, .n = 2048}},
        {"ten clicks", {.f0 = 1000, .clicks = 10}},
        {"2048 samples of 5 Hz, a sixth of its period", {.f0 = 5, .n = 2048}},
        {"1e-30", {.f0 = 100, .amplitude = 1e-30}},
        {"1e-36, near the smallest normal number", {.f0 = 100, .amplitude = 1e-36}},
        {"1e30", {.f0 = 100, .amplitude = 1e30}},
    };
    for (const Case& k : cases) {
        const std::vector<float> x = k.c.Make();
        const ToneDropout d = FindToneDropout(x.data(), k.c.n, k.c.fs, k.c.f0);
        EXPECT_FALSE(d.dropout) << k.name << ": " << Describe(d);
        EXPECT_FALSE(d.silent) << k.name;
    }
}

TEST(ToneDropout, LostFramesAreFoundWhereTheyLie) {
    struct Case { const char* name; Capture c; double gapMs; double where; double floorDb; };
    const std::vector<Case> cases = {
        {"5 ms at 1 kHz", {.f0 = 1000}, 5, 0.5, 0},
        {"5 ms at 1 kHz at 44.1 kHz, at a -60 dB floor", {.fs = 44100, .f0 = 1000, .n = 44100}, 5, 0.3, -60},
        {"21 ms at 20 Hz, less than half its period", {.f0 = 20}, 21, 0.37, 0},
        {"250 ms, most of the segment", {.fs = 96000, .f0 = 1000, .n = 28800}, 250, 0.5, 0},
        {"in noise at -40 dB that goes on through it", {.f0 = 200, .noiseDb = -40}, 5, 0.6, -43},
        {"clipped at half the peak", {.f0 = 50, .clipAt = 0.5}, 10, 0.5, 0},
        {"crossover dead zone of 5 %", {.f0 = 100, .deadZone = 0.05}, 10, 0.5, -60},
        {"60 Hz + 7 kHz at 4:1", {.f0 = 60, .f2 = 7000, .ratio2 = 0.25}, 5, 0.5, 0},
        {"equal tones 19 and 20 kHz", {.f0 = 19000, .f2 = 20000, .ratio2 = 1}, 5, 0.5, -60},
        {"half of 2048 samples", {.f0 = 1000, .n = 2048}, 1024 / 48.0, 0.25, 0},
        {"1e-30", {.f0 = 100, .amplitude = 1e-30}, 5, 0.5, 0},
        {"1e30", {.f0 = 100, .amplitude = 1e30}, 5, 0.5, -60},
    };
    std::vector<Case> all = cases;
    // One quantum of a sound server (1024 frames at 48 kHz) at any frequency, at the start, in
    // the middle and at the end of the segment.
    for (double f0 : {5.0, 20.0, 1000.0, 21600.0}) {
        for (double where : {0.0, 0.5, 1.0}) {
            Capture c;
            c.f0 = f0;
            c.n = StepSegment(c.fs, f0);
            all.push_back({"a quantum", c, 1024 / 48.0, where, 0});
        }
    }

    for (const Case& k : all) {
        std::vector<float> x = k.c.Make();
        const int gap = int(std::lround(k.gapMs * k.c.fs / 1000));
        ASSERT_LT(gap, k.c.n) << k.name;
        const int start = int(k.where * (k.c.n - gap));
        Drop(x, start, gap, k.c.amplitude, k.floorDb);
        const ToneDropout d = FindToneDropout(x.data(), k.c.n, k.c.fs, k.c.f0);
        const std::string name = std::string(k.name) + ", " + std::to_string(k.c.f0) + " Hz at " +
                                 std::to_string(start) + ": " + Describe(d);
        EXPECT_TRUE(d.dropout) << name;
        EXPECT_FALSE(d.silent) << name;
        // The gap, widened at most by the tone's own near-silence at its edges.
        const int edges = int(0.017 * k.c.fs / k.c.f0) + 2;
        EXPECT_LE(d.longestStart, start) << name;
        EXPECT_GE(d.longestStart, start - edges) << name;
        EXPECT_GE(d.longestStart + d.longestLength, start + gap) << name;
        EXPECT_LE(d.longestStart + d.longestLength, start + gap + edges) << name;
    }
}

TEST(ToneDropout, NoToneIsSilentNotADropout) {
    struct Case { const char* name; std::vector<float> x; double f0; };
    Capture subnormal;
    subnormal.amplitude = 1e-40;
    Capture tone;
    const Case cases[] = {
        {"zeros", std::vector<float>(48000, 0.0f), 1000},
        {"negative zeros", std::vector<float>(48000, -0.0f), 1000},
        {"nothing", {}, 1000},
        {"a tone at a subnormal level", subnormal.Make(), 1000},
        {"a tone of no frequency", tone.Make(), 0},
    };
    for (const Case& c : cases) {
        const ToneDropout d = FindToneDropout(c.x.data(), int(c.x.size()), 48000, c.f0);
        EXPECT_TRUE(d.silent) << c.name;
        EXPECT_FALSE(d.dropout) << c.name;
    }
    // Noise with no tone in it has no near-silent stretch either: the silent reference is
    // for the level checks to find.
    std::vector<float> x(48000);
    std::mt19937 generator(3);
    std::normal_distribution<float> gauss(0.0f, 1e-4f);
    for (float& v : x) v = gauss(generator);
    const ToneDropout d = FindToneDropout(x.data(), int(x.size()), 48000, 1000);
    EXPECT_FALSE(d.dropout) << Describe(d);
    EXPECT_FALSE(d.silent);
}

}  // namespace
