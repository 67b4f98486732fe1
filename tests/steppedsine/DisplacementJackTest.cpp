// Distortion and displacement against voltage through a real sound server and the loopback
// simulator's memoryless x + a·x² + b·x³: THD, D2, D3, MD2, MD3 and the sensor's displacement
// at every step against their closed forms, the THD break, and a stop during a step. Between
// the steps the program's client stays on the server; after the run none is left.
#include "TarviJackFixture.h"
#include "steppedsine/DisplacementRun.h"
#include "steppedsine/DistortionMeasures.h"
#include "steppedsine/TarviSignal.h"
#include "support/HeldClient.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using namespace tarvi;
using tarvi::WM_SOUND_BLOCK_READY;

constexpr double kSquare = 0.1, kCube = 0.2;

// Peak amplitudes of the tones the run plays at `volts`, taken from the same generator over
// whole periods of the loop, so the closed forms start from what was really sent.
struct Tones {
    double a1 = 0, a2 = 0;
};
Tones PlayedTones(const VoltageRunPlan& plan, float volts) {
    std::vector<float> buffer(kSweepBufferSamples);
    const float peak = SweepBurstPeak(volts, *GetDeviceSettings(), plan.crest);
    int loop = kSweepBufferSamples;
    float f1 = plan.tones.f1, f2 = plan.tones.f2;
    if (plan.tones.twoTone)
        GenerateTwoTone(&f1, &f2, peak, plan.tones.ratio, &loop, buffer.data(), plan.fs, kSweepBufferSamples);
    else
        f1 = GenerateBinSine(f1, peak, buffer.data(), plan.fs, kSweepBufferSamples);
    const MagnitudeAt rms = GoertzelMagnitudes(buffer.data(), loop, plan.fs);
    return {std::sqrt(2.0) * rms(f1), plan.tones.twoTone ? std::sqrt(2.0) * rms(f2) : 0.0};
}

class DisplacementJack : public TarviJackFixture {
protected:
    void SetUp() override {
        TarviJackFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        DisplacementSettings& s = settings;
        s.DisplacementSamplerate = 48000;
        s.DisplacementIntgTime = 0.1f;
        s.DisplacementTransitTime = 0.05f;
        s.DisplacementIODelay = 0;
        s.DisplacementIntraDelay = 0;
        s.DisplacementUseVoltageStep = 0;
        s.DisplacementNumVoltageSteps = 4;
        s.DisplacementVoltageStart = 0.1f;
        s.DisplacementVoltageStop = 0.5f;
        s.DisplacementTHDbreak = 100;
        s.DisplacementDoMeasure = 1;
        s.DisplacementLaserDistSensitivity = 1000;
        s.DisplacementF1 = 500;
        s.DisplacementMeasureIMD = 0;
        s.DisplacementResponseChannel = 1;
        DeviceSettings& d = *GetDeviceSettings();
        d.PowerAmpGain = 1;
        d.LineOutFSmV = 1000;  // 1 V peak at full scale
        d.LineInFSmV = 1000;   // 1000 mV per full-scale unit on both inputs
        d.PcmFormat = 5;
    }
    // As the dialog does; releasing Record ends the run at once, and the test itself hands
    // over what was in flight.
    int Run(int stopAfter = -1, const std::function<void()>& analysed = {}) {
        return DeliverSteps({[&] { return run.Start(settings, *GetDeviceSettings(), record, window); },
                             [&, analysed] { return run.OnStepReady(record, analysed); }, [&] { run.Stop(); },
                             /*stepInFlightAfterStop=*/false},
                            stopAfter);
    }
    DisplacementSettings settings;
    DisplacementRun run;
    DisplacementData record;
};

TEST_F(DisplacementJack, HarmonicsAndDisplacementMatchTheirClosedForms) {
    jacktest::SharedServerLock lock;
    ASSERT_TRUE(UseServer());
    jacktest::Simulator sim(server, {"--fir", "1", "--square", "0.1", "--cube", "0.2", "--watch", "kelvo"});
    ASSERT_TRUE(sim.Ready());
    ASSERT_EQ(DeliverUndisturbed([&] { return Run(); }), 5);
    ASSERT_EQ(record.count, 5);
    EXPECT_EQ(record.d2Count, 5);
    EXPECT_EQ(record.d3Count, 5);
    EXPECT_EQ(record.cursor, 4);
    for (int i = 0; i < record.count; ++i) {
        SCOPED_TRACE(record.voltage[i]);
        const double A = PlayedTones(run.Plan(), record.voltage[i]).a1;
        // x = A sin: x² gives a·A²/2 at 2f, x³ gives 3b·A³/4 at f and b·A³/4 at 3f.
        const double f = A + 0.75 * kCube * A * A * A, h2 = kSquare * A * A / 2, h3 = kCube * A * A * A / 4;
        const double harmonics = std::hypot(h2, h3);
        EXPECT_NEAR(record.d2[i], 100 * h2 / f, 0.02 * 100 * h2 / f);
        EXPECT_NEAR(record.d3[i], 100 * h3 / f, 0.02 * 100 * h3 / f);
        const double thd = 100 * harmonics / std::hypot(harmonics, f);
        EXPECT_NEAR(record.thd[i], thd, 0.02 * thd);
        // The sensor channel carries the same law: its fundamental in mV rms, as a peak, per mm.
        const double displacement = f / std::sqrt(2.0) * 1000 * 1.412 / 1000;
        EXPECT_NEAR(record.displacement[i], displacement, 0.02 * displacement);
    }
}

