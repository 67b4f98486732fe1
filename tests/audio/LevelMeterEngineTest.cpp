// Tests of the live level-meter engine fed blocks without a device: tone and white-noise
// levels against the calibration formula and the band widths, the linear-then-exponential
// integration, silent bands, both block sizes, decimated bands, the top octave at 44.1 kHz,
// two channels in volts, and the four time weightings.
#include "audio/LevelMeterEngine.h"
#include "dsp/MathConstants.h"

#include "audio/SampleRing.h"
#include "core/SettingsRecords.h"
#include "dsp/FlushToZero.h"
#include "dsp/FrequencyWeighting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

const std::vector<double> kOctaves = {31.5, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};

std::vector<double> ThirdOctaves() {
    std::vector<double> centres;
    for (int i = -17; i <= 13; ++i) centres.push_back(1000 * std::pow(2.0, i / 3.0));  // 20 Hz .. 20 kHz
    return centres;
}

LevelMeterConfig OctaveMeter(int rate) {
    LevelMeterConfig c;
    c.sampleRate = rate;
    c.bandCentres = kOctaves;
    return c;
}

// Feeds `seconds` of a signal in whole blocks; `sample(i)` gives sample i of the channel.
template <typename Signal>
void Feed(CLevelMeterEngine& engine, int channel, double seconds, Signal sample, long* index) {
    const int n = engine.BlockSize();
    std::vector<float> block(static_cast<std::size_t>(n));
    const long blocks = std::lround(seconds * engine.Config().sampleRate / n);
    for (long b = 0; b < blocks; ++b) {
        for (int i = 0; i < n; ++i) block[std::size_t(i)] = float(sample((*index)++));
        engine.ProcessBlock(channel, block.data(), n);
    }
}

DeviceSettings Device() {
    DeviceSettings d;
    d.LineInFSmV = 1000;
    d.RightLineInFSmV = 500;
    d.ExtLeftGain = 1;
    d.ExtRightGain = 2;
    d.MicSens = 5;
    return d;
}

}  // namespace

TEST(MeterCalibration, OffsetsOfTheCalibrationFormula) {
    const DeviceSettings d = Device();
    // 20 log10(1000 / 1) - 20 log10(5 * 0.00002) = 60 + 80.
    EXPECT_NEAR(MeterCalibrationOffset(d, 0, MeterLevelUnit::Spl), 140.0, 1e-4);
    EXPECT_NEAR(MeterCalibrationOffset(d, 1, MeterLevelUnit::Spl), 20 * std::log10(250.0) + 80, 1e-4);
    EXPECT_NEAR(MeterCalibrationOffset(d, 0, MeterLevelUnit::Volts), 0.0, 1e-6);
    EXPECT_NEAR(MeterCalibrationOffset(d, 1, MeterLevelUnit::Volts), 20 * std::log10(0.25), 1e-5);
    EXPECT_EQ(MeterLevel(0, 140), -200);
    EXPECT_NEAR(MeterLevel(0.01, 140), 120, 1e-12);
}

TEST(LevelMeterEngine, ToneOfKnownRmsGivesOctaveAndALevelsByTheCalibration) {
    for (int rate : {44100, 48000}) {
        CLevelMeterEngine engine;
        LevelMeterConfig config = OctaveMeter(rate);
        engine.Configure(config);
        const double amplitude = 0.1, offset = MeterCalibrationOffset(Device(), 0, MeterLevelUnit::Spl);
        long index = 0;
        Feed(engine, 0, 4.0, [&](long i) { return amplitude * std::sin(2 * kPi * 1000 * i / rate); }, &index);
        const double expected = 10 * std::log10(amplitude * amplitude / 2) + offset;  // 116.99 dB
        EXPECT_NEAR(engine.WidebandLevel(0, MeterTimeWeighting::Linear, offset), expected, 0.05) << rate;
        EXPECT_NEAR(engine.BandLevel(0, 5, MeterTimeWeighting::Linear, offset), expected, 0.05) << rate;
        // An octave away the sixth-order band-pass has taken 30 dB and more.
        EXPECT_LT(engine.BandLevel(0, 3, MeterTimeWeighting::Linear, offset), expected - 30) << rate;
        EXPECT_LT(engine.BandLevel(0, 7, MeterTimeWeighting::Linear, offset), expected - 30) << rate;
    }
}

