// tests/impedance/GenMonitorTest.cpp — the generator monitor's numbers without a sound
// device: voltages as text, the sine's frequency limits, the running mean square against
// signals whose mean square is known, the voltage calibration, the edits' refusals and the
// way the dialog's choice reaches the settings.
#include "impedance/DunxSettings.h"
#include "impedance/GenMonitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace dunx;

class GenMonitor : public ::testing::Test {
protected:
    void SetUp() override {
        InitDunxSettings();
        GetImpMeasurementSettings()->SampleRate = kRate;
    }
    // Both channels into the model, in monitor-sized blocks.
    static void Feed(GenMonitorModel& model, const std::vector<float>& left, const std::vector<float>& right) {
        for (size_t start = 0; start < left.size(); start += kMonitorFrames) {
            const int n = int(std::min<size_t>(kMonitorFrames, left.size() - start));
            model.AddFrames(left.data() + start, right.data() + start, n);
        }
    }
    static std::vector<float> Constant(float level, int count) { return std::vector<float>(size_t(count), level); }
    static constexpr int kRate = 48000;
};

TEST(FormatVoltage, EachUnitAndTheDbDisplay) {
    struct Case {
        double volts;
        bool db;
        const char* text;
    };
    const Case cases[] = {
        {1.0, true, "0.00dB"},       {0.1, true, "-20.00dB"},   {0.0, true, "-200.00dB"},
        {0.0005, false, "500.00uV"}, {5e-7, false, "500.00nV"}, {1e-6, false, "1.00uV"},
        {0.001, false, "1.00mV"},    {0.5, false, "500.00mV"},  {1.0, false, "1.00V"},
        {999.0, false, "999.00V"},   {1000.0, false, "1.00kV"}, {2.5e6, false, "2.50MV"},
        {0.0, false, "0.00nV"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatVoltage(c.volts, c.db), c.text) << c.volts << (c.db ? " dB" : "");
}

TEST(LimitSineFrequency, BelowOneHertzAndAboveTheTopOfTheRate) {
    struct Case {
        float frequency;
        int rate;
        float limited;
    };
    for (const Case c : {Case{0.5f, 48000, 2}, Case{-10, 48000, 2}, Case{1, 48000, 1}, Case{400, 48000, 400},
                         Case{30000, 48000, 22857}, Case{22857, 48000, 22857}, Case{30000, 44100, 21000}})
        EXPECT_EQ(LimitSineFrequency(c.frequency, c.rate), c.limited) << c.frequency << " at " << c.rate;
}

// A sine's mean square over whole periods is A^2/2; each channel has its own.
TEST_F(GenMonitor, RmsOfSinesOnceTheLinearMeanIsFull) {
    GenMonitorModel model;
    const int count = kRate;  // 400 whole periods of 400 Hz
    std::vector<float> left(count), right(count);
    for (int i = 0; i < count; ++i) {
        left[i] = float(0.8 * std::sin(2 * M_PI * 400.0 * i / kRate));
        right[i] = float(0.05 * std::sin(2 * M_PI * 1000.0 * i / kRate + 1));
    }
    Feed(model, left, right);
    EXPECT_NEAR(model.Rms(0), 0.8 / std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(model.Rms(1), 0.05 / std::sqrt(2.0), 1e-7);
    // Volts follow each input's full scale (mV peak).
    model.fields.fullScaleLeft = 2000;
    model.fields.fullScaleRight = 500;
    EXPECT_NEAR(model.Volts(0), 2.0 * 0.8 / std::sqrt(2.0), 1e-5);
    EXPECT_NEAR(model.Volts(1), 0.5 * 0.05 / std::sqrt(2.0), 1e-7);
}

// After a second of samples the mean turns exponential with weight 1/(rate + 1): a step in
// level then decays as (1 - 1/(rate + 1))^n. A reset starts a linear mean again.
TEST_F(GenMonitor, LinearForOneSecondThenExponentialAndResetStartsAgain) {
    GenMonitorModel model;
    Feed(model, Constant(0.5f, kRate), Constant(0.0f, kRate));
    EXPECT_DOUBLE_EQ(model.Rms(0), 0.5);  // linear mean of a constant
    // Another level for a short while: still close to the old level in the exponential phase,
    // where a linear mean would have moved a long way.
    const int more = 3 * kMonitorFrames;
    Feed(model, Constant(1.0f, more), Constant(0.2f, more));
    const double keep = std::pow(1 - 1.0 / (kRate + 1.0), more);
    EXPECT_NEAR(model.Rms(0), std::sqrt(1.0 + (0.25 - 1.0) * keep), 1e-9);
    const double square = double(0.2f) * double(0.2f);
    EXPECT_NEAR(model.Rms(1), std::sqrt(square * (1 - keep)), 1e-9);

    model.ResetAveraging();
    EXPECT_EQ(model.Rms(0), 0.0);
    Feed(model, Constant(0.3f, kMonitorFrames), Constant(0.1f, kMonitorFrames));
    EXPECT_NEAR(model.Rms(0), 0.3, 1e-7);
    EXPECT_NEAR(model.Rms(1), 0.1, 1e-7);
}

TEST_F(GenMonitor, TheRateSetsTheLengthOfTheLinearMean) {
    GetImpMeasurementSettings()->SampleRate = 8000;
    GenMonitorModel model;
    Feed(model, Constant(0.5f, 8000), Constant(0.5f, 8000));
    Feed(model, Constant(0.0f, 8000), Constant(0.0f, 8000));
    // Exponential from sample 8001 on: what stays of 0.25 after 8000 more samples.
    EXPECT_NEAR(model.Rms(0), std::sqrt(0.25 * std::pow(1 - 1.0 / 8001, 8000)), 1e-9);
}

// The full scale becomes the voltmeter's reading over the measured RMS, so the monitor then
// shows what the voltmeter read.
TEST_F(GenMonitor, CalibrationSetsTheFullScaleFromTheReading) {
    struct Case {
        int channel;
        float level;  // constant input, so its RMS is exact
        double millivolts;
        bool changes;
        float fullScale;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {0, 0.707f, 707, true, 1000},  {1, 0.25f, 50, true, 200}, {0, 0.5f, 0, false, 1000},
        {1, 0.5f, -3, false, 1000},    {0, 0.5f, nan, false, 1000}, {1, 0.0f, 707, false, 1000},
    };
    for (const Case& c : cases) {
        GenMonitorModel model;
        ASSERT_EQ(model.fields.fullScaleLeft, 1000);
        ASSERT_EQ(model.fields.fullScaleRight, 1000);
        Feed(model, Constant(c.level, kMonitorFrames), Constant(c.level, kMonitorFrames));
        EXPECT_EQ(model.Calibrate(c.channel, c.millivolts), c.changes) << c.millivolts;
        const float fullScale = c.channel == 0 ? model.fields.fullScaleLeft : model.fields.fullScaleRight;
        EXPECT_NEAR(fullScale, c.fullScale, 1e-3) << c.millivolts;
        EXPECT_EQ(c.channel == 0 ? model.fields.fullScaleRight : model.fields.fullScaleLeft, 1000) << "the other channel";
        if (c.changes) {
            EXPECT_NEAR(model.Volts(c.channel) * 1000, c.millivolts, 1e-3);
        }
    }
}

TEST_F(GenMonitor, CalibrationMessages) {
    const std::string leftWarning = "Please restart with Sine Generator!\nRequired frequency range is 200 - 500 Hz";
    struct Case {
        int signalType;
        float sine;
        int channel;
        bool outputOpen;
        std::string message;
        bool stop;
    };
    const Case cases[] = {
        {0, 400, 1, false, "Please start Sine Generator!", true},
        {0, 400, 0, true, "", false},
        {0, 200, 0, true, "", false},
        {0, 500, 1, true, "", false},
        {0, 199, 0, true, leftWarning, false},
        {0, 501, 1, true, leftWarning + "!", false},
        {1, 400, 0, true, leftWarning, false},
        {2, 400, 1, true, leftWarning + "!", false},
    };
    GenMonitorModel model;
    for (const Case& c : cases) {
        model.fields.signalType = c.signalType;
        model.fields.sineFrequency = c.sine;
        bool stop = !c.stop;
        EXPECT_EQ(model.CalibrationMessage(c.channel, c.outputOpen, &stop), c.message) << c.signalType << " " << c.sine;
        EXPECT_EQ(stop, c.stop);
    }
}

TEST(GenMonitorEdits, EachRefusalLeavesTheFieldsAlone) {
    struct Case {
        GenMonitorEdits edits;
        GenMonitorEdit refused;
        const char* message;
    };
    const Case cases[] = {
        {{"19", "400", "1000", "1000"}, GenMonitorEdit::PinkCutOff, "Please enter a number between 20 and 2000."},
        {{"2001", "400", "1000", "1000"}, GenMonitorEdit::PinkCutOff, "Please enter a number between 20 and 2000."},
        {{"abc", "400", "1000", "1000"}, GenMonitorEdit::PinkCutOff, "Please enter a number."},
        {{"100", "4x", "1000", "1000"}, GenMonitorEdit::SineFrequency, "Please enter a number."},
        {{"100", "400", "0", "1000"}, GenMonitorEdit::FullScaleLeft, "Please enter a number between 1e-06 and 1e+09."},
        {{"100", "400", "1000", "nan"}, GenMonitorEdit::FullScaleRight, "Please enter a number between 1e-06 and 1e+09."},
    };
    for (const Case& c : cases) {
        GenMonitorFields fields;
        const GenMonitorFields before = fields;
        std::string message;
        EXPECT_EQ(ReadGenMonitorEdits(c.edits, &fields, &message), c.refused) << c.edits.pinkCutOff;
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(fields.pinkCutOff, before.pinkCutOff);
        EXPECT_EQ(fields.fullScaleLeft, before.fullScaleLeft);
    }
    GenMonitorFields fields;
    std::string message;
    // The sine may be typed out of range: starting the generator limits it.
    EXPECT_EQ(ReadGenMonitorEdits({" 20 ", "0.5", "707.5", "2000"}, &fields, &message), GenMonitorEdit::None);
    EXPECT_EQ(fields.pinkCutOff, 20);
    EXPECT_EQ(fields.sineFrequency, 0.5f);
    EXPECT_EQ(fields.fullScaleLeft, 707.5f);
    EXPECT_EQ(fields.fullScaleRight, 2000);
}

// The dialog opens on the measurement's generator and levels, OK stores the sine, cut-off
// and full scales, and the frame then takes the generator choice over.
TEST_F(GenMonitor, SettingsInAndOut) {
    struct Case {
        int generatorType;
        int signalType;
    };
    for (const Case c : {Case{5, 0}, Case{6, 1}, Case{4, 2}, Case{3, 2}}) {
        GetImpGeneratorSettings()->GeneratorType = c.generatorType;
        EXPECT_EQ(GenMonitorModel().fields.signalType, c.signalType) << c.generatorType;
    }
    GetImpGeneratorSettings()->GenLevel = -7;
    GetImpGeneratorSettings()->SineGenLevel = -12;
    GetImpDeviceSettings()->LineInFSmVright = 1234;
    GenMonitorModel model;
    EXPECT_EQ(model.fields.multitoneLevelIndex, 7);
    EXPECT_EQ(model.fields.sineLevelIndex, 12);
    EXPECT_EQ(model.fields.sineFrequency, 400);
    EXPECT_EQ(model.fields.fullScaleRight, 1234);

    model.fields = {0, 250, 3, 9, 333, 800, 900};
    model.Store();
    EXPECT_EQ(GetImpGeneratorSettings()->sineFrequency, 333);
    EXPECT_EQ(GetImpGeneratorSettings()->PinkCutOff, 250);
    EXPECT_EQ(GetImpDeviceSettings()->LineInFSmVleft, 800);
    EXPECT_EQ(GetImpDeviceSettings()->LineInFSmVright, 900);
    EXPECT_EQ(GetImpGeneratorSettings()->GenLevel, -7) << "the levels wait for the frame";

    struct Apply {
        int signalType, generatorType, steppedSineMode;
    };
    for (const Apply a : {Apply{0, 5, 1}, Apply{1, 6, 0}, Apply{2, 4, 0}}) {
        GenMonitorFields chosen = model.fields;
        chosen.signalType = a.signalType;
        ApplyGeneratorChoice(chosen);
        EXPECT_EQ(GetImpGeneratorSettings()->GeneratorType, a.generatorType);
        EXPECT_EQ(GetImpMeasurementSettings()->SteppedSineMode, a.steppedSineMode);
        EXPECT_EQ(GetImpGeneratorSettings()->GenLevel, -3);
        EXPECT_EQ(GetImpGeneratorSettings()->SineGenLevel, -9);
    }
}

}  // namespace
