// Tarvi's stepped runs through the sound server, as a client of the server hears them: the
// silence between two steps' tones is the pause the run set before the step, placed in the
// server's frames, at every rate and period the server runs with: not a cycle more.
#include "TarviJackFixture.h"
#include "audio/StreamKeeping.h"
#include "impedance/StepExcitation.h"
#include "steppedsine/DisplacementRun.h"
#include "steppedsine/DistortionVStepRun.h"
#include "steppedsine/LinearityRun.h"
#include "steppedsine/SteppedRunCore.h"
#include "steppedsine/SteppedSineRun.h"
#include "steppedsine/TarviDocData.h"
#include "steppedsine/VoltageSweepRecords.h"
#include "support/RecordingMessages.h"
#include "support/ServerClocks.h"
#include "support/ToneGaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using namespace tarvi;

constexpr int kSteps = 3;
// The tone's end and the next one's start lie on frames; the listener hears each to the frame.
constexpr double kPlacementAllowanceMs = 1;

// The output is 1 V rms for a full-scale sine over sqrt 2.
void UseUnitLevels() {
    DeviceSettings& d = *GetDeviceSettings();
    d.PowerAmpGain = 1;
    d.LineOutFSmV = 1000;
    d.LineInFSmV = 1000;
    d.ExtLeftGain = d.ExtRightGain = 1;
    d.LRdiffdB = 0;
    d.UseMic = 0;
    d.PcmFormat = 5;
}

// A run as its window drives it, set up for a few short steps at 48 kHz, with the pause it
// set before each step (known once the step started).
struct RunUnderTest {
    virtual ~RunUnderTest() = default;
    virtual bool Start(wxWindow* target) = 0;
    virtual bool OnStepReady() = 0;
    virtual void Stop() = 0;
    virtual double PauseBeforeMs(int step) const = 0;
};

struct SteppedSineUnderTest : RunUnderTest {
    explicit SteppedSineUnderTest(int kRate) {
        TarviSettings& s = *GetTarviSettings();
        s.SampleRate = kRate;
        s.TarviStartFr = 5000;
        s.TarviStopFr = 7000;
        s.TarviResolution = 3;
        s.TarviIntraPause = 0.2f;
        s.NumChannels = 2;
        s.TarviIOdelay = 0;
        GetDeviceSettings()->PcmFormat = 5;
    }
    bool Start(wxWindow* target) override { return run.Start(doc, target); }
    bool OnStepReady() override { return run.OnStepReady(doc); }
    void Stop() override { run.Stop(); }
    double PauseBeforeMs(int) const override { return static_cast<int>(GetTarviSettings()->TarviIntraPause * 1000 + 1); }
    SteppedSineRun run;
    TarviDocData doc;
};

struct DistortionVStepUnderTest : RunUnderTest {
    explicit DistortionVStepUnderTest(int kRate) {
        UseUnitLevels();
        VStepDistSettings& s = *GetVStepDistSettings();
        s.VStepDistortionMode = 0;
        s.VStepDistFo = 1000;
        s.VStepDistStart = 0.1f;
        s.VStepDistStop = 0.3f;
        s.VStepDistNumSteps = kSteps;
        s.VStepDistLogSteps = 1;
        s.VStepDistRespCh = 0;
        s.VStepDistSampleRate = kRate;
        s.VStepDistIntgTime = 0.05f;
        s.VStepDistTransTime = 0.05f;
        s.ioDelay = 0;
        s.pause = 0.2f;
    }
    bool Start(wxWindow* target) override { return run.Start(record, target); }
    bool OnStepReady() override { return run.OnStepReady(record); }
    void Stop() override { run.Stop(); }
    // The streams also rest 50 ms after they close, before the next burst.
    double PauseBeforeMs(int) const override { return SweepPauseMilliseconds(GetVStepDistSettings()->pause) + 50; }
    DistortionVStepRun run;
    DistortionTarviData record;
};

