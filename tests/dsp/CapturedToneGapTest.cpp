// Tests of the lost-frame check on synthetic captures: no healthy tone a stepped run meets, of
// any rate, frequency, level, shape or noise, is ever a loss; frames lost to zeros, a held level
// or noise, or skipped with no silence at all, are told where they lie whenever they take enough
// of the tone for any check of the tone to see them.
#include "dsp/CapturedToneGap.h"

#include "dsp/MathConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kLsb16 = 1.0 / 32768;

// A captured tone, shaped as the case says. Levels are peak amplitudes of the fundamental.
struct Capture {
    int fs = 48000;
    double f0 = 1000;
    double seconds = 0;      // 0: the span a stepped run analyses (StepSpan)
    double amplitude = 0.5;
    int harmonic = 0;        // one harmonic of this order ...
    double harmonicRatio = 0;  // ... at this share of the fundamental's amplitude ...
    bool harmonicOpposed = false;  // ... in the phase that flattens the peaks (crossover-like) when true
    bool halfWave = false;   // half-wave rectified
    double deadZone = 0;     // this share of the amplitude taken off |x| (crossover dead zone)
    double amDepth = 0;      // amplitude modulation of this depth ...
    double amHz = 4;         // ... at this rate
    double noiseDb = 0;      // white noise this far below the tone's rms, when below 0
    double rumbleDb = 0;     // noise low-passed at 20 Hz this far below the tone's rms, when set
    bool rumble = false;
    double leadingSilenceMs = 0;  // a capture that began before the tone
    double fadeMs = 0;       // a raised-cosine lead-in and taper of this length at both ends
    bool quantise16 = false; // rounded to the steps of a 16-bit format
    double clockPpm = 0;     // the tone's frequency as the capture's clock reads it, off nominal
    double f2 = 0;           // a second, higher tone ...
    double ratio2 = 0;       // ... at this share of the first's amplitude
    int clicks = 0;          // single samples at 20 times the amplitude
    unsigned seed = 7;

    int Length() const;
    std::vector<float> Make() const;
};

// The span a stepped run analyses: at least 2048 samples and 5 periods, then a whole number of
// periods plus one sample.
int StepSpan(int fs, double f0) {
    double seconds = std::max(5.0 / f0, 2048.0 / fs);
    seconds = (std::floor(f0 * seconds) + 1) / f0;
    return int(seconds * fs + 0.5);
}

int Capture::Length() const { return seconds > 0 ? int(std::lround(seconds * fs)) : StepSpan(fs, f0); }

std::vector<float> Capture::Make() const {
    const int n = Length();
    std::vector<double> v(static_cast<std::size_t>(n));
    const double f = f0 * (1 + clockPpm * 1e-6);
    for (int i = 0; i < n; ++i) {
        const double phase = kTwoPi * f * i / fs;
        double s = std::sin(phase);
        if (harmonic > 0) s += (harmonicOpposed ? -1 : 1) * harmonicRatio * std::sin(harmonic * phase);
        if (halfWave) s = std::max(s, 0.0);
        if (deadZone > 0) s = std::copysign(std::max(std::abs(s) - deadZone, 0.0), s);
        if (amDepth > 0) s *= 1 + amDepth * std::sin(kTwoPi * amHz * i / fs);
        if (f2 > 0) s += ratio2 * std::sin(kTwoPi * f2 * (1 + clockPpm * 1e-6) * i / fs);
        v[std::size_t(i)] = amplitude * s;
    }
    std::mt19937 generator(seed);
    std::normal_distribution<double> gauss;
    const double toneRms = amplitude / std::sqrt(2.0);
    if (noiseDb < 0) {
        const double rms = toneRms * std::pow(10.0, noiseDb / 20);
        for (double& s : v) s += rms * gauss(generator);
    }
    if (rumble) {
        // White noise through two one-pole low-passes at 20 Hz, scaled to its rms.
        std::vector<double> r(static_cast<std::size_t>(n));
        const double pole = std::exp(-kTwoPi * 20 / fs);
        double y1 = 0, y2 = 0;
        for (int i = -fs; i < n; ++i) {  // a second to settle
            y1 = pole * y1 + (1 - pole) * gauss(generator);
            y2 = pole * y2 + (1 - pole) * y1;
            if (i >= 0) r[std::size_t(i)] = y2;
        }
        double power = 0;
        for (double s : r) power += s * s;
        const double scale = toneRms * std::pow(10.0, rumbleDb / 20) / std::sqrt(power / n);
        for (int i = 0; i < n; ++i) v[std::size_t(i)] += scale * r[std::size_t(i)];
    }
    const int silent = int(std::lround(leadingSilenceMs * fs / 1000));
    for (int i = 0; i < std::min(silent, n); ++i) v[std::size_t(i)] = 0;
    const int fade = int(std::lround(fadeMs * fs / 1000));
    for (int i = 0; i < fade && i < n; ++i) {
        const double g = 0.5 - 0.5 * std::cos(kPi * i / fade);
        v[std::size_t(i)] *= g;
        v[std::size_t(n - 1 - i)] *= g;
    }
    for (int k = 0; k < clicks; ++k) v[std::size_t((2 * k + 1) * (n / (2 * clicks)))] = 20 * amplitude;
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[std::size_t(i)] = quantise16 ? float(std::round(v[std::size_t(i)] / kLsb16) * kLsb16) : float(v[std::size_t(i)]);
    return x;
}

