// The distortion-limited level run against a stand-in engine that plays each burst through a
// memoryless law into the capture buffers: the level stored per frequency follows the cubic
// law's THD and the level grid, the first pause, the clipping question's two answers, a
// refused start keeping the record, Record released in a step, and a step that cannot start.
#include "steppedsine/DistLimitRun.h"
#include "steppedsine/TarviEngine.h"
#include "steppedsine/TarviSettings.h"
#include "steppedsine/VoltageSweepRecords.h"
#include "steppedsine/DistLimitExpectations.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace tarvi;

namespace {

using Law = std::function<double(double)>;

class DistLimitRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitAllTarviSettings();
        ASSERT_EQ(AllocGlobalBuffers(), 1);
        MeasurementRunning = 0;
        DistLimitSettings& s = *GetDistLimitSettings();
        s.DistLimitFrStart = 1000;
        s.DistLimitFrStop = 2000;
        s.DistLimitOctRes = 1;  // 1, 2 and 4 kHz
        s.DistLimitTranTime = 0.05f;
        DeviceSettings& d = *GetDeviceSettings();
        d.LineInFSmV = 1000;  // 1 V per full-scale unit on both inputs
        d.ExtLeftGain = d.ExtRightGain = 1;
        run.startEngine = [this](const float* burst, int length, int, int captured, int responseChannel) {
            ++starts;
            if (starts == failAtStart)
                return false;
            this->burst = burst;
            this->length = length;
            this->captured = captured;
            this->responseChannel = responseChannel;
            return true;
        };
        run.wait = [this](int ms) { waits.push_back(ms); };
        run.askStopOnClipping = [this] {
            ++asked;
            return stopOnClipping;
        };
    }
    void TearDown() override { MeasurementRunning = 0; }

    // What the loopback would capture: the looped burst through `response` on the response
    // channel and through `excitation` on the other.
    void Capture(const Law& response, const Law& excitation) {
        float* channels[2] = {GetLeftCaptureBuffer(), GetRightCaptureBuffer()};
        for (int i = 0; i < captured; ++i) {
            const double x = burst[i % length];
            channels[responseChannel][i] = static_cast<float>(response(x));
            channels[1 - responseChannel][i] = static_cast<float>(excitation(x));
        }
    }
    // Starts the run and hands it one capture per step until it ends; the number of steps.
    int RunThrough(const Law& response, const Law& excitation = [](double x) { return x; }) {
        if (!run.Start(record, nullptr))
            return 0;
        int steps = 0;
        while (MeasurementRunning && steps < 500) {
            Capture(response, excitation);
            ++steps;
            run.OnStepReady(record);
        }
        return steps;
    }

    DistLimitRun run;
    SplDistLimitData record;
    const float* burst = nullptr;
    int length = 0, captured = 0, responseChannel = 0;
    int starts = 0, failAtStart = -1, asked = 0;
    bool stopOnClipping = false;
    std::vector<int> waits;
};

TEST_F(DistLimitRunTest, StoredLevelsFollowTheCubicLawAndTheGrid) {
    const double b = 1.0;  // y = x + x³: THD = (b a²/4) / (1 + 3 b a²/4) of the peak a
    struct Case {
        const char* what;
        int useMic;
        int responseChannel;
        float step;
    };
    for (const Case c : {Case{"dBV on the left, 1 dB steps", 0, 0, 1.0f}, Case{"dB SPL on the right, 0.5 dB", 1, 1, 0.5f}}) {
        SCOPED_TRACE(c.what);
        SetUp();
        GetDeviceSettings()->UseMic = c.useMic;
        GetDeviceSettings()->MicSens = 10;
        GetDistLimitSettings()->DistLimitInpCh = c.responseChannel;
        GetDistLimitSettings()->DistLimitDBStep = c.step;
        record.path = "/data/old.spm";
        RunThrough([b](double x) { return x + b * x * x * x; });
        EXPECT_EQ(MeasurementRunning, 0);
        EXPECT_EQ(record.path, "untitled.spm");
        ASSERT_EQ(record.count, 3);
        EXPECT_EQ(record.plannedCount, 3);
        EXPECT_EQ(record.cursor, 2);

        const std::vector<float> expected = PredictedDistLimitLevels(CubicLawThd(b), 5, 30, c.step, 3);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(record.frequency[i]);
            // The stored response level is the fundamental's rms at the level the search ended on.
            const double a = std::pow(10.0, expected[i] / 20);
            double level = 20 * std::log10((a + 0.75 * b * a * a * a) / std::sqrt(2.0));
            if (c.useMic)
                level -= 20 * std::log10(10 / 1000.0 * 0.00002);
            EXPECT_NEAR(record.level[i], level, 0.01);
            EXPECT_NEAR(record.thd[i], CubicLawThd(b)(expected[i]), 0.01);
            EXPECT_NEAR(record.excitation[i], 20 * std::log10(a / std::sqrt(2.0)), 0.01);
        }
        EXPECT_NEAR(record.frequency[1], 2000, 0.2);
        EXPECT_EQ(asked, 0);
    }
}

