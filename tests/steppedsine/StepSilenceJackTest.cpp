// Tarvi's stepped runs through the sound server, as a client of the server hears them: the
// silence between two steps' tones is the pause the run set before the step, and at most one
// server period (and the few milliseconds a step's handler takes) more.
#include "TarviJackFixture.h"
#include "steppedsine/DisplacementRun.h"
#include "steppedsine/DistortionVStepRun.h"
#include "steppedsine/LinearityRun.h"
#include "steppedsine/SteppedRunCore.h"
#include "steppedsine/SteppedSineRun.h"
#include "steppedsine/TarviDocData.h"
#include "steppedsine/VoltageSweepRecords.h"
#include "support/RecordingMessages.h"
#include "support/ToneGaps.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tarvi;

constexpr int kRate = 48000;
constexpr int kSteps = 3;
constexpr double kHandlerAllowanceMs = 40;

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
    SteppedSineUnderTest() {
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
    DistortionVStepUnderTest() {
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
    DisplacementUnderTest() {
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
    LinearityUnderTest() {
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
    std::function<std::unique_ptr<RunUnderTest>()> make;
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

const RunCase kRuns[] = {
    {"SteppedSine", [] { return std::make_unique<SteppedSineUnderTest>(); }},
    {"DistortionVsLevel", [] { return std::make_unique<DistortionVStepUnderTest>(); }},
    {"Displacement", [] { return std::make_unique<DisplacementUnderTest>(); }},
    {"Linearity", [] { return std::make_unique<LinearityUnderTest>(); }},
};

class StepSilenceJack : public TarviJackFixture, public ::testing::WithParamInterface<RunCase> {
protected:
    void SetUp() override {
        TarviJackFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(UseServer());
        SetMuteGenSwitchOff(1);
    }
};

TEST_P(StepSilenceJack, TheSilenceBetweenTonesIsThePauseAndAtMostAPeriodMore) {
    const double periodMs = 1000.0 * jacktest::ServerPeriod(server) / kRate;
    ASSERT_GT(periodMs, 0);
    jacktest::ToneGaps gaps(server);
    ASSERT_TRUE(gaps.Ready());
    RecordingMessages shown;
    std::unique_ptr<RunUnderTest> run = GetParam().make();
    messagelog::Clear();
    ASSERT_TRUE(run->Start(window));
    int steps = 0;
    for (bool goesOn = true; goesOn && steps < kSteps;) {
        ASSERT_TRUE(messagelog::WaitFor(window, tarvi::WM_SOUND_BLOCK_READY, steps + 1, 20000)) << "step " << steps;
        ++steps;
        goesOn = run->OnStepReady();
    }
    run->Stop();
    ASSERT_EQ(steps, kSteps);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::vector<double> silences = gaps.SilencesMs(kRate);
    tarvi::SoundCloseInputIfOpen();
    tarvi::SoundCloseOutputIfOpen();

    ASSERT_GE(static_cast<int>(silences.size()), kSteps - 1) << ::testing::PrintToString(silences);
    for (int i = 0; i + 1 < kSteps; ++i) {
        const double pauseMs = run->PauseBeforeMs(i + 1);
        EXPECT_GE(silences[i], pauseMs) << "after step " << i;
        EXPECT_LE(silences[i], pauseMs + periodMs + kHandlerAllowanceMs) << "after step " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, StepSilenceJack, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

}  // namespace
