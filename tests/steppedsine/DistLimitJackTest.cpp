// The distortion-limited level search through a real sound server and the loopback
// simulator's y = x + b·x³ on both inputs: frequency by frequency the search stops on the
// level that the cubic law's THD and the level grid predict, and with the excitation measured
// (it distorts alike) the clipping question comes at the first level whose excitation THD
// passes half the limit. Between the steps the program's client stays on the server, and
// whether the run reaches its end, is stopped at the clipping question or meets a step that
// does not start, it leaves none.
#include "steppedsine/DistLimitExpectations.h"  // tests/steppedsine
#include "steppedsine/DistLimitRun.h"
#include "steppedsine/SteppedRunSteps.h"
#include "steppedsine/TarviJackFixture.h"
#include "steppedsine/VoltageSweepRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace tarvi;

class DistLimitJack : public TarviJackFixture {
protected:
    void SetUp() override {
        TarviJackFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        DistLimitSettings& s = *GetDistLimitSettings();
        s.DistLimitFrStart = 500;
        s.DistLimitFrStop = 1000;
        s.DistLimitOctRes = 1;  // 500 Hz, 1 kHz and 2 kHz
        s.DistLimitDistortionLimit = 5;
        s.DistLimitDBStep = 1;
        s.DistLimitDynRange = 10;  // from -11 dB re full scale: a short climb
        s.DistLimitInpCh = 1;
        s.DistLimitOthetCh = 0;
        s.DistLimitSRate = 48000;
        s.DistLimitTranTime = 0.05f;
        DeviceSettings& d = *GetDeviceSettings();
        d.LineInFSmV = 1000;  // 1 V per full-scale unit on both inputs
        d.ExtLeftGain = d.ExtRightGain = 1;
        d.LRdiffdB = 0;
        d.UseMic = 0;
        d.PcmFormat = 5;
        // The pauses protect a loudspeaker; the loop needs none.
        run.wait = [](int) {};
        run.askStopOnClipping = [this] {
            askedAt.push_back(run.Search()->Level());
            return false;
        };
    }
    int Run(const std::function<void()>& analysed = {}) {
        return DeliverSteps({[this] { return run.Start(record, window); },
                             [this, analysed] { return run.OnStepReady(record, analysed); }, [this] { run.Stop(); }});
    }
    DistLimitRun run;
    SplDistLimitData record;
    std::vector<float> askedAt;
};

TEST_F(DistLimitJack, TheSearchStopsWhereTheCubicLawCrossesTheLimit) {
    jacktest::SharedServerLock lock;
    ASSERT_TRUE(UseServer());
    const double b = 1;
    jacktest::Simulator sim(server, {"--fir", "1", "--cube", "1", "--watch", "kelvo"});
    ASSERT_TRUE(sim.Ready());
    // -11 .. -6 dB at 500 Hz (5.3 % at -6 dB), then down to -7 dB (4.3 %), then up again.
    ASSERT_EQ(DeliverUndisturbed([&] { return Run(); }, [&] { askedAt.clear(); }), 6 + 2 + 2);
    ASSERT_EQ(record.count, 3);
    EXPECT_EQ(record.path, "untitled.spm");
    const std::vector<float> expected = PredictedDistLimitLevels(CubicLawThd(b), 5, 10, 1, 3);
    ASSERT_EQ(expected, (std::vector<float>{-6, -7, -6}));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(record.frequency[i]);
        const double a = std::pow(10.0, expected[i] / 20);
        const double thd = CubicLawThd(b)(expected[i]);
        EXPECT_NEAR(record.thd[i], thd, 0.02 * thd);
        const double fundamental = (a + 0.75 * b * a * a * a) / std::sqrt(2.0);
        EXPECT_NEAR(record.level[i], 20 * std::log10(fundamental), 0.2);
        EXPECT_EQ(record.excitation[i], -100) << "not measured";
    }
    EXPECT_TRUE(askedAt.empty());
    EXPECT_EQ(MeasurementRunning, 0);
    EXPECT_EQ(tarvi::SoundIsOutputOpen(), 0);
}

TEST_F(DistLimitJack, ADistortingExcitationRaisesTheQuestionAndLowersTheTop) {
    jacktest::SharedServerLock lock;
    ASSERT_TRUE(UseServer());
    GetDistLimitSettings()->DistLimitOthetCh = 1;
    jacktest::Simulator sim(server, {"--fir", "1", "--cube", "1", "--watch", "kelvo"});
    ASSERT_TRUE(sim.Ready());
    ASSERT_GT(DeliverUndisturbed([&] { return Run(); }, [&] { askedAt.clear(); }), 0);
    // The excitation's THD passes 2.5 % (half the limit) first at -9 dB (2.8 %; -10 dB has 2.3 %).
    const auto thd = CubicLawThd(1);
    ASSERT_GT(thd(-9), 2.5);
    ASSERT_LT(thd(-10), 2.5);
    ASSERT_EQ(askedAt, std::vector<float>{-9}) << "answered No: below the lowered top it stays clean";
    ASSERT_EQ(record.count, 3);
    EXPECT_EQ(run.Search()->MaxLevel(), -10);
    const double peakDb = 20 * std::log10(std::sqrt(2.0));
    for (int i = 1; i < 3; ++i)
        EXPECT_NEAR(record.excitation[i] + peakDb, -10 + 20 * std::log10(1 + 0.75 * std::pow(10.0, -1.0)), 0.2)
            << "held at the lowered top";
}

TEST_F(DistLimitJack, EveryEndOfTheRunClosesItsStreamAndKeepsTheClient) {
    jacktest::SharedServerLock lock;
    ASSERT_TRUE(UseServer());
    jacktest::Simulator sim(server, {"--fir", "1", "--cube", "1", "--watch", "kelvo"});
    ASSERT_TRUE(sim.Ready());
    struct Ending {
        const char* name;
        bool measureExcitation;
        bool stopAtQuestion;
        int failingStep;  // the step whose start fails, 0 for none
    };
    const Ending endings[] = {
        {"the last frequency done", false, false, 0},
        {"stopped at the clipping question", true, true, 0},
        {"the third step does not start", false, false, 3},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        GetDistLimitSettings()->DistLimitOthetCh = ending.measureExcitation ? 1 : 0;
        bool asked = false;
        run.askStopOnClipping = [&] { return asked = ending.stopAtQuestion; };
        int started = 0;
        const auto fresh = [&] {
            portsBetweenSteps.clear();
            record = SplDistLimitData();
            asked = false;
            started = 0;
        };
        fresh();
        run.startEngine = [&](const float* burst, int length, int fs, int captured, int responseChannel) {
            if (++started == ending.failingStep)
                return false;
            return StartBurstAndCapture(burst, length, fs, GetDeviceSettings()->PcmFormat, captured, window,
                                        GetDistLimitSettings()->ioDelay, responseChannel);
        };
        // A step measured again for lost server cycles arrives twice and is analysed once.
        const int delivered = DeliverUndisturbed([&] { return Run(NoteServerBetweenSteps()); }, fresh);
        ASSERT_GT(delivered, 0);
        if (ending.failingStep > 0) {
            EXPECT_EQ(delivered, ending.failingStep - 1);
        }
        EXPECT_EQ(asked, ending.stopAtQuestion);
        EXPECT_EQ(MeasurementRunning, 0);
        // Every step that arrived was analysed: none was in flight when the run ended.
        CheckOneClientBetweenStepsAndAfter(static_cast<std::size_t>(delivered));
    }
}

}  // namespace