std::string Describe(const CapturedToneGap& g) {
    return std::string("judged ") + (g.judged ? "yes" : "no") + ", gap " + (g.gap ? "yes" : "no") + " at " +
           std::to_string(g.gapStart) + " for " + std::to_string(g.gapLength);
}

CapturedToneGap Judge(const Capture& c, const std::vector<float>& x) {
    return FindCapturedToneGap(x.data(), int(x.size()), c.fs, c.f0);
}

enum class Judged { Yes, No, Either };

TEST(CapturedToneGap, HealthyCapturesAreNeverALoss) {
    struct Case { const char* name; Capture c; Judged judged; };
    std::vector<Case> cases = {
        {"1 kHz, full scale", {.amplitude = 0.9}, Judged::Yes},
        {"20 Hz, 1 s, noise at -60 dB", {.f0 = 20, .seconds = 1, .noiseDb = -60}, Judged::Yes},
        {"5 Hz, its step span", {.f0 = 5}, Judged::Either},
        // Distortion, the thing a run measures.
        {"third harmonic 28 %, opposed, 20 Hz", {.f0 = 20, .seconds = 0.5, .harmonic = 3, .harmonicRatio = 0.28, .harmonicOpposed = true}, Judged::Yes},
        {"third harmonic 21 %, opposed, 100 Hz", {.f0 = 100, .harmonic = 3, .harmonicRatio = 0.21, .harmonicOpposed = true}, Judged::Yes},
        {"fifth harmonic 25 %, opposed, 50 Hz", {.f0 = 50, .harmonic = 5, .harmonicRatio = 0.25, .harmonicOpposed = true}, Judged::Yes},
        {"fourth harmonic 30 %, 20 Hz", {.f0 = 20, .harmonic = 4, .harmonicRatio = 0.3}, Judged::Yes},
        {"third harmonic 30 %, 100 Hz", {.f0 = 100, .harmonic = 3, .harmonicRatio = 0.3}, Judged::Yes},
        {"half-wave rectified, 20 Hz", {.f0 = 20, .seconds = 0.5, .halfWave = true}, Judged::Yes},
        {"half-wave rectified, 100 Hz", {.f0 = 100, .halfWave = true}, Judged::Yes},
        {"half-wave rectified, 500 Hz", {.f0 = 500, .halfWave = true}, Judged::Yes},
        {"dead zone 30 %, 20 Hz", {.f0 = 20, .seconds = 0.5, .deadZone = 0.3}, Judged::Yes},
        {"dead zone 30 %, 20 Hz, 16-bit at -20 dBFS", {.f0 = 20, .seconds = 0.5, .amplitude = 0.1, .deadZone = 0.3, .quantise16 = true}, Judged::Yes},
        // Other healthy shapes.
        {"amplitude modulated 0.73 at 4 Hz, 100 Hz", {.f0 = 100, .seconds = 1, .amDepth = 0.73}, Judged::Either},
        {"rumble at 0 dB, 100 Hz", {.f0 = 100, .seconds = 1, .rumbleDb = 0, .rumble = true}, Judged::Either},
        {"rumble at -10 dB, 100 Hz", {.f0 = 100, .seconds = 1, .rumbleDb = -10, .rumble = true}, Judged::Either},
        {"rumble at -20 dB, 100 Hz", {.f0 = 100, .seconds = 1, .rumbleDb = -20, .rumble = true}, Judged::Either},
        {"rumble at -30 dB, 1 kHz", {.f0 = 1000, .seconds = 0.5, .rumbleDb = -30, .rumble = true}, Judged::Yes},
        {"lead-in and taper of 5 ms, 1 kHz", {.f0 = 1000, .seconds = 0.2, .fadeMs = 5}, Judged::Yes},
        {"lead-in and taper of 20 ms, 100 Hz", {.f0 = 100, .seconds = 0.5, .fadeMs = 20}, Judged::Yes},
        {"noise at -20 dB, 1 kHz", {.f0 = 1000, .seconds = 0.5, .noiseDb = -20}, Judged::Yes},
        {"noise at 0 dB, 1 kHz", {.f0 = 1000, .seconds = 0.5, .noiseDb = 0}, Judged::Either},
        {"ten clicks, 1 kHz", {.f0 = 1000, .seconds = 0.5, .clicks = 10}, Judged::Either},
        {"100 ppm off, 20 kHz, 1 s", {.f0 = 20000, .seconds = 1, .clockPpm = 100}, Judged::Yes},
        {"200 ppm off, 20 kHz at 192 kHz, 2 s", {.fs = 192000, .f0 = 20000, .seconds = 2, .clockPpm = -200}, Judged::Yes},
        {"100 ppm off, 1 kHz with 30 % third, 1 s", {.f0 = 1000, .seconds = 1, .harmonic = 3, .harmonicRatio = 0.3, .clockPpm = 100}, Judged::Yes},
        // Two-tone steps: the second tone is outside the fit, as noise is.
        {"60 Hz + 7 kHz at 4:1", {.f0 = 60, .seconds = 0.5, .f2 = 7000, .ratio2 = 0.25}, Judged::Either},
        {"250 Hz + 8 kHz at 4:1, 44.1 kHz", {.fs = 44100, .f0 = 250, .seconds = 0.5, .f2 = 8000, .ratio2 = 0.25}, Judged::Either},
        {"equal tones 19 and 20 kHz", {.f0 = 19000, .f2 = 20000, .ratio2 = 1}, Judged::Either},
        {"equal tones 13 and 14 kHz, 0.5 s", {.f0 = 13000, .seconds = 0.5, .f2 = 14000, .ratio2 = 1}, Judged::Either},
        // Levels far from full scale.
        {"1e-30", {.f0 = 100, .amplitude = 1e-30}, Judged::Yes},
        {"1e30", {.f0 = 100, .amplitude = 1e30}, Judged::Yes},
    };
    // A late capture: 1 to 4 ms of silence before the tone.
    for (double ms : {1.0, 2.0, 4.0})
        for (double f0 : {20.0, 100.0, 1000.0})
            cases.push_back({"leading silence", {.f0 = f0, .seconds = 0.5, .leadingSilenceMs = ms}, Judged::Yes});
    // Quiet captures of a 16-bit format: a tone of 1 to 1.5 steps at low frequencies, on its own
    // and with the input's noise of a fraction of a step.
    for (double steps : {1.0, 1.2, 1.3, 1.5})
        for (double f0 : {20.0, 40.0, 47.1, 63.0, 84.8, 100.0, 160.0})
            for (double noiseSteps : {0.0, 0.2, 0.4})
                cases.push_back({"16-bit tone of a step or so",
                                 {.f0 = f0, .seconds = 0.5, .amplitude = steps * kLsb16,
                                  .noiseDb = noiseSteps > 0 ? 20 * std::log10(noiseSteps * std::sqrt(2.0) / steps) : 0,
                                  .quantise16 = true, .seed = unsigned(f0 * steps * 10)},
                                 Judged::Either});
    // Near half the rate: the sampled tone's envelope passes slowly through zero.
    for (int fs : {8000, 11025, 16000, 32000, 44100, 48000})
        for (double below : {2.0, 5.0, 10.0, 18.0})
            for (double seconds : {0.0, 0.5})
                cases.push_back({"near half the rate", {.fs = fs, .f0 = fs / 2.0 - below, .seconds = seconds}, Judged::Either});

    for (const Case& k : cases) {
        const std::vector<float> x = k.c.Make();
        const CapturedToneGap g = Judge(k.c, x);
        const std::string name = std::string(k.name) + ", " + std::to_string(k.c.f0) + " Hz at " + std::to_string(k.c.fs) +
                                 ", " + std::to_string(x.size()) + " samples: " + Describe(g);
        EXPECT_FALSE(g.gap) << name;
        if (k.judged != Judged::Either) {
            EXPECT_EQ(g.judged, k.judged == Judged::Yes) << name;
        }
    }
}

