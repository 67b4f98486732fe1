// The stepped-sine run without a device: the frequency table, each step's timing, and the
// analysis of synthetic recorded steps into the current record.
#include "TarviRecordBytes.h"
#include "support/RecordingMessages.h"
#include "dsp/MathConstants.h"

#include "steppedsine/SteppedSineRun.h"
#include "steppedsine/TarviData.h"
#include "steppedsine/TarviSettings.h"
#include "steppedsine/TarviSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tarvi;

namespace {


TarviSettings TableSettings(int fs, int n, float start, float stop) {
    TarviSettings s;
    s.SampleRate = fs;
    s.TarviResolution = n;
    s.TarviStartFr = start;
    s.TarviStopFr = stop;
    return s;
}

// Every entry on a bin of the burst, strictly increasing, below fs/2.
void ExpectBinExactAndIncreasing(const std::vector<float>& table, int fs) {
    const double df = double(fs) / kStepBufferLength;
    for (size_t i = 0; i < table.size(); ++i) {
        const double k = table[i] / df;
        EXPECT_NEAR(k, std::round(k), 0.01) << i;  // float steps near bin 10^5
        EXPECT_LT(table[i], fs / 2.0) << i;
        if (i > 0) {
            EXPECT_GT(table[i], table[i - 1]) << i;
        }
    }
}

}  // namespace

TEST(SteppedSineTable, TwelfthOctavesOverTheAudioBand) {
    RecordingMessages shown;
    std::vector<float> table;
    ASSERT_EQ(BuildFrequencyTable(TableSettings(48000, 12, 20, 20000), table), 1);
    EXPECT_TRUE(shown.shown.empty());
    ASSERT_EQ(table.size(), 121u);
    EXPECT_NEAR(table.front(), 19.9585, 1e-3);
    EXPECT_NEAR(table.back(), 20585.8, 0.1);
    // The last step may lie up to one step above the stop frequency.
    EXPECT_GE(table.back(), 20000);
    EXPECT_LT(table[table.size() - 2], 20000);
    ExpectBinExactAndIncreasing(table, 48000);
}

TEST(SteppedSineTable, CrowdedLowBinsAreNotRepeatedAndTheTableStopsAt1023) {
    RecordingMessages shown;
    std::vector<float> table;
    // At 5 Hz a 1/48-octave step is 0.07 Hz, below the 0.18 Hz bin spacing.
    ASSERT_EQ(BuildFrequencyTable(TableSettings(48000, 48, 5, 40), table), 1);
    ExpectBinExactAndIncreasing(table, 48000);
    EXPECT_LT(table.size(), 3u * 48u + 1u);  // fewer than one entry per candidate
    EXPECT_GE(table.back(), 40);

    ASSERT_EQ(BuildFrequencyTable(TableSettings(48000, 200, 20, 20000), table), 1);
    EXPECT_EQ(table.size(), 1023u);
    ExpectBinExactAndIncreasing(table, 48000);
}

TEST(SteppedSineTable, RefusesStartAboveStopAndWarnsOfAStopAboveHalfTheRate) {
    {
        RecordingMessages shown;
        std::vector<float> table{1, 2, 3};
        EXPECT_EQ(BuildFrequencyTable(TableSettings(48000, 12, 2000, 1000), table), 0);
        EXPECT_TRUE(table.empty());
        EXPECT_EQ(shown.shown, std::vector<std::string>{"Start frequency greater than stop frequency!"});
    }
    {
        RecordingMessages shown;
        std::vector<float> table;
        EXPECT_EQ(BuildFrequencyTable(TableSettings(48000, 6, 1000, 30000), table), 1);
        EXPECT_EQ(shown.shown, std::vector<std::string>{"Stop frequency greater than half of the sampling rate!"});
        ExpectBinExactAndIncreasing(table, 48000);
        EXPECT_GT(table.back(), 20000);  // it goes on up to half the rate
    }
}