TEST_F(DistLimitRunTest, TheFirstBurstRestsTwiceTheStepAndTheRunNeverLeavesItsBounds) {
    // No distortion: the search climbs from -31 dB to the -1 dB top and stays there.
    RunThrough([](double x) { return x; });
    ASSERT_FALSE(waits.empty());
    // 1 kHz: 201 periods of 0.2 s plus 50 ms of transient; twice that plus 0.1 s, and 1 ms.
    EXPECT_EQ(waits.front(), 603);
    EXPECT_EQ(starts, 31 + 1 + 1);  // -31 .. -1 dB, then once more at each next frequency
    for (int i = 0; i < record.count; ++i)
        EXPECT_NEAR(record.excitation[i], -1 - 20 * std::log10(std::sqrt(2.0)), 0.01);
    ASSERT_TRUE(run.Search());
    EXPECT_EQ(run.Search()->Level(), -1);
}

TEST_F(DistLimitRunTest, TheClippingQuestionStopsOrLowersTheTop) {
    // The excitation channel clips at 0.3 of full scale (about -10.5 dB); the response stays clean.
    const auto clip = [](double x) { return std::clamp(x, -0.3, 0.3); };
    const auto clean = [](double x) { return x; };

    stopOnClipping = true;
    RunThrough(clean, clip);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(MeasurementRunning, 0);
    EXPECT_EQ(record.count, 1) << "the step that raised the question stays";
    const float clippedAt = run.Search()->Level();
    EXPECT_LT(clippedAt, -1);
    EXPECT_GT(clippedAt, -11);

    SetUp();
    asked = 0;
    stopOnClipping = false;
    RunThrough(clean, clip);
    EXPECT_EQ(asked, 1) << "below the lowered top the excitation is clean";
    ASSERT_EQ(record.count, 3);
    EXPECT_EQ(run.Search()->MaxLevel(), clippedAt - 1);
    const double peakDb = 20 * std::log10(std::sqrt(2.0));
    for (int i = 1; i < 3; ++i)
        EXPECT_NEAR(record.level[i] + peakDb, clippedAt - 1, 0.01) << "held at the lowered top";

    // Without a callback the question goes through the message interface.
    SetUp();
    run.askStopOnClipping = nullptr;
    RecordingMessages messages;
    messages.answer = true;
    RunThrough(clean, clip);
    EXPECT_EQ(messages.asked, std::vector<std::string>{"It seems that excitation is clipped!\nDo you want to stop measurement?"});
    EXPECT_EQ(record.count, 1);

    // The run stopped while the question was up (its server went, handled in the box's loop):
    // answered No, it starts no further step.
    SetUp();
    asked = 0;
    int startsAtQuestion = -1;
    run.askStopOnClipping = [&] {
        ++asked;
        startsAtQuestion = starts;
        run.Stop();
        return false;
    };
    RunThrough(clean, clip);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(starts, startsAtQuestion);
    EXPECT_EQ(MeasurementRunning, 0);
    EXPECT_EQ(record.count, 1) << "the step that raised the question stays";
}

TEST_F(DistLimitRunTest, ARefusedStartKeepsTheRecordAndAStoppedStepAddsNothing) {
    record.path = "/data/kept.spm";
    record.plannedCount = 2;
    record.StorePoint(1, 500, 90, 3, -10);
    // Five periods at 0.1 Hz do not fit the capture buffer: checked before anything starts.
    GetDistLimitSettings()->DistLimitFrStart = 0.1f;
    EXPECT_FALSE(run.Start(record, nullptr));
    EXPECT_EQ(run.Refusal(), "Intg. time + i/o delay large for current buffer! ");
    EXPECT_EQ(record.count, 2);
    EXPECT_EQ(record.path, "/data/kept.spm");
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(MeasurementRunning, 0);

    // Record released while a step is in flight: its capture is dropped.
    GetDistLimitSettings()->DistLimitFrStart = 1000;
    ASSERT_TRUE(run.Start(record, nullptr));
    Capture([](double x) { return x; }, [](double x) { return x; });
    ASSERT_TRUE(run.OnStepReady(record));
    EXPECT_EQ(record.count, 1);
    run.Stop();
    Capture([](double x) { return x; }, [](double x) { return x; });
    EXPECT_FALSE(run.OnStepReady(record));
    EXPECT_EQ(record.count, 1);
    EXPECT_NEAR(record.excitation[0], -31 - 20 * std::log10(std::sqrt(2.0)), 0.01) << "the first step's point";
    EXPECT_EQ(starts, 2);

    // A step that cannot start ends the run with the points so far.
    starts = 0;
    failAtStart = 3;
    EXPECT_EQ(RunThrough([](double x) { return x; }), 2);
    EXPECT_EQ(MeasurementRunning, 0);
    EXPECT_EQ(record.count, 1);
}

}  // namespace