TEST(CapturedToneGap, NoRateFrequencyOrLevelIsALoss) {
    // Levels from a step of a 16-bit format to full scale, with the input's noise and rumble,
    // over the frequencies a stepped run plays at each rate, in the span it analyses.
    int judgedCount = 0, total = 0;
    for (int fs : {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000}) {
        const double nyquist = fs / 2.0;
        for (double f0 : {5.0, 12.0, 31.5, 80.0, 200.0, 630.0, 2000.0, 0.25 * nyquist + 3, 0.5 * nyquist + 1, 0.9 * nyquist,
                          nyquist - 30, nyquist - 7, nyquist - 1.5}) {
            for (double amplitude : {kLsb16, 4 * kLsb16, 0.01, 0.9}) {
                Capture c;
                c.fs = fs;
                c.f0 = f0;
                c.amplitude = amplitude;
                c.quantise16 = true;
                c.noiseDb = -20 * std::log10(amplitude / kLsb16) - 3;  // an input noise of about a step
                c.rumble = true;
                c.rumbleDb = c.noiseDb;
                c.seed = unsigned(fs + f0 * 7 + amplitude * 1e6);
                const std::vector<float> x = c.Make();
                const CapturedToneGap g = Judge(c, x);
                ++total;
                judgedCount += g.judged;
                EXPECT_FALSE(g.gap) << f0 << " Hz at " << fs << ", level " << amplitude << ": " << Describe(g);
            }
        }
    }
    // The louder half of the grid is judged: the check is not idle.
    EXPECT_GE(judgedCount, total / 2);
}

