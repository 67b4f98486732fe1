// Dunx's excitation signals, read back through the forward transform: every multitone tone on
// its own bin at the level GenLevel gives, pseudo-noise flat or falling 3 dB per octave, bursts
// of whole cycles, and the inverse transform against numpy's.
#include "dsp/Fft.h"
#include "impedance/DunxSettings.h"
#include "impedance/ImpGenerators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

using namespace dunx;

namespace {

// Generates each excitation signal into a caller's buffer and judges it by its RMS and its
// spectrum. The spectrum helper works on its own copy, since the transform overwrites its input,
// and the signal stays usable for further checks. Multitone takes its level from the settings
// passed in, whereas pseudo-noise takes it from a shared output level that must be set before
// generating and is put back to 0 at the end. The inverse transform is checked by itself against
// stored numbers.
double RmsOf(const std::vector<float>& x) {
    double sum = 0;
    for (float v : x)
        sum += double(v) * v;
    return std::sqrt(sum / x.size());
}

// |X_k| of bins 0 .. n/2-1 of a signal (RealFft scales by 1/n).
std::vector<double> BinMagnitudes(std::vector<float> x) {
    const int n = int(x.size());
    RealFft(x.data(), n);
    std::vector<double> m(n / 2);
    m[0] = std::fabs(x[0]);
    // From bin 1 on, the real part lies at 2k and the imaginary part at 2k + 1; bin 0 has only its
    // real value, in x[0].
    for (int k = 1; k < n / 2; ++k)
        m[k] = std::hypot(x[2 * k], x[2 * k + 1]);
    return m;
}

ImpGeneratorSettings MultitoneSettings(int n, float level) {
    ImpGeneratorSettings s;
    s.sequenceLength = n;
    s.sampleRate = 48000;
    s.lowFrequency = 20;
    s.highFrequency = 20000;
    s.GenLevel = level;
    return s;
}

}  // namespace

TEST(Multitone, OneToneABinOnEveryStepAtTheLevelAsked) {
    struct Case { int n; float level; int tonesPerOctave; };
    for (Case c : {Case{32768, 0.0f, 24}, Case{32768, -20.0f, 24}, Case{65536, -6.0f, 48}}) {
        SCOPED_TRACE(testing::Message() << c.n << " points, " << c.level << " dB");
        std::vector<float> signal(c.n), work(c.n);
        ImpGeneratorSettings s = MultitoneSettings(c.n, c.level);
        // The settings helper leaves the buffer unset, so it must be attached before the generator
        // runs.
        s.buffer = signal.data();
        const int count = GenerateMultitone(s, work.data());
        ASSERT_GT(count, 100);
        const double binWidth = 48000.0 / c.n;
        // The first tone sits on the bin nearest 20 Hz: with 32768 points a bin is 1.465 Hz wide,
        // 20 / 1.465 = 13.65, giving bin 14.
        EXPECT_EQ(s.toneBins[0], int(20 / binWidth + 0.5));
        EXPECT_LE(s.toneFrequencies[count - 2], 20000.0f);
        // The list runs one tone beyond the upper limit: the last tone is the first above 20 kHz,
        // the one before it still within.
        EXPECT_GT(s.toneFrequencies[count - 1], 20000.0f);
        // Near 20 Hz a 24th of an octave is about 0.6 Hz, less than one bin, so neighbouring steps
        // can round to the same bin; such a bin must appear once.
        for (int i = 1; i < count; ++i)
            ASSERT_GT(s.toneBins[i], s.toneBins[i - 1]) << "tone " << i;
        // Where bins are dense, one octave holds the resolution's tones.
        int inOctave = 0;
        for (int i = 0; i < count; ++i)
            inOctave += s.toneFrequencies[i] >= 5000 && s.toneFrequencies[i] < 10000;
        // At 5 kHz a 24th of an octave is about 146 Hz, some hundred bins, so no step is lost to
        // rounding. One tone of slack covers where the steps fall against the octave's ends.
        EXPECT_NEAR(inOctave, c.tonesPerOctave, 1);

        // 0 dB is an RMS of 0.2, so -20 dB gives 0.02 for the whole signal, not for each tone.
        EXPECT_NEAR(RmsOf(signal), 0.2 * std::pow(10.0, c.level / 20.0), 1e-4);
        const std::vector<double> m = BinMagnitudes(signal);
        std::vector<bool> isTone(c.n / 2, false);
        for (int i = 0; i < count; ++i)
            isTone[s.toneBins[i]] = true;
        const double toneMagnitude = m[s.toneBins[count / 2]];
        for (int k = 0; k < c.n / 2; ++k) {
            if (isTone[k])
                ASSERT_NEAR(m[k], toneMagnitude, toneMagnitude * 1e-3) << "bin " << k;
            else
                ASSERT_LT(m[k], toneMagnitude * 1e-4) << "bin " << k;
        }
    }
}

