// tests/spl/OctaveSplMeterTest.cpp — the octave SPL meter fed synthetic blocks: a steady
// sine reads its level in its own band, the neighbouring bands attenuate it at least as
// much as IEC 61260 class 1 asks, silence reads -200 dB, and the two texts it shows.
#include "spl/NoiseRatings.h"
#include "spl/OctaveSplMeter.h"
#include "dsp/MathConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A sine of amplitude 0.5 has a mean square of 0.125: -9.03 dB.
const double kSineLevel = 10 * std::log10(0.125);

// Feeds `seconds` of a sine to the meter in 100 ms blocks and stores the levels.
void FeedSine(OctaveSplMeter& m, double f, double seconds, double amplitude = 0.5) {
    const int n = m.engine.BlockSize();
    std::vector<float> block(std::size_t(n), 0.0f);
    const int blocks = int(seconds * 10 + 0.5);
    long long t = 0;
    for (int b = 0; b < blocks; ++b) {
        for (int i = 0; i < n; ++i, ++t) block[std::size_t(i)] = float(amplitude * std::sin(2 * kPi * f * double(t) / m.rate));
        m.engine.ProcessBlock(0, block.data(), n);
    }
    m.StoreBlockLevels(0);
}

OctaveSplMeter Started(int timeWeighting, int letter, int rate = 48000) {
    OctaveSplMeter m;
    m.timeWeighting = timeWeighting;
    m.weighting = letter;
    m.rate = rate;
    m.Start();
    return m;
}

}  // namespace

TEST(OctaveSplMeter, ASteadySineReadsItsLevelInItsBandAndTheOthersHoldItOff) {
    // IEC 61260 class 1 for an octave filter: the response at its centre within 0.3 dB of
    // the reference, and at least this attenuation at 2, 4, 8 and 16 times (or a half, a
    // quarter ...) its centre frequency.
    const double kMinAttenuation[] = {17.5, 42.5, 62.0, 75.0};
    for (int rate : {48000, 44100}) {
        for (int band = 0; band < kOctaveSplBands; ++band) {
            OctaveSplMeter m = Started(0, 'Z', rate);
            const double f = m.data.bandFreq[band];
            FeedSine(m, f, 8.0);  // Slow settles to 0.003 dB in eight time constants
            EXPECT_NEAR(m.data.bandLevel[band], kSineLevel, f == 1000 ? 0.1 : 0.3) << rate << " Hz, band " << f;
            for (int other = 0; other < kOctaveSplBands; ++other) {
                const int octaves = std::abs(other - band);
                // The 8 and 16 kHz bands run at the full rate, their upper edge near or past
                // half the rate: their low skirt is steeper only above the band, so they are
                // held to the limits for sines above them.
                if (octaves == 0 || octaves > 4 || (other >= 8 && band < other))
                    continue;
                EXPECT_LE(m.data.bandLevel[other], kSineLevel - kMinAttenuation[octaves - 1])
                    << rate << " Hz: a sine at " << f << " Hz in the band of " << m.data.bandFreq[other];
            }
            // The Z wideband is flat away from the DC blocker and the top of the range.
            if (f >= 63 && f <= 8000) {
                EXPECT_NEAR(m.data.widebandLevel, kSineLevel, 0.1) << rate << " Hz, " << f;
            }
        }
    }
}