// What a lost stretch of frames leaves in the capture.
enum class Loss { Zeros, HeldConstant, LowTone, Noise };

void Lose(std::vector<float>& x, int start, int length, Loss loss, double amplitude, double f0, int fs, unsigned seed) {
    std::mt19937 generator(seed);
    std::normal_distribution<double> gauss;
    const float held = x[std::size_t(std::max(start - 1, 0))];
    for (int i = start; i < start + length; ++i) {
        double v = 0;
        switch (loss) {
        case Loss::Zeros: v = 0; break;
        case Loss::HeldConstant: v = 0.03 * held; break;
        case Loss::LowTone: v = 0.04 * amplitude * std::sin(kTwoPi * f0 * i / fs); break;
        case Loss::Noise: v = 0.03 * amplitude * gauss(generator); break;
        }
        x[std::size_t(i)] = float(v);
    }
}

// The window a tone check can resolve at f0: a gap shorter than half a period may lie where the
// tone is nearly zero anyway, and one shorter than 1 ms leaves too few samples to tell from
// noise. A gap of one and a half of these takes at least most of one window, whatever its
// place; shorter ones (1 ms at 5, 20 or 100 Hz) are beyond any check of the tone and are not
// required to be told.
double ResolvableSeconds(double f0) { return 1.5 * std::max(0.001, 0.5 / f0); }

TEST(CapturedToneGap, LostFramesAreToldWhereTheyLie) {
    int told = 0;
    for (Loss loss : {Loss::Zeros, Loss::HeldConstant, Loss::LowTone, Loss::Noise}) {
        for (double f0 : {5.0, 20.0, 100.0, 1000.0, 5000.0}) {
            for (double gapMs : {1.0, 5.0, 1024 / 48.0, 50.0, 200.0}) {
                if (gapMs / 1000 < ResolvableSeconds(f0)) continue;
                for (double where : {0.3, 0.5, 0.7}) {
                    Capture c;
                    c.f0 = f0;
                    c.seconds = std::max(1.0, 6 / f0);
                    c.noiseDb = -60;
                    std::vector<float> x = c.Make();
                    const int n = int(x.size());
                    const int gap = int(std::lround(gapMs * c.fs / 1000));
                    const int start = int(where * (n - gap));
                    Lose(x, start, gap, loss, c.amplitude, f0, c.fs, unsigned(start));
                    const CapturedToneGap g = Judge(c, x);
                    const std::string name = "loss " + std::to_string(int(loss)) + ", " + std::to_string(gapMs) +
                                             " ms at " + std::to_string(start) + ", " + std::to_string(f0) + " Hz: " +
                                             Describe(g);
                    EXPECT_TRUE(g.judged) << name;
                    EXPECT_TRUE(g.gap) << name;
                    // Told where it lies: within a window and a half of the gap's ends.
                    const int slack = int(2 * std::max(0.001, 0.5 / f0) * c.fs);
                    EXPECT_LT(g.gapStart, start + gap) << name;
                    EXPECT_GT(g.gapStart + g.gapLength, start) << name;
                    EXPECT_GE(g.gapStart, start - slack) << name;
                    EXPECT_LE(g.gapStart + g.gapLength, start + gap + slack) << name;
                    ++told;
                }
            }
        }
    }
    EXPECT_GT(told, 100);
}

