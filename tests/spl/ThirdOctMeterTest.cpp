// tests/spl/ThirdOctMeterTest.cpp — the third-octave SPL and loudness chain fed synthetic
// blocks: a sine at each nominal centre reads its level in its own band within IEC 61260-1
// class 1 and the bands two and more away hold it off by at least the class's attenuation;
// the weightings and time weightings; silence; the loudness follows the band levels in the
// chosen field; and the two texts.
#include "spl/ThirdOctMeter.h"
#include "dsp/MathConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

const double kSineLevel = 10 * std::log10(0.125);  // amplitude 0.5
constexpr int kBand1k = 17;                          // 20 Hz is band 0

// Feeds `seconds` of a sine in 100 ms blocks and stores the levels.
void FeedSine(ThirdOctMeter& m, double f, double seconds, double amplitude = 0.5, double offset = 0) {
    const int n = m.engine.BlockSize();
    std::vector<float> block(static_cast<std::size_t>(n));
    long long t = 0;
    for (int b = 0; b < int(seconds * 10 + 0.5); ++b) {
        for (int i = 0; i < n; ++i, ++t)
            block[std::size_t(i)] = float(amplitude * std::sin(2 * kPi * f * double(t) / m.rate));
        m.ProcessSamples(block.data(), n, offset);
    }
}

ThirdOctMeter Started(int timeWeighting, int letter, int rate = 48000) {
    ThirdOctMeter m;
    m.timeWeighting = timeWeighting;
    m.weighting = letter;
    m.rate = rate;
    m.Start();
    return m;
}

// IEC 61260-1 class 1 minimum attenuation of a third-octave filter at the centre of the band
// `away` bands off (the octave breakpoints G, G^2, G^3, G^4 mapped to a third-octave filter);
// one band off lies within the skirt, where the class sets no floor above 0 dB.
double MinAttenuation(int away) {
    if (away >= 9) return 75.0;
    if (away >= 6) return 62.0;
    if (away >= 3) return 42.5;
    if (away == 2) return 17.5;
    return -1e9;
}

}  // namespace

TEST(ThirdOctMeter, ASineAtEachCentreReadsItsLevelAndTheFarBandsHoldItOff) {
    for (int rate : {48000, 44100}) {
        for (int band = 0; band < kThirdOctBands; ++band) {
            ThirdOctMeter m = Started(0, 'Z', rate);
            const double f = m.data.bandFreq[band];
            FeedSine(m, f, 8.0);  // Slow settles to 0.003 dB in eight time constants
            // Class 1 allows 0.4 dB at the centre. At 20 Hz the DC blocker's 5 Hz corner takes
            // 0.26 dB and the single-precision band-pass, its poles a hair from the unit
            // circle, about 0.2 dB more at 44.1 kHz: that band is held to 0.55 dB.
            EXPECT_NEAR(m.data.bandLevel[band], kSineLevel, band == 0 ? 0.55 : 0.4) << rate << " Hz, band " << f;
            for (int other = 0; other < kThirdOctBands; ++other) {
                const int away = std::abs(other - band);
                // The top bands' upper edges lie near half the rate, where the band-pass
                // skirt above them folds: they are held to the limits for sines above them.
                if (other >= 27 && band < other) continue;
                EXPECT_LE(m.data.bandLevel[other], kSineLevel - MinAttenuation(away))
                    << rate << " Hz: a sine at " << f << " Hz in the band of " << m.data.bandFreq[other];
            }
        }
    }
}

// One second of seeded pink noise against the same bands filtered in double precision by
// scipy (tests/spl/fixtures/pink_third_octave_levels.py): the linear mean over the second.
TEST(ThirdOctMeter, PinkNoiseBandLevelsMatchTheScipyReference) {
    std::ifstream pcm(KELVO_FIXTURE_DIR "/pink-noise-48k.s16", std::ios::binary);
    std::vector<float> samples;
    for (std::int16_t v; pcm.read(reinterpret_cast<char*>(&v), 2);) samples.push_back(float(v) / 32768.0f);
    ASSERT_EQ(samples.size(), 48000u);
    ThirdOctMeter m = Started(3, 'Z');  // the user time's linear mean, 10 s: all of the second
    for (std::size_t at = 0; at < samples.size(); at += 4800) m.ProcessSamples(samples.data() + at, 4800, 0);
    std::ifstream reference(KELVO_FIXTURE_DIR "/pink-third-octave-levels.txt");
    double centre = 0, level = 0;
    for (int band = 0; band < kThirdOctBands; ++band) {
        ASSERT_TRUE(reference >> centre >> level);
        EXPECT_EQ(centre, std::round(m.data.bandFreq[band] * 10) / 10);
        // The same design in the same precision: only the rounding of the samples differs.
        EXPECT_NEAR(m.data.bandLevel[band], level, 0.001) << centre << " Hz";
    }
}

