// Tests of the random sequence (golden values from an independent script), the pink
// filter's slope, the level state and the periodic noise builders.
#include "dsp/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "DspReference.h"
#include "dsp/Fft.h"
#include "dsp/SpectrumUtils.h"
#include "dsp/WindowFunctions.h"

namespace {

std::vector<double> Line(const std::vector<double>& all, size_t start, size_t count) {
    return std::vector<double>(all.begin() + long(start), all.begin() + long(start + count));
}

const std::vector<double>& Golden() {
    static const auto values = dspref::ReadFixture("random_golden.txt");  // 40 + 10 + 10 + 10
    return values;
}

std::uint32_t NextWord() {
    return std::uint32_t(std::ldexp(RandomUniform(), 32));
}

TEST(Random, SequencesMatchTheReferenceGenerator) {
    ASSERT_EQ(Golden().size(), 70u);
    SeedRandom(12345);
    for (double w : Line(Golden(), 0, 40)) ASSERT_EQ(NextWord(), std::uint32_t(w));
    for (unsigned seed : {0u, 0xFFFFFFFFu}) {  // 0 is taken as 0xFFFFFFFF
        SeedRandom(seed);
        for (double w : Line(Golden(), 40, 10)) ASSERT_EQ(NextWord(), std::uint32_t(w)) << seed;
    }
    SeedRandom(12345);
    for (double g : Line(Golden(), 50, 10)) ASSERT_EQ(RandomGaussian8(), g);
    SeedRandom(12345);
    for (double w : Line(Golden(), 0, 10)) ASSERT_EQ(RandomSign(), w * 0x1p-32 > 0.5 ? 1.0 : -1.0);
}

// In a fresh process: the generator seeds itself with 12345 on first use, and the pink
// filter starts from rest.
TEST(RandomDeathTest, FreshProcessSeedsWith12345) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool ok = NextWord() == std::uint32_t(Golden()[0]);
            SeedRandom(12345);
            for (double p : Line(Golden(), 60, 10)) ok = ok && PinkNoiseSample() == float(p);
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(Random, RangesOfTheOutputs) {
    SeedRandom(777);
    double lowest = 1, highest = -1;
    for (int k = 0; k < 200000; ++k) {
        const double u = RandomUniform(), g = RandomGaussian8(), s = RandomSign();
        ASSERT_TRUE(u >= 0 && u < 1) << u;
        ASSERT_TRUE(g >= -1 && g < 1) << g;
        ASSERT_TRUE(s == 1 || s == -1);
        lowest = std::min(lowest, g);
        highest = std::max(highest, g);
    }
    // Eight words shifted right by 3 sum to at most 2^32 - 8: the largest result is
    // 1 - 2^-29, never 1.
    EXPECT_LT(highest, 1.0);
    EXPECT_LT(lowest, -0.5);
}

// Equal power in every octave (a slope of -3 dB per octave in the power density)
// within 0.5 dB between 20 Hz and fs/4.
TEST(Random, PinkFilterFallsThreeDbPerOctave) {
    const double fs = 48000;
    const int nfft = 16384, segments = 128;
    std::vector<double> psd(nfft / 2, 0.0);
    std::vector<float> hann(nfft), block(nfft);
    MakeWindow(1, hann.data(), nfft);
    SeedRandom(12345);  // not the state another test left: see StartFromTheFreshState
    for (int k = 0; k < 100000; ++k) PinkNoiseSample();  // past the start-up of the slow terms
    for (int s = 0; s < segments; ++s) {
        for (int i = 0; i < nfft; ++i) block[i] = PinkNoiseSample() * hann[i];
        RealFft(block.data(), nfft);
        for (int k = 1; k < nfft / 2; ++k) psd[k] += double(block[2 * k]) * block[2 * k] + double(block[2 * k + 1]) * block[2 * k + 1];
    }
    std::vector<double> octaves;
    for (double f = 20; 2 * f <= fs / 4 + 1; f *= 2) {
        double power = 0;
        for (int k = int(std::ceil(f * nfft / fs)); k < int(2 * f * nfft / fs); ++k) power += psd[k];
        octaves.push_back(10 * std::log10(power));
    }
    ASSERT_GE(octaves.size(), 9u);
    double mean = 0;
    for (double p : octaves) mean += p / double(octaves.size());
    for (size_t b = 0; b < octaves.size(); ++b) EXPECT_NEAR(octaves[b], mean, 0.5) << "octave from " << 20 * (1 << b);
}

TEST(Random, LevelStateAndBlockFunctions) {
    SetGenAmplitude(0.5f, -6.0f);
    EXPECT_FLOAT_EQ(GetGenAmplitude(), float(0.5 * std::pow(10.0, -0.3)));
    SetGenPeakLevel(-20);
    EXPECT_FLOAT_EQ(GetGenPeakLevel(), 0.1f);
    SetPinkCutoff(35);
    EXPECT_EQ(GetPinkCutoff(), 35.0f);
    SetTargetCrestFactor(2.5f);
    EXPECT_EQ(GetTargetCrestFactor(), 2.5f);

    float x[4] = {0.5f, -2.0f, 1.0f, 0.5f};
    float rms, peak, crest;
    SignalStats(x, 4, &rms, &peak, &crest);
    EXPECT_FLOAT_EQ(rms, std::sqrt(5.5f / 4));
    EXPECT_EQ(peak, 2.0f);
    EXPECT_FLOAT_EQ(crest, 2.0f / std::sqrt(5.5f / 4));
    EXPECT_EQ(GetLastCrestFactor(), crest);
    float silence[3] = {0, 0, 0};
    SignalStats(silence, 3, &rms, &peak, &crest);
    EXPECT_EQ(crest, 0.0f);  // no crest factor for silence, and nothing undefined
    ClipSignal(x, -0.75f, 4);
    EXPECT_EQ(std::vector<float>(x, x + 4), std::vector<float>({0.5f, -0.75f, 0.75f, 0.5f}));

    SetGenAmplitude(0.25f, 0);
    SetGenPeakLevel(0);
    SetPinkCutoff(20);
    SetTargetCrestFactor(3);
}

// The sequence and the level state are process-wide, and other tests of this program (run
// before these, or between them under --gtest_shuffle) leave them changed; the generator
// stepped from two threads at once may even be left with its lags out of step, after which
// its words run towards zero. Each test here starts from the fresh process's state.
void StartFromTheFreshState() {
    SeedRandom(12345);
    SetGenAmplitude(0.25f, 0);
    SetGenPeakLevel(0);
    SetPinkCutoff(20);
    SetTargetCrestFactor(3);
    SetSpeechLevelCompensation(nullptr);
}

class PnBuilders : public testing::Test {
protected:
    // The spectrum scratch the builders shape the noise in (the program passes its generator work buffer).
    std::vector<float> work = std::vector<float>(1 << 19);
    void SetUp() override { StartFromTheFreshState(); }
    void TearDown() override { StartFromTheFreshState(); }

