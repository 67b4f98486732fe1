// Tests of IACC, LF and LFC: pairs whose answer is known in closed form (identical,
// inverted, delayed, a direct sound with one lateral reflection), the lag range, the
// refusals with their untouched results, and every band against the SciPy reference of
// fixtures/make_spatial_reference.py.
#include "room/SpatialParameters.h"

#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

PirHeader Header(int rate, int count) {
    PirHeader h{};
    h.SampleRate = rate;
    h.SampleRateKHz = static_cast<float>(rate) / 1000.0f;
    h.NumSamples = count;
    h.RecordKind = kRecordImpulseResponse;
    h.MarkerPos = -1;
    return h;
}

// The sequence of fixtures/make_spatial_reference.py.
class XorShift {
public:
    double Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return 2.0 * ((state_ >> 8) / 16777216.0) - 1.0;
    }

private:
    std::uint32_t state_ = 1;
};

// A decaying noise response with its direct sound at `onset`.
std::vector<float> NoiseDecay(int count, int onset, double t60, int fs) {
    XorShift random;
    std::vector<float> x(static_cast<std::size_t>(count), 0.0f);
    x[static_cast<std::size_t>(onset)] = 1.0f;
    for (int i = onset + 1; i < count; ++i)
        x[static_cast<std::size_t>(i)] =
            static_cast<float>(0.3 * random.Next() * std::exp(-6.9 * (i - onset) / (t60 * fs)));
    return x;
}

struct Pair {
    std::vector<float> first, second;
    PirHeader header;
};

CIaccData Iacc(const Pair& p) {
    CIaccData iacc;
    iacc.SetResponses(p.first.data(), p.header, p.second.data(), p.header);
    EXPECT_TRUE(iacc.Compute());
    return iacc;
}

CLFData Lf(const Pair& p) {
    CLFData lf;
    lf.SetResponses(p.first.data(), p.header, p.second.data(), p.header);
    EXPECT_TRUE(lf.Compute());
    return lf;
}

}  // namespace

TEST(SpatialIacc, IdenticalAndInvertedPairsCorrelateFullyInEveryBandAndWindow) {
    const int fs = 48000, n = 48000;
    const std::vector<float> x = NoiseDecay(n, 500, 1.0, fs);
    std::vector<float> inverted(x);
    for (float& v : inverted)
        v = -v;
    for (const auto& [name, second] : {std::pair{"identical", x}, std::pair{"inverted", inverted}}) {
        const CIaccData iacc = Iacc({x, second, Header(fs, n)});
        for (int band = 0; band < kSpatialBandCount; ++band) {
            EXPECT_NEAR(iacc.IaccA[band], 1.0, 1e-4) << name << " band " << band;
            EXPECT_NEAR(iacc.IaccE[band], 1.0, 1e-4) << name << " band " << band;
            EXPECT_NEAR(iacc.IaccL[band], 1.0, 1e-4) << name << " band " << band;
        }
    }
}

TEST(SpatialIacc, AChannelDelayedWithinTheLagRangeStillCorrelatesBeyondItDoesNot) {
    // White noise is uncorrelated with itself at any lag but 0: a copy delayed by 0.5 ms lies
    // inside the -1 .. +1 ms search, a copy delayed by 2 ms or 1 ms + 1 sample outside it.
    const int fs = 48000, n = 48000, onset = 400;
    const std::vector<float> x = NoiseDecay(n, onset, 2.0, fs);
    struct Case { int delay; bool correlates; };
    for (Case c : {Case{24, true}, Case{-47, true}, Case{-48, true}, Case{48, false}, Case{96, false}}) {
        std::vector<float> delayed(static_cast<std::size_t>(n), 0.0f);
        for (int i = 0; i < n; ++i)
            if (i - c.delay >= 0 && i - c.delay < n)
                delayed[static_cast<std::size_t>(i)] = x[static_cast<std::size_t>(i - c.delay)];
        const CIaccData iacc = Iacc({x, delayed, Header(fs, n)});
        if (c.correlates)
            EXPECT_GT(iacc.IaccA[0], 0.98) << c.delay;
        else
            EXPECT_LT(iacc.IaccA[0], 0.1) << c.delay;
    }
}