TEST(LevelMeterEngine, WhiteNoiseGivesEachOctaveItsShareOfTheVariance) {
    for (int rate : {44100, 48000}) {
        CLevelMeterEngine engine;
        engine.Configure(OctaveMeter(rate));
        std::mt19937 random(7);
        std::normal_distribution<double> gauss(0, 0.2);
        long index = 0;
        Feed(engine, 0, 20.0, [&](long) { return gauss(random); }, &index);
        const double variance = 0.04;
        // The A weighting passes the mean of its squared gain over 0 .. fs/2.
        double gain = 0;
        const int points = 20000;
        for (int k = 0; k < points; ++k) {
            const double a = WeightingGainA(float((k + 0.5) * rate / 2.0 / points));
            gain += a * a / points;
        }
        EXPECT_NEAR(engine.WidebandLevel(0, MeterTimeWeighting::Linear, 0), 10 * std::log10(variance * gain), 0.3) << rate;
        for (int b = 1; b < 9; ++b) {
            // The bands' effective width is their nominal octave, 0.7071 fc; white noise
            // spreads its variance evenly up to half the rate.
            const double fc = kOctaves[std::size_t(b)];
            const double expected = 10 * std::log10(variance * 0.70711 * fc / (rate / 2.0));
            // The estimate's spread shrinks with bandwidth x time.
            const double tolerance = 0.15 + 3 / std::sqrt(0.7 * fc * 20);
            EXPECT_NEAR(engine.BandLevel(0, b, MeterTimeWeighting::Linear, 0), expected, tolerance) << rate << " " << fc;
        }
        // The top octave: stable and finite at both rates, never above the whole variance.
        const double top = engine.BandLevel(0, 9, MeterTimeWeighting::Linear, 0);
        EXPECT_TRUE(std::isfinite(top)) << rate;
        EXPECT_LT(top, 10 * std::log10(variance)) << rate;
        EXPECT_GT(top, 10 * std::log10(variance * 0.70711 * 16000 / (rate / 2.0)) - 4) << rate;
    }
}

TEST(LevelMeterEngine, IntegrationIsLinearForItsTimeThenExponential) {
    const int rate = 48000;
    LevelMeterConfig config;
    config.sampleRate = rate;
    config.dcBlocker = false;
    config.weighting = 'Z';
    config.integrationTime = 0.5;
    CLevelMeterEngine engine;
    engine.Configure(config);
    long index = 0;
    // 0.5 s: the mean of 24000 squares, 4 for the first half and 1 for the second.
    Feed(engine, 0, 0.5, [](long i) { return i < 12000 ? 2.0 : 1.0; }, &index);
    EXPECT_DOUBLE_EQ(engine.WidebandMeanSquare(0, MeterTimeWeighting::Linear), 2.5);
    // Then each sample weighs 1 / (T fs + 1).
    Feed(engine, 0, 0.1, [](long) { return 0.0; }, &index);
    EXPECT_NEAR(engine.WidebandMeanSquare(0, MeterTimeWeighting::Linear), 2.5 * std::pow(1 - 1.0 / 24001, 4800), 1e-12);
}

TEST(LevelMeterEngine, SilentBandsReadMinus200) {
    CLevelMeterEngine engine;
    engine.Configure(OctaveMeter(48000));
    long index = 0;
    Feed(engine, 0, 0.5, [](long) { return 0.0; }, &index);
    for (int b = 0; b < engine.BandCount(); ++b) EXPECT_EQ(engine.BandLevel(0, b, MeterTimeWeighting::Linear, 140), -200);
    EXPECT_EQ(engine.WidebandLevel(0, MeterTimeWeighting::Linear, 140), -200);

    // A band that lies wholly above what the rate carries passes nothing at all.
    LevelMeterConfig low = OctaveMeter(8000);
    CLevelMeterEngine lowEngine;
    lowEngine.Configure(low);
    std::mt19937 random(3);
    std::normal_distribution<double> gauss(0, 0.3);
    index = 0;
    Feed(lowEngine, 0, 2.0, [&](long) { return gauss(random); }, &index);
    EXPECT_EQ(lowEngine.BandLevel(0, 9, MeterTimeWeighting::Linear, 0), -200);  // 16 kHz at 8 kHz
    EXPECT_EQ(lowEngine.BandLevel(0, 8, MeterTimeWeighting::Linear, 0), -200);  // 8 kHz starts above 3.8 kHz
    EXPECT_GT(lowEngine.BandLevel(0, 7, MeterTimeWeighting::Linear, 0), -30);    // 4 kHz, cut at 3.8 kHz
}