TEST(CapturedToneGap, SkippedFramesAreTold) {
    // A quantum skipped: the tone goes on with no silence, its phase jumped by what the frames
    // held. At 48 kHz 256 or 1024 frames of 1 kHz are a third of a period off; at 44.1 kHz a
    // fifth of one.
    for (int fs : {44100, 48000}) {
        for (int skipped : {256, 1024}) {
            for (double where : {0.3, 0.5, 0.7}) {
                Capture c;
                c.fs = fs;
                c.seconds = 0.5 + double(skipped) / fs;
                c.noiseDb = -60;
                const std::vector<float> whole = c.Make();
                const int n = int(whole.size()) - skipped;
                const int at = int(where * n);
                std::vector<float> x(whole.begin(), whole.begin() + at);
                x.insert(x.end(), whole.begin() + at + skipped, whole.end());
                const CapturedToneGap g = Judge(c, x);
                const std::string name = std::to_string(skipped) + " frames at " + std::to_string(fs) + ", at " +
                                         std::to_string(at) + ": " + Describe(g);
                EXPECT_TRUE(g.gap) << name;
                EXPECT_LE(g.gapStart, at) << name;
                EXPECT_GE(g.gapStart + g.gapLength, at) << name;
            }
        }
    }
}

TEST(CapturedToneGap, ALostQuantumUnderNoiseIsTold) {
    // The input's noise, 20 dB below the tone, goes on through the lost frames.
    for (double f0 : {100.0, 1000.0, 5000.0}) {
        for (double where : {0.3, 0.6}) {
            Capture c;
            c.f0 = f0;
            c.seconds = 0.5;
            std::vector<float> x = c.Make();
            const int n = int(x.size());
            const int start = int(where * n);
            std::fill(x.begin() + start, x.begin() + start + 1024, 0.0f);
            std::mt19937 generator{unsigned(f0)};
            std::normal_distribution<double> gauss(0.0, c.amplitude / std::sqrt(2.0) * 0.1);
            for (float& v : x) v += float(gauss(generator));
            const CapturedToneGap g = Judge(c, x);
            EXPECT_TRUE(g.judged) << f0 << " Hz at " << start << ": " << Describe(g);
            EXPECT_TRUE(g.gap) << f0 << " Hz at " << start << ": " << Describe(g);
        }
    }
}

TEST(CapturedToneGap, NothingToJudgeIsNoLoss) {
    struct Case { const char* name; std::vector<float> x; double f0; };
    Capture tone;
    // An amplifier off: the input's noise below half a step of a 16-bit format, mostly zeros.
    std::vector<Case> cases = {
        {"zeros", std::vector<float>(48000, 0.0f), 1000},
        {"nothing", {}, 1000},
        {"a tone of no frequency", tone.Make(), 0},
        {"a tone above half the rate", tone.Make(), 30000},
    };
    for (double rms : {0.1, 0.25, 0.4}) {
        std::vector<float> x(48000);
        std::mt19937 generator{unsigned(rms * 100)};
        std::normal_distribution<double> gauss(0.0, rms * kLsb16);
        for (float& v : x) v = float(std::round(gauss(generator) / kLsb16) * kLsb16);
        for (double f0 : {20.0, 100.0, 1000.0}) cases.push_back({"sub-step 16-bit noise", x, f0});
    }
    std::vector<float> withNan = tone.Make();
    withNan[100] = std::nanf("");
    cases.push_back({"a sample that is not a number", withNan, 1000});
    for (const Case& c : cases) {
        const CapturedToneGap g = FindCapturedToneGap(c.x.data(), int(c.x.size()), 48000, c.f0);
        EXPECT_FALSE(g.judged) << c.name << " at " << c.f0 << ": " << Describe(g);
        EXPECT_FALSE(g.gap) << c.name << " at " << c.f0;
    }
}

}  // namespace