struct DisplacementUnderTest : RunUnderTest {
    explicit DisplacementUnderTest(int kRate) {
        UseUnitLevels();
        DisplacementSettings& s = settings;
        s.DisplacementSamplerate = kRate;
        s.DisplacementIntgTime = 0.05f;
        s.DisplacementTransitTime = 0.05f;
        s.DisplacementIODelay = 0;
        s.DisplacementIntraDelay = 0.2f;
        s.DisplacementUseVoltageStep = 0;
        s.DisplacementNumVoltageSteps = kSteps - 1;  // linear steps and the stop
        s.DisplacementVoltageStart = 0.1f;
        s.DisplacementVoltageStop = 0.3f;
        s.DisplacementTHDbreak = 100;
        s.DisplacementDoMeasure = 0;
        s.DisplacementF1 = 500;
        s.DisplacementMeasureIMD = 0;
        s.DisplacementResponseChannel = 0;
    }
    bool Start(wxWindow* target) override { return run.Start(settings, *GetDeviceSettings(), record, target); }
    bool OnStepReady() override { return run.OnStepReady(record); }
    void Stop() override { run.Stop(); }
    double PauseBeforeMs(int) const override { return SweepPauseMilliseconds(settings.DisplacementIntraDelay); }
    DisplacementSettings settings;
    DisplacementRun run;
    DisplacementData record;
};

// Its pause grows with the burst's power: the pause of each step as it started.
struct LinearityUnderTest : RunUnderTest {
    explicit LinearityUnderTest(int kRate) {
        UseUnitLevels();
        LinearitySettings& s = *GetLinearitySettings();
        s.LinearityFo = 1000;
        s.LinearityStart = 0.1f;
        s.LinearityStop = 0.3f;
        s.LinearityNumSteps = kSteps;
        s.LinearityLogSteps = 1;
        s.LinearityRespY = 0;
        s.LinearityRespX = 1;
        s.LinearitySampleRate = kRate;
        s.LinearityIntgTime = 0.05f;
        s.LinearityTransTime = 0.05f;
        s.ioDelay = 0;
        s.LinearityPowerReduction = 2;
    }
    bool Start(wxWindow* target) override { return Started(run.Start(record, target)); }
    bool OnStepReady() override { return Started(run.OnStepReady(record)); }
    void Stop() override { run.Stop(); }
    double PauseBeforeMs(int step) const override { return pauses.at(step); }
    bool Started(bool goesOn) {
        if (goesOn)
            pauses.push_back(run.LastPauseMilliseconds());
        return goesOn;
    }
    LinearityRun run;
    LinearityTarviData record;
    std::vector<int> pauses;
};

struct RunCase {
    const char* name;
    std::function<std::unique_ptr<RunUnderTest>(int rate)> make;
};

const RunCase kRuns[] = {
    {"SteppedSine", [](int rate) { return std::make_unique<SteppedSineUnderTest>(rate); }},
    {"DistortionVsLevel", [](int rate) { return std::make_unique<DistortionVStepUnderTest>(rate); }},
    {"Displacement", [](int rate) { return std::make_unique<DisplacementUnderTest>(rate); }},
    {"Linearity", [](int rate) { return std::make_unique<LinearityUnderTest>(rate); }},
};

class StepSilenceJack_Excitation : public TarviJackFixture {};

class StepSilenceJack : public TarviJackFixture,
                        public ::testing::WithParamInterface<std::tuple<jacktest::ServerClock, RunCase>> {
protected:
    void SetUp() override {
        TarviJackFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SetMuteGenSwitchOff(1);
    }
};

TEST_P(StepSilenceJack, TheSilenceBetweenTonesIsThePauseAtEveryRateAndPeriod) {
    const jacktest::ServerClock clock = std::get<0>(GetParam());
    const int kRate = clock.rate;
    jacktest::SharedServerLock lock;
    jacktest::PrivateServer privateServer("silence", clock.DriverOptions());
    ASSERT_TRUE(privateServer.Running()) << privateServer.Why();
    ASSERT_TRUE(UseServer(privateServer.Name()));
    std::unique_ptr<RunUnderTest> run;
    std::vector<double> silences;
    std::vector<jacktest::HeardTone> tones;
    // A cycle the server lost, the listener's or ours, leaves a silence longer or a tone shorter
    // than the run played them: such a run is made again.
    jacktest::UndisturbedRuns runs(privateServer.Name());
    ASSERT_TRUE(runs.Run([&] {
        jacktest::ToneGaps gaps(privateServer.Name());
        if (!gaps.Ready()) return false;
        RecordingMessages shown;
        run = std::get<1>(GetParam()).make(kRate);
        messagelog::Clear();
        if (!run->Start(window)) return false;
        int steps = 0;
        for (bool goesOn = true; goesOn && steps < kSteps;) {
            if (!messagelog::WaitFor(window, tarvi::WM_SOUND_BLOCK_READY, steps + 1, 20000)) break;
            ++steps;
            goesOn = run->OnStepReady();
        }
        run->Stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        silences = gaps.SilencesMs(kRate);
        tones = gaps.Tones();
        tarvi::SoundCloseInputIfOpen();
        tarvi::SoundCloseOutputIfOpen();
        return steps == kSteps;
    })) << runs.Story();

    ASSERT_GE(static_cast<int>(silences.size()), kSteps - 1) << ::testing::PrintToString(silences);
    for (int i = 0; i + 1 < kSteps; ++i) {
        const double pauseMs = run->PauseBeforeMs(i + 1);
        EXPECT_GE(silences[i], pauseMs) << "after step " << i << ": " << ::testing::PrintToString(silences);
        EXPECT_LE(silences[i], pauseMs + kPlacementAllowanceMs) << "after step " << i << ": "
                                                                 << ::testing::PrintToString(silences);
    }
    for (const jacktest::HeardTone& tone : tones)
        EXPECT_LT(tone.end, 0.05f * tone.peak) << "a tone cut, not faded";
}