// A silent input decays every state of the meter towards zero; the last stretch, through the
// subnormal numbers, is taken as zero, whose arithmetic costs no more than any other. An input
// whose samples are themselves subnormal (the decay of an upstream filter) reads as exact
// silence, and the caller's floating-point mode is left as it was.
TEST(LevelMeterEngine, SubnormalNumbersAreTakenAsZero) {
    if (!ScopedFlushToZero::Supported())
        GTEST_SKIP() << "this processor has no mode that takes subnormal numbers as zero";
    CLevelMeterEngine engine;
    engine.Configure(OctaveMeter(48000));
    long index = 0;
    Feed(engine, 0, 0.5, [](long i) { return (i % 2 ? 1 : -1) * 1e-40; }, &index);
    EXPECT_EQ(engine.WidebandMeanSquare(0, MeterTimeWeighting::Linear), 0.0);
    for (int b = 0; b < engine.BandCount(); ++b)
        EXPECT_EQ(engine.BandMeanSquare(0, b, MeterTimeWeighting::Linear), 0.0) << b;
    volatile double tiny = 1e-300, scale = 1e-10;
    EXPECT_EQ(std::fpclassify(tiny * scale), FP_SUBNORMAL);
}

TEST(LevelMeterEngine, ReadsOnlyWholeBlocksOfBothSizes) {
    struct Case {
        int rate;
        int block;
    };
    for (Case c : {Case{44100, 4410}, Case{48000, 4800}}) {
        CLevelMeterEngine engine;
        engine.Configure(OctaveMeter(c.rate));
        EXPECT_EQ(engine.BlockSize(), c.block);
        CSampleRing left, right;
        left.Init(c.block, 8, nullptr);
        right.Init(c.block, 8, nullptr);
        std::vector<float> samples(std::size_t(c.block), 0.25f);
        left.Write(samples.data(), c.block - 1);
        EXPECT_FALSE(engine.ReadBlock(left, right, 0).processed);
        EXPECT_EQ(left.Stored(), c.block - 1);  // nothing taken
        left.Write(samples.data(), 1);
        const CLevelMeterEngine::BlockRead read = engine.ReadBlock(left, right, 0);
        EXPECT_TRUE(read.processed);
        EXPECT_FALSE(read.shortRead);
        EXPECT_EQ(left.Stored(), 0);
        EXPECT_EQ(engine.BlockCount(), 1);
        // The right ring is the microphone's when the device says so.
        right.Write(samples.data(), c.block);
        EXPECT_FALSE(engine.ReadBlock(left, right, 0).processed);
        EXPECT_TRUE(engine.ReadBlock(left, right, 1).processed);
    }
}

TEST(LevelMeterEngine, AOneChannelMeterEmptiesTheRingItDoesNotRead) {
    // The recording fills both rings and stops at the first one full: a meter that reads
    // only its microphone's ring must keep the other from filling up.
    CLevelMeterEngine engine;
    engine.Configure(OctaveMeter(48000));
    const int n = engine.BlockSize();
    CSampleRing left, right;
    left.Init(n, 4, nullptr);
    right.Init(n, 4, nullptr);
    std::vector<float> quiet(std::size_t(n), 0.0f);
    std::vector<float> loud(std::size_t(n), 0.0f);
    for (int i = 0; i < n; ++i) loud[std::size_t(i)] = float(0.5 * std::sin(2 * 3.14159265358979 * 1000 * i / 48000.0));
    for (int block = 0; block < 12; ++block) {
        ASSERT_GE(left.FreeRoom(), n) << block;
        ASSERT_GE(right.FreeRoom(), n) << block;
        left.Write(quiet.data(), n);
        right.Write(loud.data(), n);
        ASSERT_TRUE(engine.ReadBlock(left, right, 1).processed);
        EXPECT_EQ(left.Stored(), 0);
        EXPECT_EQ(right.Stored(), 0);
    }
    // What was measured is the microphone's ring, not the one emptied.
    EXPECT_GT(engine.WidebandMeanSquare(0, MeterTimeWeighting::Linear), 0.01);
}