TEST(ThirdOctMeter, WeightingsAndTimeWeightingsReadTheSine) {
    struct Case {
        int timeWeighting, letter;
        double frequency, seconds, widebandOffset, tolerance;
        const char* prefix;
    } cases[] = {{0, 'A', 1000, 8, 0.0, 0.15, "LAS "},
                 {1, 'C', 1000, 2, 0.0, 0.15, "LCF "},
                 {2, 'Z', 1000, 8, 0.0, 0.15, "LZI "},  // Impulse: rises in 35 ms, decays in 1.5 s
                 {3, 'A', 1000, 3, 0.0, 0.15, "LA "},    // user time 10 s: the linear mean so far
                 {0, 'A', 100, 8, -19.1, 0.4, "LAS "},   // IEC 61672-1 A at 100 Hz
                 {0, 'C', 100, 8, -0.3, 0.4, "LCS "}};   // and C
    for (const Case& c : cases) {
        ThirdOctMeter m;
        m.timeWeighting = c.timeWeighting;
        m.weighting = c.letter;
        m.userTime = 10;
        m.Start();
        EXPECT_EQ(m.data.timeConstant, c.timeWeighting == 3 ? 10.0 : m.TimeConstant());
        FeedSine(m, c.frequency, c.seconds, 0.5, 94.0);
        const int band = c.frequency == 1000 ? kBand1k : 7;
        EXPECT_NEAR(m.data.bandLevel[band], kSineLevel + 94, 0.15) << c.prefix << c.frequency;
        EXPECT_NEAR(m.data.widebandLevel, kSineLevel + 94 + c.widebandOffset, c.tolerance) << c.prefix << c.frequency;
        EXPECT_EQ(m.data.weightLetter, c.letter);
        EXPECT_EQ(m.SplText().substr(0, std::string(c.prefix).size()), c.prefix);
    }
}

// The loudness is that of the stored band levels 25 Hz .. 12.5 kHz in the chosen field, and
// its specific loudness is copied into the record.
TEST(ThirdOctMeter, LoudnessFollowsTheBandLevelsInTheChosenField) {
    for (int diffuse : {0, 1}) {
        ThirdOctMeter m = Started(1, 'A');
        m.diffuseField = diffuse;
        FeedSine(m, 1000, 2, 0.5, 94.0);
        const double expected = ComputeLoudness(m.data.bandLevel + 1, diffuse);
        EXPECT_GT(expected, 10.0);
        EXPECT_EQ(m.data.loudness, expected);
        EXPECT_EQ(m.data.diffuseField, diffuse);
        for (int k = 0; k < kSpecificLoudnessValues; ++k)
            ASSERT_EQ(m.data.specificLoudness[k], GetSpecificLoudness()[k]) << k;
    }
}

TEST(ThirdOctMeter, SilenceReadsMinus200AndNoLoudness) {
    ThirdOctMeter m = Started(0, 'A');
    FeedSine(m, 1000, 0.5, 0.0, 94.0);
    for (int k = 0; k < kThirdOctBands; ++k) EXPECT_EQ(m.data.bandLevel[k], -200) << k;
    EXPECT_EQ(m.data.widebandLevel, -200);
    EXPECT_EQ(m.data.loudness, 0);
    EXPECT_EQ(m.SplText(), "LAS -200.00 dB");
    EXPECT_EQ(m.LoudnessText(), "N 0.00 Sone\r\nLN 2.80 Phon\n\r");
}

TEST(ThirdOctMeter, TextsAndTheEnginesConfiguration) {
    ThirdOctMeter m;
    m.data.weightLetter = 'Z';
    m.data.timeConstant = 2.5;
    m.data.widebandLevel = 61.034;
    m.data.loudness = 4;
    EXPECT_EQ(m.SplText(), "LZ 61.03 dB");
    EXPECT_EQ(m.LoudnessText(), "N 4.00 Sone\r\nLN 60.00 Phon\n\r");
    m.timeWeighting = 2;
    const LevelMeterConfig c = m.EngineConfig();
    ASSERT_EQ(c.bandCentres.size(), std::size_t(kThirdOctBands));
    EXPECT_EQ(c.bandCentres.front(), 20);
    EXPECT_EQ(c.bandCentres.back(), 16000);
    EXPECT_EQ(c.bandsPerOctave, 3);
    EXPECT_EQ(c.decimationStages, 0);
    EXPECT_EQ(c.fullRateFrom, 0);
    EXPECT_TRUE(c.dcBlocker);
    EXPECT_TRUE(c.weightings[std::size_t(MeterTimeWeighting::Impulse)]);
    EXPECT_FALSE(c.weightings[std::size_t(MeterTimeWeighting::Slow)]);
    EXPECT_EQ(ThirdOctMeter::IndexOfWeightingLetter('Q'), 2);
    EXPECT_EQ(ThirdOctMeter::WeightingLetterOfIndex(1), 'C');
    EXPECT_EQ(ThirdOctMeter::RateOfIndex(0), 44100);
}