TEST(SpatialIacc, DirectSoundAndOneReflectionGiveTheClosedForm) {
    // Ears: left = d(t) + gL d(t - T), right = d(t) + gR d(t - T - D) with the reflection's
    // interaural delay D inside 1 ms. The correlation is 1 at lag 0 and gL gR at lag D, so
    // IACC = 1 / sqrt((1 + gL^2)(1 + gR^2)) in the whole and early windows; the late window
    // holds nothing and has no value.
    const int fs = 48000, n = 48000, onset = 300;
    struct Case { double gainLeft, gainRight; int reflectionMs, interauralDelay; };
    for (Case c : {Case{0.5, 0.5, 20, 24}, Case{0.8, 0.3, 40, -30}, Case{0.3, 0.9, 70, 10}}) {
        std::vector<float> left(static_cast<std::size_t>(n), 0.0f), right(left);
        const int reflection = onset + c.reflectionMs * fs / 1000;
        left[onset] = right[onset] = 1.0f;
        left[static_cast<std::size_t>(reflection)] = static_cast<float>(c.gainLeft);
        right[static_cast<std::size_t>(reflection + c.interauralDelay)] = static_cast<float>(c.gainRight);
        const CIaccData iacc = Iacc({left, right, Header(fs, n)});
        const double expected =
            1.0 / std::sqrt((1 + c.gainLeft * c.gainLeft) * (1 + c.gainRight * c.gainRight));
        EXPECT_NEAR(iacc.IaccA[0], expected, 1e-5) << c.reflectionMs;
        EXPECT_NEAR(iacc.IaccE[0], expected, 1e-5) << c.reflectionMs;
        EXPECT_FALSE(SpatialValueDefined(iacc.IaccL[0])) << c.reflectionMs;
    }
}

TEST(SpatialLf, DirectSoundAndOneLateralReflectionGiveTheClosedForm) {
    // Omni: d(t) + g d(t - T). The figure-of-eight faces the source with its null: the direct
    // sound gives nothing, the reflection from angle a (from the source's direction) g sin a.
    // LF = g^2 sin^2 a / (1 + g^2) and LFC = g^2 |sin a| / (1 + g^2) when T lies in 5 .. 80 ms;
    // a reflection before 5 ms counts in the denominator only.
    const int fs = 48000, n = 9600, onset = 300;
    struct Case { double gain, angleDegrees, delayMs; bool lateral; };
    const double kPi = 3.14159265358979323846;
    for (Case c : {Case{0.5, 90, 20, true}, Case{0.7, 30, 60, true}, Case{0.9, -60, 10, true},
                   Case{0.6, 90, 3, false}}) {
        std::vector<float> omni(static_cast<std::size_t>(n), 0.0f), eight(omni);
        const int reflection = onset + static_cast<int>(c.delayMs * fs / 1000);
        const double side = std::sin(c.angleDegrees * kPi / 180);
        omni[onset] = 1.0f;
        omni[static_cast<std::size_t>(reflection)] = static_cast<float>(c.gain);
        eight[static_cast<std::size_t>(reflection)] = static_cast<float>(c.gain * side);
        const CLFData lf = Lf({omni, eight, Header(fs, n)});
        const double g2 = c.gain * c.gain;
        EXPECT_NEAR(lf.LF[0], c.lateral ? g2 * side * side / (1 + g2) : 0.0, 1e-6) << c.delayMs;
        EXPECT_NEAR(lf.LFC[0], c.lateral ? g2 * std::fabs(side) / (1 + g2) : 0.0, 1e-6) << c.delayMs;
    }
}

TEST(SpatialLf, EqualResponsesGiveTheShareOfEnergyAfterFiveMilliseconds) {
    const int fs = 48000, n = 48000, onset = 1000;
    const std::vector<float> x = NoiseDecay(n, onset, 0.3, fs);
    const CLFData lf = Lf({x, x, Header(fs, n)});
    // The onset is the peak here, so the windows start there.
    double early = 0, all = 0;
    for (int i = onset; i < onset + 3840; ++i) {
        const double e = static_cast<double>(x[static_cast<std::size_t>(i)]) * x[static_cast<std::size_t>(i)];
        all += e;
        if (i >= onset + 240)
            early += e;
    }
    EXPECT_NEAR(lf.LF[0], early / all, 1e-9);
    EXPECT_NEAR(lf.LFC[0], early / all, 1e-9);
}

