// Linearity against voltage through a real sound server and the loopback simulator: the left
// input (Y) returns half of what the right (X) does, so the gain is flat at -6.02 dB for a
// linear device; with a cubic term y = x + b·x³ on both inputs each follows the compression
// 1 + 3bA²/4 of the fundamental while the gain stays flat. Record released during a step adds
// no point, and a refused start keeps the record of the run before. Between the steps the
// program's client stays on the server; after the run none is left.
#include "TarviJackFixture.h"

#include "LinearityLoopSettings.h"
#include "steppedsine/LinearityRun.h"
#include "steppedsine/VoltageSweepRecords.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace {

using namespace tarvi;

class LinearityJack : public TarviSteppedRunJack<LinearityRun, LinearityTarviData> {
protected:
    void SetUp() override {
        TarviJackFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        UseLinearityLoopSettings();
    }
};

// Left carries half of what right carries; the cubic term acts on both.
std::vector<std::string> Loop(const char* cube) {
    return {"--fir", "1", "--channel-fir", "0", "0.5", "--cube", cube, "--watch", "kelvo"};
}

TEST_F(LinearityJack, GainIsFlatAtTheChannelGainAndTheCubicTermCompresses) {
    jacktest::SharedServerLock lock;
    ASSERT_TRUE(UseServer());
    const std::vector<float> set = BuildVoltageTable(0.05f, 0.6f, 4, true);
    for (double b : {0.0, -0.3}) {
        SCOPED_TRACE(b);
        jacktest::Simulator sim(server, Loop(b == 0 ? "0" : "-0.3"));
        ASSERT_TRUE(sim.Ready());
        ASSERT_EQ(DeliverUndisturbed([&] { return Run(); }), 4);
        ASSERT_EQ(record.count, 4);
        EXPECT_EQ(record.cursor, 3);
        EXPECT_EQ(record.path, "untitled.vsl");
        EXPECT_EQ(record.frequency, 1000);
        for (int i = 0; i < record.count; ++i) {
            SCOPED_TRACE(set[i]);
            // x = A sin with A = V·sqrt 2: the fundamental of x + b·x³ is A·(1 + 3bA²/4).
            const double A = set[i] * std::sqrt(2.0);
            const double fundamental = set[i] * (1 + 0.75 * b * A * A);
            EXPECT_NEAR(record.excitation[i], fundamental, 0.02 * fundamental);
            EXPECT_NEAR(record.response[i], 0.5 * fundamental, 0.01 * fundamental);
            EXPECT_NEAR(20 * std::log10(record.response[i] / record.excitation[i]), 20 * std::log10(0.5), 0.1);
        }
        // The louder the burst, the longer the rest before it: at 0.6 V (peak 0.85 of full
        // scale) power reduction 2 times the step's 0.17 s.
        EXPECT_EQ(run.LastPauseMilliseconds(),
                  SweepPauseMilliseconds(LinearityPause(2, run.Plan().timing.stepTime,
                                                         SweepBurstPeak(set[3], *GetDeviceSettings(), kSineCrest))));
        if (b != 0) {
            // At 0.6 V the fundamental lies 1.6 dB below the linear drive.
            const double compressionDb = 20 * std::log10(record.excitation[3] / 0.6);
            EXPECT_NEAR(compressionDb, 20 * std::log10(1 + 0.75 * b * 0.72), 0.15);
            EXPECT_LT(compressionDb, -1.2);
        }
    }
}

TEST_F(LinearityJack, AWholeRunKeepsOneClientBetweenItsStepsAndAfter) {
    CheckWholeRunKeepsOneClient(Loop("0"), 4);
}

TEST_F(LinearityJack, RecordReleasedDuringAStepAddsNoPoint) {
    CheckRecordReleasedDuringAStep(Loop("0"), std::chrono::milliseconds(600));
}

TEST_F(LinearityJack, ARefusedStartKeepsThePreviousResult) {
    // 2 s of integration at 192 kHz does not fit the capture buffer.
    CheckRefusedStartKeepsTheRecord(
        Loop("0"),
        [] {
            LinearitySettings& s = *GetLinearitySettings();
            s.LinearitySampleRate = 192000;
            s.LinearityIntgTime = 2;
        },
        [this](const LinearityTarviData& before) {
            EXPECT_EQ(record.response[3], before.response[3]);
            EXPECT_EQ(record.excitation[3], before.excitation[3]);
        });
}

}  // namespace
