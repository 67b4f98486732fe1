// The acquisition rules of the analyser and transfer-function modes: settling times, refused
// generators, capture flags, when a run stops or restarts, and what a block's processing
// transforms.
#include "kelvo/AnalyzerRun.h"
#include "kelvo/MainFrameRules.h"
#include "fr/FrCompData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int RTA = kModeSpectrumAnalyzer, FR2 = kModeDualChannelFr, FR1 = kModeSingleChannelFr;

TEST(AnalyzerRun, SettlingTime) {
    struct Case {
        bool longSettle;
        int index, mode, gen, fft;
        float rateKHz;
        int expected;
    } cases[] = {
        {true, 0, RTA, 6, 8192, 48, 0},      // no settling configured
        {true, 2, RTA, 6, 8192, 48, 600},
        {true, 2, FR1, 4, 65536, 48, 300},   // 600 less 1365, raised to 300
        {true, 3, FR2, 4, 4096, 48, 815},    // 900 less one 85 ms block
        {true, 2, FR2, 1, 4096, 48, 600},    // random noise is not aligned to a period
        {false, 2, RTA, 6, 8192, 48, 300},
        {false, 0, FR1, 4, 8192, 48, 300},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettlingTimeMs(c.longSettle, c.index, c.mode, c.gen, c.fft, c.rateKHz), c.expected)
            << c.mode << " idx " << c.index << " gen " << c.gen;
}

TEST(AnalyzerRun, GeneratorsEachModeRefuses) {
    for (int gen = 0; gen <= 11; ++gen) {
        EXPECT_EQ(GeneratorRefusal(RTA, gen), nullptr) << gen;
        const bool periodic = gen >= 3 && gen <= 5;
        const char* fr1 = GeneratorRefusal(FR1, gen);
        if (periodic)
            EXPECT_EQ(fr1, nullptr) << gen;
        else
            EXPECT_STREQ(fr1, "You must use periodic noise signal in FR1 moode") << gen;
        const char* fr2 = GeneratorRefusal(FR2, gen);
        if (gen >= 6 && gen <= 8)
            EXPECT_STREQ(fr2, "You can't use sine signal in FR2 mode") << gen;
        else
            EXPECT_EQ(fr2, nullptr) << gen;
    }
}

TEST(AnalyzerRun, CaptureFlags) {
    struct Case {
        int mode, gen, input;
        CaptureFlags expected;
    } cases[] = {
        {FR2, 2, 0, {0, 0, 1.5}}, {FR2, 2, 1, {0, 0, -1.5}}, {FR2, 4, 0, {0, 1, 1.5}},
        {FR2, 6, 0, {0, 0, 0.0}}, {FR1, 4, 1, {1, 1, 0.0}},  {RTA, 1, 0, {0, 0, 0.0}},
    };
    for (const Case& c : cases) {
        const CaptureFlags f = CaptureFlagsFor(c.mode, c.gen, 1.5, c.input);
        EXPECT_EQ(f.PeriodAlign, c.expected.PeriodAlign) << c.mode << "/" << c.gen;
        EXPECT_EQ(f.ExtraSkip, c.expected.ExtraSkip) << c.mode << "/" << c.gen;
        EXPECT_DOUBLE_EQ(f.DelayMs, c.expected.DelayMs) << c.mode << "/" << c.gen;
    }
}

// The counter starts at 1 on the reset and counts each block before this decision, so four
// "Linear" averages stop in the fourth block's handler.
TEST(AnalyzerRun, WhenARunGoesOn) {
    AnalyzerSettings s;
    s.NumAverages = 4;
    for (int type : {1, 3}) {
        s.AveragingType = type;
        for (int counter = 2; counter <= 4; ++counter)
            EXPECT_EQ(NextCapture(RTA, s, counter, 0), BlockContinuation::Rearm) << type << " " << counter;
        EXPECT_EQ(NextCapture(RTA, s, 5, 0), BlockContinuation::Stop) << type;
    }
    s.AveragingType = 2;  // exponential averaging never ends a run
    EXPECT_EQ(NextCapture(RTA, s, 500, 0), BlockContinuation::Rearm);

    s.FrAveraging = 1;
    EXPECT_EQ(NextCapture(FR2, s, 2, 4), BlockContinuation::Restart);
    EXPECT_EQ(NextCapture(FR2, s, 2, 1), BlockContinuation::Rearm);
    EXPECT_EQ(NextCapture(FR1, s, 2, 4), BlockContinuation::Rearm);
    s.FrAveraging = 0;
    EXPECT_EQ(NextCapture(FR2, s, 2, 4), BlockContinuation::Rearm);
}