TEST(SpatialLf, WindowsStartNoEarlierThanOneMillisecondBeforeThePeak) {
    // The 20 dB onset (300) lies 3 ms before the peak (444): the windows start 1 ms before
    // the peak, at 396, so the onset's sample stays out of the omnidirectional energy and the
    // lateral sample at 600 (5 ms after 300 would take it) out of the lateral energy.
    const int fs = 48000, n = 9600;
    std::vector<float> omni(static_cast<std::size_t>(n), 0.0f), eight(omni);
    omni[300] = 0.2f;
    omni[444] = 1.0f;
    for (int at : {600, 708}) {
        omni[static_cast<std::size_t>(at)] = 0.5f;
        eight[static_cast<std::size_t>(at)] = 0.5f;
    }
    const CLFData lf = Lf({omni, eight, Header(fs, n)});
    EXPECT_NEAR(lf.LF[0], 0.25 / 1.5, 1e-6);
}

TEST(SpatialParameters, SilentBandsHaveNoValue) {
    // One channel all zero: every band's energy product is 0.
    const int fs = 48000, n = 48000;
    const std::vector<float> x = NoiseDecay(n, 300, 1.0, fs);
    const std::vector<float> silent(static_cast<std::size_t>(n), 0.0f);
    const CIaccData iacc = Iacc({x, silent, Header(fs, n)});
    const CLFData lf = Lf({silent, x, Header(fs, n)});
    for (int band = 0; band < kSpatialBandCount; ++band) {
        EXPECT_FALSE(SpatialValueDefined(iacc.IaccA[band])) << band;
        EXPECT_FALSE(SpatialValueDefined(lf.LF[band])) << band;
        EXPECT_FALSE(SpatialValueDefined(lf.LFC[band])) << band;
    }
}

TEST(SpatialParameters, RefusalsShowTheirMessageAndKeepEarlierResults) {
    const int fs = 48000;
    struct Case { const char* name; int count; int onset; bool iacc; const char* message; };
    const Case cases[] = {
        {"IACC 0.6 s minus a sample after the onset", 300 + 28799, 300, true, "Effective IR length short!"},
        {"LF 80 ms minus a sample after the peak", 300 + 3839, 300, false, "The IR length behind maximun < 80ms!"},
    };
    for (const Case& c : cases) {
        const std::vector<float> x = NoiseDecay(c.count, c.onset, 0.2, fs);
        RecordingMessages messages;
        if (c.iacc) {
            CIaccData iacc;
            iacc.IaccA[3] = 0.25;
            iacc.SetResponses(x.data(), Header(fs, c.count), x.data(), Header(fs, c.count));
            EXPECT_FALSE(iacc.Compute()) << c.name;
            EXPECT_EQ(iacc.IaccA[3], 0.25) << c.name;
            EXPECT_EQ(iacc.IaccE[0], 0.0) << c.name;
        } else {
            CLFData lf;
            lf.LF[2] = 0.5;
            lf.SetResponses(x.data(), Header(fs, c.count), x.data(), Header(fs, c.count));
            EXPECT_FALSE(lf.Compute()) << c.name;
            EXPECT_EQ(lf.LF[2], 0.5) << c.name;
        }
        EXPECT_EQ(messages.shown, std::vector<std::string>{c.message}) << c.name;

        // One sample more is enough.
        const std::vector<float> longer = NoiseDecay(c.count + 1, c.onset, 0.2, fs);
        RecordingMessages none;
        if (c.iacc) {
            CIaccData iacc;
            iacc.SetResponses(longer.data(), Header(fs, c.count + 1), longer.data(), Header(fs, c.count + 1));
            EXPECT_TRUE(iacc.Compute()) << c.name;
        } else {
            CLFData lf;
            lf.SetResponses(longer.data(), Header(fs, c.count + 1), longer.data(), Header(fs, c.count + 1));
            EXPECT_TRUE(lf.Compute()) << c.name;
        }
        EXPECT_TRUE(none.shown.empty()) << c.name;
    }
}

TEST(SpatialParameters, TheLagSearchCoversMinusLToLMinusOne) {
    // 65536 samples at 48 kHz: L = 48, so lag +48 (index 48) is outside and lag -48
    // (index n - 48) inside.
    const int n = 65536, lags = 48;
    struct Case { int index; bool searched; };
    for (Case c : {Case{0, true}, Case{47, true}, Case{48, false}, Case{n - 48, true}, Case{n - 49, false}}) {
        std::vector<float> correlation(static_cast<std::size_t>(n), 0.1f);
        correlation[static_cast<std::size_t>(c.index)] = -2.0f;
        EXPECT_FLOAT_EQ(static_cast<float>(NormalisedCorrelationPeak(correlation.data(), n, lags, 4, 1)),
                        c.searched ? 1.0f : 0.05f)
            << c.index;
    }
    EXPECT_FALSE(SpatialValueDefined(NormalisedCorrelationPeak(std::vector<float>(16, 1.0f).data(), 16, 2, 0, 1)));
}

