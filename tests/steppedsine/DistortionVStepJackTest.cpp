// Distortion against level through a real sound server and the loopback simulator's
// y = x + a·x² + b·x³: the THD and the measured voltage of every step against their closed
// forms, Record released during a step, and a refused start that keeps the last result.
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

class DistortionVStepJack : public TarviJackFixture {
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
    // As the dialog does; releasing Record clears MeasurementRunning, and the step in flight
    // is delivered too and adds nothing.
    int Run(int stopAfter = -1) {
        return DeliverSteps({[&] { return run.Start(record, window); }, [&] { return run.OnStepReady(record); },
                             [] { MeasurementRunning = 0; }},
                            stopAfter);
    }
    DistortionVStepRun run;
    DistortionTarviData record;
};

TEST_F(DistortionVStepJack, ThdOfAQuadraticAndCubicLawFollowsItsClosedFormAtEveryLevel) {
    jacktest::SharedServerLock lock;
    ASSERT_TRUE(UseServer(server));
    const double a = 0.1, b = 0.2;
    jacktest::Simulator sim(server, {"--fir", "1", "--square", "0.1", "--cube", "0.2", "--watch", "kelvo"});
    ASSERT_TRUE(sim.Ready());
    ASSERT_EQ(Run(), 4);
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

TEST_F(DistortionVStepJack, RecordReleasedDuringAStepAddsNoPoint) {
    jacktest::SharedServerLock lock;
    ASSERT_TRUE(UseServer(server));
    jacktest::Simulator sim(server, {"--fir", "1", "--watch", "kelvo"});
    ASSERT_TRUE(sim.Ready());
    ASSERT_EQ(Run(2), 3);  // two analysed, the third recorded and dropped
    EXPECT_EQ(record.count, 2);
    EXPECT_EQ(MeasurementRunning, 0);
    EXPECT_EQ(tarvi::SoundIsOutputOpen(), 0);
    EXPECT_EQ(tarvi::SoundIsInputOpen(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(messagelog::Count(window, WM_SOUND_BLOCK_READY), 3) << "no further step started";
}

TEST_F(DistortionVStepJack, ARefusedStartKeepsThePreviousResult) {
    jacktest::SharedServerLock lock;
    ASSERT_TRUE(UseServer(server));
    jacktest::Simulator sim(server, {"--fir", "1", "--watch", "kelvo"});
    ASSERT_TRUE(sim.Ready());
    ASSERT_EQ(Run(), 4);
    const DistortionTarviData before = record;
    // 2 s of integration at 192 kHz does not fit the capture buffer.
    VStepDistSettings& s = *GetVStepDistSettings();
    s.VStepDistSampleRate = 192000;
    s.VStepDistIntgTime = 2;
    EXPECT_FALSE(run.Start(record, window));
    EXPECT_EQ(run.Refusal(), "Intg. time + i/o delay large for current buffer! ");
    EXPECT_EQ(record.count, before.count);
    EXPECT_EQ(record.distortion[3], before.distortion[3]);
    EXPECT_EQ(MeasurementRunning, 0);
    EXPECT_EQ(tarvi::SoundIsOutputOpen(), 0);
}

}  // namespace
