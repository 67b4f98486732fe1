// Distortion against level through a real sound server and the loopback simulator's
// y = x + a·x² + b·x³: the THD and the measured voltage of every step against their closed
// forms, Record released during a step, and a refused start that keeps the last result. Between
// the steps the program's client stays on the server; after the run none is left.
#include "TarviJackFixture.h"
#include "steppedsine/DistortionVStepRun.h"
#include "steppedsine/VoltageSweepRecords.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace {

using namespace tarvi;
using tarvi::WM_SOUND_BLOCK_READY;

class DistortionVStepJack : public TarviSteppedRunJack<DistortionVStepRun, DistortionTarviData> {
protected:
    void SetUp() override {
        TarviJackFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        VStepDistSettings& s = *GetVStepDistSettings();
        s.VStepDistortionMode = 0;
        s.VStepDistFo = 1000;
        s.VStepDistStart = 0.05f;
        s.VStepDistStop = 0.5f;
        s.VStepDistNumSteps = 4;
        s.VStepDistLogSteps = 1;
        s.VStepDistRespCh = 1;
        s.VStepDistSampleRate = 48000;
        s.VStepDistIntgTime = 0.1f;
        s.VStepDistTransTime = 0.05f;
        s.pause = 0;
        DeviceSettings& d = *GetDeviceSettings();
        // 1 V rms out is a full-scale sine over sqrt 2; 1 V per full scale in.
        d.PowerAmpGain = 1;
        d.LineOutFSmV = 1000;
        d.LineInFSmV = 1000;
        d.ExtLeftGain = d.ExtRightGain = 1;
        d.LRdiffdB = 0;
        d.PcmFormat = 5;
    }
};

TEST_F(DistortionVStepJack, ThdOfAQuadraticAndCubicLawFollowsItsClosedFormAtEveryLevel) {
    jacktest::SharedServerLock lock;
    ASSERT_TRUE(UseServer(server));
    const double a = 0.1, b = 0.2;
    jacktest::Simulator sim(server, {"--fir", "1", "--square", "0.1", "--cube", "0.2", "--watch", "kelvo"});
    ASSERT_TRUE(sim.Ready());
    ASSERT_EQ(DeliverUndisturbed([&] { return Run(); }), 4);
    ASSERT_EQ(record.count, 4);
    EXPECT_EQ(record.mode, 0);
    EXPECT_EQ(record.path, "untitled.vsd");
    EXPECT_EQ(record.cursor, 3);
    for (int i = 0; i < record.count; ++i) {
        SCOPED_TRACE(record.setVoltage[i]);
        // x = A sin with A = V·sqrt 2: the fundamental A + 3bA³/4, 2f at aA²/2, 3f at bA³/4.
        const double A = record.setVoltage[i] * std::sqrt(2.0);
        const double h1 = A + 0.75 * b * A * A * A, h2 = a * A * A / 2, h3 = b * A * A * A / 4;
        const double thd = 100 * std::sqrt((h2 * h2 + h3 * h3) / (h1 * h1 + h2 * h2 + h3 * h3));
        EXPECT_NEAR(record.distortion[i], thd, 0.02 * thd);
        EXPECT_NEAR(record.measuredVoltage[i], h1 / std::sqrt(2.0), 0.02 * h1 / std::sqrt(2.0));
    }
    EXPECT_NEAR(record.setVoltage[0], 0.05f, 1e-6);
    EXPECT_NEAR(record.setVoltage[3], 0.5f, 1e-6);
    EXPECT_GT(record.distortion[3], 5 * record.distortion[0]) << "the distortion grows with the level";
}

TEST_F(DistortionVStepJack, AWholeRunKeepsOneClientBetweenItsStepsAndAfter) {
    CheckWholeRunKeepsOneClient({"--fir", "1", "--watch", "kelvo"}, 4);
}

TEST_F(DistortionVStepJack, RecordReleasedDuringAStepAddsNoPoint) {
    CheckRecordReleasedDuringAStep({"--fir", "1", "--watch", "kelvo"}, std::chrono::milliseconds(400));
}

TEST_F(DistortionVStepJack, ARefusedStartKeepsThePreviousResult) {
    // 2 s of integration at 192 kHz does not fit the capture buffer.
    CheckRefusedStartKeepsTheRecord(
        {"--fir", "1", "--watch", "kelvo"},
        [] {
            VStepDistSettings& s = *GetVStepDistSettings();
            s.VStepDistSampleRate = 192000;
            s.VStepDistIntgTime = 2;
        },
        [this](const DistortionTarviData& before) { EXPECT_EQ(record.distortion[3], before.distortion[3]); });
}

}  // namespace