// A step measured again: its capture came so late that the step's excitation ran out into its
// own fade before the handler's fade came. That tone still ends faded, and the next one is
// placed a pause after where it stopped sounding, not after the handler's fade on silence.
TEST_F(StepSilenceJack_Excitation, ATonesExcitationThatRanOutEndsItAndThePauseCountsFromThere) {
    constexpr int kRate = 48000;
    constexpr int kPauseMs = 200;
    jacktest::SharedServerLock lock;
    jacktest::PrivateServer privateServer("ranout", jacktest::ServerClock{kRate, 1024}.DriverOptions());
    ASSERT_TRUE(privateServer.Running()) << privateServer.Why();
    ASSERT_TRUE(UseServer(privateServer.Name()));
    SetMuteGenSwitchOff(1);
    // A second's loop whose excitation runs out after 0.3 s, then another that runs on.
    const int loop = kRate, played = kRate * 3 / 10;
    std::vector<float> ranOut(loop), runsOn(loop);
    for (int i = 0; i < loop; ++i)
        ranOut[i] = runsOn[i] = 0.5f * static_cast<float>(std::sin(2 * 3.141592653589793 * 1000.0 * i / kRate));
    dunx::EndExcitationAfter(ranOut.data(), played, loop);

    std::vector<double> silences;
    std::vector<jacktest::HeardTone> tones;
    jacktest::UndisturbedRuns runs(privateServer.Name());
    ASSERT_TRUE(runs.Run([&] {
        jacktest::ToneGaps gaps(privateServer.Name());
        if (!gaps.Ready()) return false;
        StreamKeeping keeping;
        keeping.Engage();
        if (!tarvi::SoundPlayLoop(2, 5, ranOut.data(), loop, kRate)) return false;
        // The handler comes within the pause after the run-out (the loop's lead-in of silent
        // blocks, 107 ms here, then 0.3 s of excitation and its fade).
        std::this_thread::sleep_for(std::chrono::milliseconds(480));
        tarvi::SoundCloseOutputWithFade();
        dunx::AwaitStepPause(std::chrono::steady_clock::now(), std::chrono::milliseconds(kPauseMs), kRate);
        if (!tarvi::SoundPlayLoop(2, 5, runsOn.data(), loop, kRate)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(300 + kPauseMs));
        tarvi::SoundCloseOutputWithFade();
        keeping.Release();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        silences = gaps.SilencesMs(kRate);
        tones = gaps.Tones();
        return true;
    })) << runs.Story();
    ASSERT_EQ(silences.size(), 1u) << ::testing::PrintToString(silences);
    EXPECT_GE(silences[0], kPauseMs);
    EXPECT_LE(silences[0], kPauseMs + kPlacementAllowanceMs);
    ASSERT_EQ(tones.size(), 2u);
    for (const jacktest::HeardTone& tone : tones)
        EXPECT_LT(tone.end, 0.05f * tone.peak) << "a tone cut, not faded";
}

// The stepped sine at every rate and period the server runs with; the other runs, which place
// their tones alike, at the longest period at each rate, where a tone placed by the cycle's
// boundary would miss its pause the most.
std::vector<std::tuple<jacktest::ServerClock, RunCase>> RunsAtServerClocks() {
    std::vector<std::tuple<jacktest::ServerClock, RunCase>> cases;
    for (const jacktest::ServerClock& clock : jacktest::ServerClocksThisBuildKeepsUp())
        for (const RunCase& run : kRuns)
            if (clock.period == 4096 || std::string(run.name) == "SteppedSine")
                cases.emplace_back(clock, run);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Runs, StepSilenceJack, ::testing::ValuesIn(RunsAtServerClocks()),
                         [](const auto& info) {
                             return std::get<0>(info.param).Name() + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