TEST_F(DisplacementJack, IntermodulationMatchesItsClosedForms) {
    jacktest::SharedServerLock lock;
    ASSERT_TRUE(UseServer());
    jacktest::Simulator sim(server, {"--fir", "1", "--square", "0.1", "--cube", "0.2", "--watch", "kelvo"});
    ASSERT_TRUE(sim.Ready());
    settings.DisplacementMeasureIMD = 1;
    settings.DisplacementF1 = 200;  // f2 = 1700 Hz; no product falls on a harmonic of f1
    settings.DisplacementVoltageStop = 0.4f;
    settings.DisplacementNumVoltageSteps = 3;
    RecordingMessages messages;
    ASSERT_EQ(DeliverUndisturbed([&] { return Run(); }), 4);
    EXPECT_TRUE(messages.shown.empty());
    ASSERT_EQ(record.count, 4);
    for (int i = 0; i < record.count; ++i) {
        SCOPED_TRACE(record.voltage[i]);
        const Tones t = PlayedTones(run.Plan(), record.voltage[i]);
        const double a1 = t.a1, a2 = t.a2;
        // x² puts a·A1·A2 on each of f2 ± f1; x³ puts 3b·A1²·A2/4 on each of f2 ± 2f1 and
        // moves both tones by b·(3A³/4 + 3A·B²/2).
        const double f1 = a1 + kCube * (0.75 * a1 * a1 * a1 + 1.5 * a1 * a2 * a2);
        const double f2 = a2 + kCube * (0.75 * a2 * a2 * a2 + 1.5 * a1 * a1 * a2);
        const double md2 = 100 * 2 * kSquare * a1 * a2 / f2, md3 = 100 * 2 * 0.75 * kCube * a1 * a1 * a2 / f2;
        EXPECT_NEAR(record.md2[i], md2, 0.02 * md2);
        EXPECT_NEAR(record.md3[i], md3, 0.02 * md3);
        const double harmonics = std::hypot(kSquare * a1 * a1 / 2, kCube * a1 * a1 * a1 / 4);
        const double thd = 100 * harmonics / std::hypot(harmonics, f1);
        EXPECT_NEAR(record.thd[i], thd, 0.02 * thd);
    }
}

TEST_F(DisplacementJack, ThdBreakEndsTheRunAfterTheStepThatReachedIt) {
    jacktest::SharedServerLock lock;
    ASSERT_TRUE(UseServer());
    jacktest::Simulator sim(server, {"--fir", "1", "--square", "0.1", "--cube", "0.2", "--watch", "kelvo"});
    ASSERT_TRUE(sim.Ready());
    settings.DisplacementTHDbreak = 2;
    const int delivered = DeliverUndisturbed([&] { return Run(); });
    ASSERT_GT(delivered, 1);
    ASSERT_LT(delivered, 5);
    ASSERT_EQ(record.count, delivered);
    EXPECT_GE(record.thd[record.count - 1], 2);  // the step that reached the break is kept
    for (int i = 0; i + 1 < record.count; ++i)
        EXPECT_LT(record.thd[i], 2);
    EXPECT_EQ(MeasurementRunning, 0);
    EXPECT_TRUE(jacktest::StreamClosedClientKept(server));
}

TEST_F(DisplacementJack, AWholeRunKeepsOneClientBetweenItsStepsAndAfter) {
    jacktest::SharedServerLock lock;
    ASSERT_TRUE(UseServer());
    jacktest::Simulator sim(server, {"--fir", "1", "--watch", "kelvo"});
    ASSERT_TRUE(sim.Ready());
    // A step that lost server cycles is measured again, which delivers one message more.
    ASSERT_GE(Run(-1, NoteServerBetweenSteps()), 5);
    EXPECT_EQ(record.count, 5);
    EXPECT_EQ(MeasurementRunning, 0);
    CheckOneClientBetweenStepsAndAfter(5);
}

TEST_F(DisplacementJack, StopDuringAStepAddsNoPoint) {
    jacktest::SharedServerLock lock;
    ASSERT_TRUE(UseServer());
    jacktest::Simulator sim(server, {"--fir", "1", "--watch", "kelvo"});
    ASSERT_TRUE(sim.Ready());
    // A step measured again for lost server cycles would take one of the two messages.
    ASSERT_EQ(DeliverUndisturbed([&] { return Run(2, NoteServerBetweenSteps()); },
                                 [&] { portsBetweenSteps.clear(); }),
              2);
    EXPECT_EQ(record.count, 2);
    EXPECT_EQ(MeasurementRunning, 0);
    EXPECT_EQ(tarvi::SoundIsOutputOpen(), 0);
    EXPECT_EQ(tarvi::SoundIsInputOpen(), 0);
    CheckOneClientBetweenStepsAndAfter(2);
    // A block-ready message already on its way when Record was released adds nothing.
    EXPECT_FALSE(run.OnStepReady(record));
    EXPECT_EQ(record.count, 2);
    // And no further step was started.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_LE(messagelog::Count(window, WM_SOUND_BLOCK_READY), 3);
}

}  // namespace