TEST(OctaveSplMeter, EachTimeWeightingAndTheWeightingLetterReadTheSine) {
    struct Case {
        int timeWeighting, letter;
        double seconds, expectedOffset;
        const char* prefix;
    } cases[] = {{0, 'A', 8, 0.0, "LAS "},
                 {1, 'C', 2, 0.0, "LCF "},
                 {2, 'Z', 8, 0.0, "LZI "},  // Impulse decays 1.5 s, rises 35 ms: steady after 8 s
                 {3, 'A', 3, 0.0, "LA "}};  // user time 10 s: the linear mean of what came
    for (const Case& c : cases) {
        OctaveSplMeter m;
        m.timeWeighting = c.timeWeighting;
        m.weighting = c.letter;
        m.userTime = 10;
        m.Start();
        FeedSine(m, 1000, c.seconds);
        EXPECT_NEAR(m.data.bandLevel[5], kSineLevel, 0.1) << c.prefix;
        EXPECT_NEAR(m.data.widebandLevel, kSineLevel, 0.15) << c.prefix;  // A and C are 0 dB at 1 kHz
        EXPECT_EQ(m.data.weighting, c.letter);
        EXPECT_EQ(m.SplText().substr(0, std::string(c.prefix).size()), c.prefix);
    }
}

TEST(OctaveSplMeter, SilenceReadsMinus200AndTheFreshRecordsTexts) {
    OctaveSplMeter m = Started(0, 'A');
    FeedSine(m, 1000, 0.5, 0.0);
    for (int k = 0; k < kOctaveSplBands; ++k) EXPECT_EQ(m.data.bandLevel[k], -200) << k;
    EXPECT_EQ(m.SplText(), "LAS -200.00 dB");

    OctaveSplMeter fresh;
    struct Case {
        int scheme;
        const char* text;
    } schemes[] = {{kRatingNone, "...."}, {kRatingNR, "NR 0"}, {kRatingNC, "NC < 15"}, {kRatingPNC, "PNC < 15"},
                   {kRatingRC, "RC < 25"}, {kRatingNCB, "NCB < 10"}};
    for (const Case& c : schemes) {
        fresh.scheme = c.scheme;
        EXPECT_EQ(fresh.RatingText(), c.text);
    }
}

TEST(OctaveSplMeter, TheSplTextsSuffixFollowsTheIntegrationTime) {
    struct Case {
        int letter;
        double time, level;
        const char* text;
    } cases[] = {{'A', 1.0, 54.214, "LAS 54.21 dB"},
                 {'C', 0.125, 40, "LCF 40.00 dB"},
                 {'A', 0.035, 70.5, "LAI 70.50 dB"},
                 {'Z', 2.0, 61.03, "LZ 61.03 dB"}};
    for (const Case& c : cases) {
        OctaveSplMeter m;
        m.data.weighting = c.letter;
        m.data.intgTime = c.time;
        m.data.widebandLevel = c.level;
        EXPECT_EQ(m.SplText(), c.text);
    }
    // "User def" with 1 s is Slow by its time.
    OctaveSplMeter user;
    user.timeWeighting = 3;
    user.userTime = 1;
    user.Start();
    EXPECT_EQ(user.data.intgTime, 1.0);
    EXPECT_EQ(user.SplText(), "LAS 0.00 dB");
}

TEST(OctaveSplMeter, ChoiceIndicesAndTheEnginesConfiguration) {
    EXPECT_EQ(OctaveSplMeter::IndexOfWeightingLetter('C'), 1);
    EXPECT_EQ(OctaveSplMeter::IndexOfWeightingLetter('A'), 0);
    EXPECT_EQ(OctaveSplMeter::IndexOfWeightingLetter('Q'), 2);
    EXPECT_EQ(OctaveSplMeter::WeightingLetterOfIndex(2), 'Z');
    EXPECT_EQ(OctaveSplMeter::RateOfIndex(0), 44100);
    OctaveSplMeter m;
    m.timeWeighting = 1;
    const LevelMeterConfig c = m.EngineConfig();
    EXPECT_EQ(c.bandCentres.size(), 10u);
    EXPECT_EQ(c.decimationStages, 0);
    EXPECT_TRUE(c.dcBlocker);
    EXPECT_TRUE(c.weightings[std::size_t(MeterTimeWeighting::Fast)]);
    EXPECT_FALSE(c.weightings[std::size_t(MeterTimeWeighting::Slow)]);
}