TEST(LevelMeterEngine, TwoChannelsReadBothRingsInVolts) {
    LevelMeterConfig config;
    config.sampleRate = 48000;
    config.channels = 2;
    config.dcBlocker = false;
    config.weighting = 'Z';
    config.bandsPerOctave = 3;
    config.bandCentres = ThirdOctaves();
    CLevelMeterEngine engine;
    engine.Configure(config);
    CSampleRing left, right;
    left.Init(4800, 8, nullptr);
    right.Init(4800, 8, nullptr);
    std::vector<float> a(4800), b(4800);
    const DeviceSettings device = Device();
    for (int block = 0; block < 20; ++block) {
        for (int i = 0; i < 4800; ++i) {
            const long n = long(block) * 4800 + i;
            a[std::size_t(i)] = float(0.5 * std::sin(2 * kPi * 1000 * n / 48000.0));
            b[std::size_t(i)] = float(0.05 * std::sin(2 * kPi * 1000 * n / 48000.0));
        }
        left.Write(a.data(), 4800);
        EXPECT_FALSE(engine.ReadBlock(left, right, 0).processed);  // both rings or nothing
        right.Write(b.data(), 4800);
        EXPECT_TRUE(engine.ReadBlock(left, right, 0).processed);
    }
    // 0.5 peak of 1 V full scale: 0.354 V, -9.03 dBV; the right channel: 0.05 of 0.5 V / 2.
    const int band1k = 17;
    EXPECT_NEAR(engine.WidebandLevel(0, MeterTimeWeighting::Linear, MeterCalibrationOffset(device, 0, MeterLevelUnit::Volts)),
                20 * std::log10(0.5 / std::sqrt(2.0)), 0.01);
    EXPECT_NEAR(engine.BandLevel(1, band1k, MeterTimeWeighting::Linear, MeterCalibrationOffset(device, 1, MeterLevelUnit::Volts)),
                20 * std::log10(0.05 / std::sqrt(2.0) * 0.25), 0.05);
}

TEST(LevelMeterEngine, DecimatedThirdOctavesKeepTheirLevels) {
    LevelMeterConfig config;
    config.sampleRate = 48000;
    config.bandsPerOctave = 3;
    config.bandCentres = ThirdOctaves();
    config.decimationStages = 4;
    config.weightings = {true, true, true, true};
    CLevelMeterEngine engine;
    engine.Configure(config);
    // Low bands sit deeper: 20 Hz behind all four stages, 20 kHz at the full rate.
    EXPECT_EQ(engine.BandStage(0), 4);
    EXPECT_EQ(engine.BandRate(0), 3000);
    EXPECT_EQ(engine.BandStage(30), 0);
    for (int b = 1; b < 30; ++b) EXPECT_LE(engine.BandStage(b), engine.BandStage(b - 1));

    std::mt19937 random(11);
    std::normal_distribution<double> gauss(0, 0.2);
    long index = 0;
    Feed(engine, 0, 20.0, [&](long) { return gauss(random); }, &index);
    for (int b = 3; b < 28; ++b) {
        const double fc = config.bandCentres[std::size_t(b)];
        const double expected = 10 * std::log10(0.04 * 0.2316 * fc / 24000);  // width 2^(1/6) - 2^(-1/6)
        const double tolerance = 0.2 + 3 / std::sqrt(0.23 * fc * 20);
        EXPECT_NEAR(engine.BandLevel(0, b, MeterTimeWeighting::Linear, 0), expected, tolerance)
            << fc << " Hz at stage " << engine.BandStage(b);
    }
    // A tone in a decimated band: the four weightings agree on a steady signal.
    CLevelMeterEngine toneEngine;
    toneEngine.Configure(config);
    index = 0;
    Feed(toneEngine, 0, 12.0, [](long i) { return 0.3 * std::sin(2 * kPi * 100 * i / 48000.0); }, &index);
    const int band100 = 7;
    ASSERT_NEAR(config.bandCentres[band100], 100, 1);
    ASSERT_GT(toneEngine.BandStage(band100), 0);
    const double level = 10 * std::log10(0.045);
    for (MeterTimeWeighting w : {MeterTimeWeighting::Linear, MeterTimeWeighting::Slow, MeterTimeWeighting::Fast,
                                 MeterTimeWeighting::Impulse})
        EXPECT_NEAR(toneEngine.BandLevel(0, band100, w, 0), level, 0.1) << int(w);
}

TEST(LevelMeterEngine, ResetStartsTheAveragesAgain) {
    CLevelMeterEngine engine;
    engine.Configure(OctaveMeter(48000));
    long index = 0;
    Feed(engine, 0, 1.0, [](long i) { return std::sin(2 * kPi * 500 * i / 48000.0); }, &index);
    EXPECT_GT(engine.BandMeanSquare(0, 4, MeterTimeWeighting::Linear), 0.1);
    engine.Reset();
    EXPECT_EQ(engine.BandMeanSquare(0, 4, MeterTimeWeighting::Linear), 0);
    EXPECT_EQ(engine.BlockCount(), 0);
}