TEST(PseudoNoise, WhiteIsFlatAndPinkFallsThreeDbPerOctaveAboveItsCutOff) {
    const int n = 65536;
    const float fs = 48000;
    std::vector<float> signal(n), work(n);
    for (float level : {0.0f, -20.0f}) {
        SetOutputRms(level);
        // The -20 setting yields 0.025, an eighth of the 0 dB value, where a plain conversion
        // would give 0.02; the noise is therefore compared with GetOutputRms.
        EXPECT_NEAR(GetOutputRms(), level == 0 ? 0.2 : 0.025, 1e-6);
        GenerateWhitePnSignal(n, signal.data(), work.data());
        EXPECT_NEAR(RmsOf(signal), GetOutputRms(), GetOutputRms() * 2e-3) << level;
        const std::vector<double> white = BinMagnitudes(signal);
        // Bin 0 is left out, as the mean of the sequence is not part of the flat spectrum.
        for (int k = 1; k < n / 2; ++k)
            ASSERT_NEAR(white[k], white[1000], white[1000] * 0.02) << "white bin " << k;
    }
    SetOutputRms(-3);
    GeneratePinkPnSignal(n, signal.data(), fs, 100.0f, work.data());
    const std::vector<double> pink = BinMagnitudes(signal);
    // 100 / (48000 / 65536) = 136.53, cut to bin 136.
    const int cutoff = int(100.0f / (fs / n));
    ASSERT_EQ(cutoff, 136);
    for (int k = 1; k < cutoff; ++k)
        ASSERT_NEAR(pink[k], pink[1], pink[1] * 0.02) << "pink bin " << k;
    // 3 dB per octave in power is 1/sqrt(k) in magnitude: at bin 540 the ratio is sqrt(135 / 540)
    // = 0.5, two octaves above bin 135. Every seventh bin is enough to follow the slope.
    for (int k = cutoff; k < n / 2; k += 7)
        ASSERT_NEAR(pink[k] / pink[1], std::sqrt((cutoff - 1.0) / k), 0.02 * std::sqrt((cutoff - 1.0) / k)) << "pink bin " << k;
    SetOutputRms(0);
}

TEST(SteppedSineBurst, WholeCyclesOnABin) {
    struct Case { float f; float fs; int n; float expected; };
    const int n = 262144;
    // Requests out of range are pulled in before snapping: 30000 Hz becomes fs / 2.1, about 22857
    // Hz, and 0.01 Hz becomes fs / 65536, about 0.67 Hz.
    for (Case c : {Case{1000, 48000, n, SnapToBin(1000, n, 48000)}, Case{30000, 48000, n, SnapToBin(48000 / 2.1f, n, 48000)},
                   Case{0.01f, 44100, n, SnapToBin(44100 / 65536.0f, n, 44100)}}) {
        std::vector<float> burst(c.n);
        const float f = GenerateBinSine(c.f, 1.0f, burst.data(), c.fs, c.n);
        EXPECT_FLOAT_EQ(f, c.expected) << c.f;
        const double cycles = f * c.n / c.fs;
        EXPECT_NEAR(cycles, std::round(cycles), 1e-6 * cycles) << c.f;  // the float frequency of an exact bin
        // The burst is 2 dB below the amplitude asked and joins its own start without a step.
        const std::vector<double> m = BinMagnitudes(burst);
        // 2 dB down is a factor of 0.794328, and a sine of amplitude A on an exact bin shows as A
        // / 2 under the 1/n scaling.
        EXPECT_NEAR(m[int(std::round(cycles))], 0.794328 / 2, 1e-4) << c.f;
        const double step = burst[0] - burst[c.n - 1];
        // A sine starting at zero has its last sample one step before zero, so the jump back to
        // the start equals one ordinary sample step.
        EXPECT_NEAR(step, 0.794328 * std::sin(2 * M_PI * cycles / c.n), 1e-4) << c.f;
    }
}

TEST(RealIfftFloatOnly, MatchesNumpysInverseRealTransform) {
    std::ifstream in(KELVO_FIXTURE_DIR "/ifft_reference.txt");
    std::string packedLine, samplesLine;
    ASSERT_TRUE(std::getline(in, packedLine) && std::getline(in, samplesLine));
    std::vector<float> data;
    std::vector<double> expected;
    std::istringstream packed(packedLine), samples(samplesLine);
    for (float v; packed >> v;) data.push_back(v);
    for (double v; samples >> v;) expected.push_back(v);
    // Both lengths are fixed before the transform, which is told to work on 64 values in place.
    ASSERT_EQ(data.size(), 64u);
    ASSERT_EQ(expected.size(), 64u);
    RealIfftFloatOnly(data.data(), 64);
    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR(data[i], expected[i], 2e-5 * std::max(1.0, std::fabs(expected[i]))) << i;
}