TEST(AnalyzerRun, ParametersOfARun) {
    AnalyzerSettings active;
    active.SampleRate = 44100;
    active.FftLength = 16384;
    active.InputChannel = 1;
    DeviceSettings devices;
    devices.LineInFSmV = 2000;
    devices.RightLineInFSmV = 1500;
    devices.UseMic = 1;
    devices.MicSens = 12.5f;
    GeneratorSettings generator;
    generator.SpectrumGenType = 2;
    generator.TfGenType = 5;
    generator.SpeechType = 3;

    AnalyzerParams p;
    FillAnalyzerParams(&p, FR2, active, devices, generator);
    EXPECT_FLOAT_EQ(p.SampleRateKHz, 44.1f);
    EXPECT_EQ(p.FftLength, 16384);
    EXPECT_FLOAT_EQ(p.InFullScaleL, 2.0f);
    EXPECT_FLOAT_EQ(p.InFullScaleR, 1.5f);
    EXPECT_FLOAT_EQ(p.Sensitivity, 0.0125f);
    EXPECT_EQ(p.InputChannel, 1);
    EXPECT_EQ(p.GenType, 5);
    EXPECT_EQ(p.GenVariant, 3);
    EXPECT_EQ(p.NumChannels, 2);

    devices.UseMic = 0;
    AnalyzerParams rta;
    rta.GenVariant = 7;  // the analyser leaves it as it was
    FillAnalyzerParams(&rta, RTA, active, devices, generator);
    EXPECT_FLOAT_EQ(rta.Sensitivity, 1.0f);
    EXPECT_EQ(rta.GenType, 2);
    EXPECT_EQ(rta.GenVariant, 7);
}

// A constant block's spectrum is its value in the DC slot (the transform scales by 1/n).
TEST(AnalyzerRun, BlockProcessingFollowsTheMode) {
    constexpr int n = 64;
    const std::vector<float> window(n, 0.5f);
    auto run = [&](int mode, int input, int invert, int windowType) {
        std::vector<float> left(n, 1.0f), right(n, 2.0f);
        AnalyzerSettings s;
        s.InputChannel = input;
        s.InvertPhase = invert;
        s.WindowType = windowType;
        TransformBlock(mode, s, window.data(), left.data(), right.data(), n);
        return std::make_pair(left, right);
    };
    auto [l1, r1] = run(FR1, 1, 0, 1);
    EXPECT_FLOAT_EQ(l1[5], 1.0f) << "the single-channel mode leaves the other channel raw";
    EXPECT_NEAR(r1[0], 2.0f, 1e-6f) << "and no window there";
    EXPECT_NEAR(r1[5], 0.0f, 1e-6f);

    auto [l2, r2] = run(RTA, 0, 1, 1);
    EXPECT_NEAR(l2[0], 0.5f, 1e-6f) << "windowed, and never inverted in the analyser";
    EXPECT_NEAR(r2[0], 1.0f, 1e-6f);

    auto [l3, r3] = run(FR2, 1, 1, 0);
    EXPECT_NEAR(l3[0], 1.0f, 1e-6f);
    EXPECT_NEAR(r3[0], -2.0f, 1e-6f) << "the input channel's record is the inverted one";

    const float samples[] = {0.25f, -0.75f, 0.5f};
    EXPECT_FLOAT_EQ(BlockPeak(samples, 3), 0.75f);
}

// Run makes the per-bin tables only while the microphone curve is used for responses or
// spectra, for the run's length and rate; otherwise the tables stay as they were.
TEST(AnalyzerRun, CompensationTablesFollowTheMicrophoneFlags) {
    CFrCompData mic;
    mic.FileName = "mic.txt";
    mic.Freq = {100, 200, 400, 800, 1600};
    mic.Mag = {3, 3, 3, 3, 3};
    struct Case { int responses, spectra; bool made; };
    for (Case c : {Case{0, 0, false}, Case{1, 0, true}, Case{0, 1, true}, Case{1, 1, true}}) {
        mic.UseForResponses = c.responses;
        mic.UseForSpectra = c.spectra;
        std::vector<float> db(512, -9), power(512, -9);
        EXPECT_EQ(MakeCompensationTables(mic, 1024, 12800, db.data(), power.data()), c.made) << c.responses << c.spectra;
        // Bin 16 is 200 Hz at 12.5 Hz a bin.
        EXPECT_FLOAT_EQ(db[16], c.made ? 3.0f : -9.0f) << c.responses << c.spectra;
        EXPECT_NEAR(power[16], c.made ? std::pow(10.0, 0.3) : -9.0, 1e-5) << c.responses << c.spectra;
        EXPECT_FLOAT_EQ(db[511], c.made ? 0.0f : -9.0f); // 6387.5 Hz lies above the curve
    }
    CFrCompData empty;
    empty.UseForResponses = 1;
    std::vector<float> db(512, -9), power(512, -9);
    EXPECT_FALSE(MakeCompensationTables(empty, 1024, 12800, db.data(), power.data()));
    EXPECT_EQ(db[0], -9.0f);
}

}  // namespace