TEST(SteppedSineTiming, PeriodsTransientAndCaptureLength) {
    struct Case {
        float f0;
        int fs;
        float minIntegration, transient, delay;
        int periods;         // whole periods integrated
        float transientTime; // s
        int integrationLength, captureLength;
    };
    // 16 Hz keeps the period arithmetic exact in floats.
    const Case cases[] = {
        {16, 48000, 0, 0, 0, 6, 0.125f, 18000, 26400},      // five periods, then one more
        {16, 96000, 0, 0, 0, 5, 0.125f, 30000, 46200},      // four periods above 50 kHz
        {16, 192000, 0, 0, 0, 4, 0.125f, 48000, 79200},     // three above 100 kHz
        {10, 48000, 0.2f, 0, 0, 6, 0.2f, 28800, 42240},     // the five-period minimum governs
        {1000, 48000, 0, 0, 0, 43, 0.02f, 2064, 3326},      // at least 2048 samples
        {1000, 48000, 0.1f, 5, 0.01f, 101, 1.0f, 4848, 58660},  // transient at most 1 s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.f0 << " Hz at " << c.fs);
        RecordingMessages shown;
        StepTiming t;
        ASSERT_TRUE(ComputeStepTiming(c.f0, c.fs, c.minIntegration, c.transient, c.delay, t));
        EXPECT_NEAR(t.integrationTime * c.f0, c.periods, 1e-3);
        EXPECT_EQ(t.integrationLength, c.integrationLength);
        EXPECT_NEAR(t.transientTime, c.transientTime, 1e-6);
        EXPECT_EQ(t.transientLength, int(c.transientTime * c.fs));
        EXPECT_NEAR(t.captureLength, c.captureLength, 1);
        EXPECT_GE(t.captureLength, t.transientLength + t.integrationLength + int(c.delay * c.fs));
        EXPECT_TRUE(shown.shown.empty());
    }
}

TEST(SteppedSineTiming, ACaptureBeyondTheBufferIsRefused) {
    RecordingMessages shown;
    StepTiming t;
    EXPECT_FALSE(ComputeStepTiming(1000, 96000, 2, 1, 0.5f, t));
    EXPECT_EQ(shown.shown, std::vector<std::string>{"Intg. time + i/o delay large for current buffer! "});
    // Below 2 Hz the transient alone exceeds a second.
    EXPECT_FALSE(ComputeStepTiming(0.5f, 48000, 0, 0, 0, t));
}

namespace {

// A recorded step: n samples of each channel from the given per-harmonic amplitudes (index 1
// the fundamental) and phases in degrees.
std::vector<float> Tone(int n, double f0, int fs, const std::vector<double>& amplitudes, double phaseDeg = 0) {
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i) {
        double v = 0;
        for (size_t k = 1; k < amplitudes.size(); ++k)
            v += amplitudes[k] * std::sin(2 * kPi * k * f0 * i / fs + (k == 1 ? phaseDeg * kPi / 180 : 0));
        x[i] = float(v);
    }
    return x;
}

double Db(double x) { return 20 * std::log10(x); }

}  // namespace

TEST(SteppedSineAnalysis, DualChannelLevelPhaseAndHarmonicsRelativeToTheReference) {
    const int fs = 48000;
    StepTiming t;
    ASSERT_TRUE(ComputeStepTiming(1000, fs, 0.2f, 0, 0, t));
    const float f0 = RoundToBin(1000, kStepBufferLength, fs);
    // Reference on the left at 0.4, response on the right at 0.1 leading by 30 degrees, with
    // a 2nd harmonic of 0.01 and a 3rd of 0.001.
    std::vector<float> left = Tone(t.integrationLength, f0, fs, {0, 0.4});
    std::vector<float> right = Tone(t.integrationLength, f0, fs, {0, 0.1, 0.01, 0.001}, 30);
    StepContext c;
    c.numChannels = 2;
    c.responseChannel = 1;
    c.leftScale = 2;  // the scales enter the ratio
    c.rightScale = 3;
    TarviData record;
    const StepLevels levels = AnalyseStep(left.data(), right.data(), t.integrationLength, f0, fs, c, record);
    EXPECT_NEAR(levels.leftDb, Db(0.4), 0.01);
    ASSERT_EQ(record.count, 1);
    EXPECT_FLOAT_EQ(record.frequency[0], f0);
    EXPECT_NEAR(record.magnitude[0], Db(0.1 * 3 / (0.4 * 2)), 0.01);
    EXPECT_NEAR(record.phase[0], 30, 0.05);
    EXPECT_EQ(record.nD2, 1);
    EXPECT_NEAR(record.d2[0], Db(0.01 * 3 / 0.8), 0.05);
    EXPECT_NEAR(record.d3[0], Db(0.001 * 3 / 0.8), 0.05);
    EXPECT_LT(record.d4[0], -100);
    EXPECT_NEAR(record.thd[0], 10 * std::log10((0.0001 + 0.000001) * 9 / 0.64), 0.05);
}