    // Magnitudes of the bins 0 .. n/2-1 of a block (bin 0 the DC value).
    static std::vector<double> Magnitudes(const std::vector<float>& x) {
        auto S = x;
        const int n = int(S.size());
        RealFft(S.data(), n);
        std::vector<double> m(n / 2);
        m[0] = std::fabs(S[0]);
        for (int k = 1; k < n / 2; ++k) m[k] = std::hypot(S[2 * k], S[2 * k + 1]);
        return m;
    }
};

TEST_F(PnBuilders, WhiteNoiseIsFlatAtTheSetAmplitude) {
    const int n = 8192;
    std::vector<float> out(n);
    SetGenAmplitude(0.2f, 0);
    EXPECT_EQ(GenerateWhitePn(n, out.data(), work.data()), 1);
    const auto m = Magnitudes(out);
    EXPECT_NEAR(m[0], 0.0, 1e-6);
    for (int k = 2; k < n / 2; ++k) ASSERT_NEAR(m[k], m[1], 1e-3 * m[1]) << k;
    EXPECT_NEAR(std::sqrt(MeanSquare(out.data(), n)), 0.2, 1e-4);
    EXPECT_LT(GetLastCrestFactor(), GetTargetCrestFactor());

    EXPECT_EQ(GenerateWhitePnLowCrest(n, out.data(), work.data()), 1);
    const auto low = Magnitudes(out);
    for (int k = 2; k < n / 2; ++k) ASSERT_NEAR(low[k], low[1], 1e-3 * low[1]) << k;
    EXPECT_NEAR(std::sqrt(MeanSquare(out.data(), n)), 0.2, 1e-4);

    // An unreachable target still ends (after 29 rounds) with a flat, scaled signal.
    SetTargetCrestFactor(0.5f);
    EXPECT_EQ(GenerateWhitePn(n, out.data(), work.data()), 1);
    const auto capped = Magnitudes(out);
    for (int k = 2; k < n / 2; ++k) ASSERT_NEAR(capped[k], capped[1], 1e-3 * capped[1]) << k;
    EXPECT_GE(GetLastCrestFactor(), 0.5f);
}

TEST_F(PnBuilders, PinkNoiseFallsAboveItsCutOffBin) {
    const int n = 8192;
    const float fs = 48000;  // bin width 5.86 Hz
    std::vector<float> out(n);
    SetGenAmplitude(0.1f, 0);
    struct Case { float cutoff; int bin; };
    for (Case c : {Case{100, 17}, Case{5, 2}}) {  // a cut-off below two bins gives bin 2
        SetPinkCutoff(c.cutoff);
        EXPECT_EQ(GeneratePinkPn(n, out.data(), fs, work.data()), 1);
        const auto m = Magnitudes(out);
        // Flat below the cut-off bin, then sqrt((c - 1) / k).
        for (int k = 1; k < n / 2; ++k) {
            const double shape = k < c.bin ? 1.0 : std::sqrt(double(c.bin - 1) / k);
            ASSERT_NEAR(m[k] / m[1], shape, 2e-3 * shape) << c.cutoff << " " << k;
        }
    }
}

TEST_F(PnBuilders, SpeechNoiseFollowsTheBandLevels) {
    const int n = 16384, fs = 40960;  // bin width 2.5 Hz: 80 Hz is bin 32, 10 kHz bin 4000
    std::vector<float> out(n);
    SetGenAmplitude(0.05f, 0);
    struct Probe { int bin; double male2011, female2011, male2020; };
    const Probe probes[] = {
        {32, -16.0, -16.0, -16.0},     // 80 Hz: first level - 6 dB
        {4000, -34.8, -28.0, -33.9},   // 10 kHz: last level - 10 dB
        {400, -6.8, -9.1, -5.9},       // 1 kHz: a band level
        {286, -3.8, -5.5, -2.9},       // 715 Hz: halfway between 630 and 800 Hz
    };
    for (int type : {0, 1, 7}) {
        EXPECT_EQ(GenerateSpeechPn(n, out.data(), fs, type, work.data()), 1);
        const auto m = Magnitudes(out);
        // The level times g, where g falls as sqrt((c - 1)/k) from the 62.5 Hz bin c = 25.
        auto shapeDb = [&](int k) { return 20 * std::log10(m[k] / (k < 25 ? 1.0 : std::sqrt(24.0 / k))); };
        const double reference = shapeDb(probes[2].bin) - (type == 0 ? -6.8 : type == 1 ? -9.1 : -5.9);
        for (const Probe& p : probes) {
            const double want = type == 0 ? p.male2011 : type == 1 ? p.female2011 : p.male2020;
            EXPECT_NEAR(shapeDb(p.bin) - reference, want, 0.01) << type << " bin " << p.bin;
        }
        EXPECT_NEAR(std::sqrt(MeanSquare(out.data(), n)), 0.8 * 0.05, 1e-4);
    }
}

void LowerBy3dBAt1kHz(const float* frequencies, float* levels, int count) {
    for (int b = 0; b < count; ++b)
        if (frequencies[b] == 1000.0f) levels[b] -= 3.0f;
}

TEST_F(PnBuilders, SpeechNoiseAppliesTheInstalledCompensation) {
    const int n = 16384, fs = 40960;
    std::vector<float> out(n);
    SetSpeechLevelCompensation(LowerBy3dBAt1kHz);  // TearDown takes it away
    GenerateSpeechPn(n, out.data(), fs, 0, work.data());
    const auto m = Magnitudes(out);
    // 1 kHz now 3 dB below 1.25 kHz, where the table has equal levels.
    const double at1000 = 20 * std::log10(m[400] / std::sqrt(24.0 / 400));
    const double at1250 = 20 * std::log10(m[500] / std::sqrt(24.0 / 500));
    EXPECT_NEAR(at1000 - at1250, -3.0, 0.01);
}

TEST_F(PnBuilders, NoSampleExceedsTheLimitAtHighAmplitude) {
    const int n = 4096;
    std::vector<float> out(n);
    SetGenAmplitude(1.0f, 20.0f);
    GenerateWhitePn(n, out.data(), work.data());
    float worst = 0;
    for (float v : out) worst = std::max(worst, std::fabs(v));
    EXPECT_EQ(worst, 0.9995f);
    GeneratePinkPn(n, out.data(), 44100, work.data());
    for (float v : out) ASSERT_LE(std::fabs(v), 0.9995f);
    GenerateSpeechPn(n, out.data(), 44100, 2, work.data());
    for (float v : out) ASSERT_LE(std::fabs(v), 0.9995f);
}

// The audio threads step the sequence while the GUI thread may read the level state:
// every shared value is an atomic, so this is race-free in C++ terms.
TEST(Random, ConcurrentUseStaysInRange) {
    auto worker = [](bool* ok) {
        *ok = true;
        for (int k = 0; k < 20000; ++k) {
            const double u = RandomUniform();
            const float p = PinkNoiseSample();
            if (!(u >= 0 && u < 1) || !std::isfinite(p) || GetGenPeakLevel() <= 0) *ok = false;
        }
    };
    bool ok1 = false, ok2 = false;
    std::thread a(worker, &ok1), b(worker, &ok2);
    for (int k = 0; k < 1000; ++k) SetGenPeakLevel(float(-k % 20));
    a.join();
    b.join();
    SetGenPeakLevel(0);
    SeedRandom(12345);  // the race may have put the lags out of step; leave no such generator behind
    EXPECT_TRUE(ok1);
    EXPECT_TRUE(ok2);
}

}  // namespace
