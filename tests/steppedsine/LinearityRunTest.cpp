// The linearity run without a sound server: every refusal comes before the record is touched,
// the planned step counts of linear and logarithmic tables, and the analysis of one captured
// step, which must take Y and X from the right channels, each scaled by its own input.
#include "steppedsine/LinearityRun.h"
#include "steppedsine/TarviSettings.h"
#include "steppedsine/VoltageSweepRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

using namespace tarvi;

namespace {

class LinearityRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitAllTarviSettings();
        ASSERT_EQ(AllocGlobalBuffers(), 1);
        MeasurementRunning = 0;
        DeviceSettings& d = *GetDeviceSettings();
        d.PowerAmpGain = 1;
        d.LineOutFSmV = 1000;  // Vmax = 1000 / 1.4142135 / 1120 = 0.631 V
        previous = LinearityTarviData();
        previous.path = "/tmp/previous.vsl";
        previous.frequency = 500;
        for (float v : {0.1f, 0.2f, 0.4f})
            previous.AddPoint(v, 2 * v);
        previous.cursor = 1;
    }
    void TearDown() override { MeasurementRunning = 0; }
    LinearityTarviData previous;
};

TEST_F(LinearityRunTest, RefusedStartsLeaveThePreviousRecord) {
    const float vmax = MaxRmsVoltage(*GetDeviceSettings(), kSineCrest);
    char tooHigh[160];
    std::snprintf(tooHigh, sizeof tooHigh,
                  "Max. output voltage too high for current power amp. gain!\n\n Enter Vmax < %fV", vmax);
    struct Case {
        const char* what;
        std::function<void(LinearitySettings&)> edit;
        std::string refusal;
    } cases[] = {
        {"201 steps", [](LinearitySettings& s) { s.LinearityNumSteps = 201; }, "Reduce number of voltage steps (<200)!"},
        {"0 steps", [](LinearitySettings& s) { s.LinearityNumSteps = 0; }, "Increase number of voltage steps"},
        {"stop above Vmax", [](LinearitySettings& s) { s.LinearityStop = 0.7f; }, tooHigh},
        // Checked before the record is emptied: a start that cannot capture its first step
        // keeps the last result.
        {"2 s integration at 192 kHz",
         [](LinearitySettings& s) {
             s.LinearityStop = 0.5f;
             s.LinearityIntgTime = 2;
             s.LinearitySampleRate = 192000;
         },
         "Intg. time + i/o delay large for current buffer! "},
        {"a long delay at 48 kHz",
         [](LinearitySettings& s) {
             s.LinearityStop = 0.5f;
             s.LinearityIntgTime = 2;
             s.LinearityTransTime = 1;
             s.ioDelay = 2.5f;
         },
         "Intg. time + i/o delay large for current buffer! "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        *GetLinearitySettings() = *GetDefaultLinearitySettings();
        c.edit(*GetLinearitySettings());
        LinearityTarviData record = previous;
        LinearityRun run;
        EXPECT_FALSE(run.Start(record, nullptr));
        EXPECT_EQ(run.Refusal(), c.refusal);
        EXPECT_EQ(MeasurementRunning, 0);
        EXPECT_EQ(record.count, 3);
        EXPECT_EQ(record.cursor, 1);
        EXPECT_EQ(record.path, "/tmp/previous.vsl");
        EXPECT_EQ(record.frequency, 500);
        EXPECT_EQ(record.response[2], 0.8f);
    }
}

TEST_F(LinearityRunTest, PlannedPointsOfLinearAndLogarithmicTables) {
    struct Case {
        bool logarithmic;
        float stop;
        std::size_t points;
    } cases[] = {{false, 0.6f, 11}, {true, 0.6f, 10}, {false, 0.1f, 1}, {true, 0.05f, 1}};
    for (const Case& c : cases) {
        LinearitySettings s;
        s.LinearityStart = 0.1f;
        s.LinearityStop = c.stop;
        s.LinearityNumSteps = 10;
        s.LinearityLogSteps = c.logarithmic ? 1 : 0;
        // The stop exactly at Vmax passes as well.
        const PlanOrRefusal p = PlanLinearityRun(s, *GetDeviceSettings());
        ASSERT_TRUE(p.plan) << p.refusal;
        EXPECT_EQ(p.plan->voltages.size(), c.points) << c.logarithmic << " " << c.stop;
        EXPECT_EQ(p.plan->voltages.back(), std::max(c.stop, 0.1f));
    }
    LinearitySettings atMax;
    atMax.LinearityStop = MaxRmsVoltage(*GetDeviceSettings(), kSineCrest);
    EXPECT_TRUE(PlanLinearityRun(atMax, *GetDeviceSettings()).plan);
}

// Two bin-exact sines of different amplitude in the two inputs, measured with unequal input
// scales: Y is the chosen response channel and X the other, each in its own channel's volts.
TEST_F(LinearityRunTest, StepAnalysisTakesEachChannelWithItsOwnScale) {
    const int fs = 48000, n = 14448;  // whole periods of 1000 Hz, as a planned step has
    const float f = 1000;
    std::vector<float> left(n), right(n);
    for (int i = 0; i < n; ++i) {
        const double phase = 2 * std::numbers::pi * f * i / fs;
        left[i] = static_cast<float>(0.5 * std::sin(phase));
        right[i] = static_cast<float>(0.1 * std::sin(phase + 0.3));
    }
    const SweepInputScale scale{2.0f, 0.25f};  // V per full-scale unit
    const double leftRms = 0.5 * 2.0 / std::sqrt(2.0), rightRms = 0.1 * 0.25 / std::sqrt(2.0);
    struct Case {
        int responseChannel;
        double y, x;
    } cases[] = {{0, leftRms, rightRms}, {1, rightRms, leftRms}};
    for (const Case& c : cases) {
        const LinearityStep step = AnalyseLinearityStep(left.data(), right.data(), n, fs, f, scale, c.responseChannel);
        EXPECT_NEAR(step.response, c.y, c.y * 0.002) << c.responseChannel;
        EXPECT_NEAR(step.excitation, c.x, c.x * 0.002) << c.responseChannel;
    }
}

}  // namespace