// A step against a reference that vanished, or of a response that did, gives levels that the
// saved record reads back: at most +200 dB, at least the -200 dB floor.
TEST(SteppedSineAnalysis, StepsAgainstAVanishingReferenceSaveFilesThatReadBack) {
    const int fs = 48000;
    StepTiming t;
    ASSERT_TRUE(ComputeStepTiming(1000, fs, 0.1f, 0, 0, t));
    const float f0 = RoundToBin(1000, kStepBufferLength, fs);
    struct Case { const char* name; double reference, response; float magnitude; };
    const Case cases[] = {
        {"reference at 1e-12 of full scale", 1e-12, 0.5, 200},
        {"silent reference", 0, 0.5, -200},
        {"silent response", 0.5, 0, -200},
    };
    TarviData record;
    for (const Case& c : cases) {
        std::vector<float> left = Tone(t.integrationLength, f0, fs, {0, c.reference});
        std::vector<float> right = Tone(t.integrationLength, f0, fs, {0, c.response, c.response / 10});
        StepContext context;
        context.responseChannel = 1;
        const int before = record.count;
        AnalyseStep(left.data(), right.data(), t.integrationLength, f0, fs, context, record);
        ASSERT_EQ(record.count, before + 1) << c.name;
        EXPECT_EQ(record.magnitude[before], c.magnitude) << c.name;
    }
    HswContents read;
    std::istringstream saved(HswBytes(record));
    EXPECT_EQ(ReadHswContents(saved, read), HswReadResult::Ok);
    EXPECT_EQ(HswBytes(read.record), HswBytes(record));
}

TEST(SteppedSineAnalysis, SingleChannelVoltsCompensationAndTheHarmonicsBelowHalfTheRate) {
    const int fs = 48000;
    struct Case {
        float f;
        int counts;  // harmonic levels the point gets: 2, 3, 4, 5, 6+
    };
    // Each harmonic is measured only while it lies below fs/2.
    const Case cases[] = {{1000, 5}, {4500, 4}, {5500, 3}, {7000, 2}, {10000, 1}, {13000, 0}};
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.f);
        StepTiming t;
        ASSERT_TRUE(ComputeStepTiming(cs.f, fs, 0.1f, 0, 0, t));
        const float f0 = RoundToBin(cs.f, kStepBufferLength, fs);
        std::vector<float> left = Tone(t.integrationLength, f0, fs, {0, 0.5});
        std::vector<float> right = Tone(t.integrationLength, f0, fs, {0, 0.25, 0, 0, 0, 0, 0, 0.01}, 70);
        StepContext c;
        c.numChannels = 1;
        c.responseChannel = 1;
        c.rightScale = 2;
        c.compensation = 0.5f;  // a curve 6 dB up at f0
        c.frCompState = 1;
        TarviData record;
        AnalyseStep(left.data(), right.data(), t.integrationLength, f0, fs, c, record);
        ASSERT_EQ(record.count, 1);
        EXPECT_NEAR(record.magnitude[0], Db(0.25 * 2 * 0.5 / std::sqrt(2.0)), 0.01);  // RMS volts
        EXPECT_EQ(record.phase[0], 0);
        EXPECT_EQ(record.frCompState, 1);
        const int counts[] = {record.nD2, record.nD3, record.nD4, record.nD5, record.nD6plus};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(counts[i], i < cs.counts ? 1 : 0) << i;
        if (cs.counts == 5) {  // the 7th harmonic is part of 6+
            EXPECT_NEAR(record.d6plus[0], Db(0.01 * 2 * 0.5 / std::sqrt(2.0)), 0.05);
        }
    }
}

TEST(SteppedSineAnalysis, LevelPanesShowOverloadAboveMinusAHundredthDb) {
    EXPECT_EQ(LevelPaneText('L', -0.005f), " L:OVRL");
    EXPECT_EQ(LevelPaneText('R', -0.02f), " R:-0.0");
    EXPECT_EQ(LevelPaneText('L', -100), " L:-100.0");
}