TEST(SpatialParameters, ResponseEndIsTheQuietestBlockAfterTheLoudest) {
    struct Case { const char* name; int n; int fs; std::vector<std::pair<int, double>> blockLevels; int expected; };
    // (block, amplitude) pairs over an otherwise constant 0.1; blocks of n / m samples.
    const Case cases[] = {
        // 1 s at 48 kHz: 25 blocks of 1920; loudest 2, quietest after it 20.
        {"quiet block after the loudest", 48000, 48000, {{2, 1.0}, {20, 0.01}, {0, 0.001}}, 20 * 1920},
        // 0.1 s: 16 blocks of 300; the loudest is the last, so the search starts there.
        {"loudest block last", 4800, 48000, {{15, 1.0}, {3, 0.01}}, 15 * 300},
        // 20 s: 256 blocks of 3750.
        {"at most 256 blocks", 960000, 48000, {{0, 1.0}, {100, 0.01}}, 100 * 3750},
    };
    for (const Case& c : cases) {
        int blocks = static_cast<int>((static_cast<double>(c.n) / c.fs) / 0.04);
        blocks = blocks <= 15 ? 16 : std::min(blocks, 256);
        const int length = c.n / blocks;
        std::vector<float> x(static_cast<std::size_t>(c.n), 0.1f);
        for (const auto& [block, level] : c.blockLevels)
            for (int i = block * length; i < (block + 1) * length; ++i)
                x[static_cast<std::size_t>(i)] = static_cast<float>(level);
        EXPECT_EQ(FindResponseEnd(x.data(), c.n, c.fs), c.expected) << c.name;
    }
}

TEST(SpatialParameters, EveryBandMatchesTheScipyReference) {
    const int fs = 48000, n = 32768;
    XorShift random;
    std::vector<double> a(n, 0.0), b(n, 0.0);
    for (int i = 400; i < n; ++i) {
        a[static_cast<std::size_t>(i)] = random.Next();
        b[static_cast<std::size_t>(i)] = random.Next();
    }
    std::vector<float> left(static_cast<std::size_t>(n), 0.0f), right(left);
    left[300] = 1.0f;
    right[312] = 0.7f;
    for (int i = 400; i < n; ++i) {
        const double d = std::exp(-6.9 * (i - 400) / (0.5 * fs));
        const double delayed = i - 9 >= 400 ? a[static_cast<std::size_t>(i - 9)] : 0.0;
        left[static_cast<std::size_t>(i)] = static_cast<float>(a[static_cast<std::size_t>(i)] * d);
        right[static_cast<std::size_t>(i)] = static_cast<float>((0.6 * delayed + 0.8 * b[static_cast<std::size_t>(i)]) * d);
    }
    const Pair pair{left, right, Header(fs, n)};
    const CIaccData iacc = Iacc(pair);
    const CLFData lf = Lf(pair);

    std::ifstream in(KELVO_FIXTURE_DIR "/spatial_reference.txt");
    ASSERT_TRUE(in);
    std::string line;
    int band = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        double fc, iaccA, iaccE, iaccL, lfValue, lfcValue;
        fields >> fc >> iaccA >> iaccE >> iaccL >> lfValue >> lfcValue;
        ASSERT_LT(band, kSpatialBandCount);
        EXPECT_EQ(fc, kSpatialBandCentres[band]);
        EXPECT_NEAR(iacc.IaccA[band], iaccA, 2e-3) << fc;
        EXPECT_NEAR(iacc.IaccE[band], iaccE, 2e-3) << fc;
        EXPECT_NEAR(iacc.IaccL[band], iaccL, 2e-3) << fc;
        EXPECT_NEAR(lf.LF[band], lfValue, 2e-3) << fc;
        EXPECT_NEAR(lf.LFC[band], lfcValue, 2e-3) << fc;
        ++band;
    }
    EXPECT_EQ(band, kSpatialBandCount);
}
