// Tarvi's stepped runs, each one step after the other through the wave layer, on a stand-in
// device that plays and records in real time: the silence between two tones is at least the
// pause the user set, and a step writes only as much of its excitation as it can play, the
// rest of the loop silent.
#include "../impedance/RealTimePcm.h"
#include "audio/MessageLog.h"
#include "audio/WaveLayer.h"
#include "impedance/StepCaptureLateText.h"
#include "steppedsine/DisplacementRun.h"
#include "steppedsine/DistLimitRun.h"
#include "steppedsine/DistortionVStepRun.h"
#include "steppedsine/LinearityRun.h"
#include "steppedsine/SteppedRunCore.h"
#include "steppedsine/SteppedSineRun.h"
#include "steppedsine/TarviDocData.h"
#include "steppedsine/TarviEngine.h"
#include "steppedsine/TarviSettings.h"
#include "steppedsine/VoltageSweepRecords.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <memory>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

using namespace tarvi;

namespace {

using namespace realtimepcm;
using std::chrono::milliseconds;

static_assert(kStepBufferLength == kSweepBufferSamples, "the runs share one excitation buffer");

// A run as its window drives it, set up for a few short steps at 48 kHz. The pause the user
// set before a step is known once the step has started (the linearity and distortion-limit
// runs lengthen it with the burst's power).
class RunUnderTest {
public:
    virtual ~RunUnderTest() = default;
    virtual bool Start(wxWindow* target) = 0;
    virtual bool OnStepReady() = 0;
    virtual void Stop() = 0;
    // The least silence between the tones of steps `step` - 1 and `step` (counted from 0),
    // asked right after `step` started.
    virtual milliseconds SilenceBefore(int step) const = 0;
    // The steps in the record; none for a run whose record is kept by frequency.
    virtual std::optional<int> StepsRecorded() const { return std::nullopt; }
    // Per recorded step, the response measured over what a loopback of the output gives back
    // (1 for a capture of the whole step); empty for a run that records no such level.
    virtual std::vector<double> MeasuredOverLoopback() const { return {}; }
};

// The output is 1 V rms for a full-scale sine over sqrt 2, the inputs 1 V per full scale.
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

class SteppedSineUnderTest : public RunUnderTest {
public:
    SteppedSineUnderTest() {
        TarviSettings& s = *GetTarviSettings();
        s.SampleRate = 48000;
        s.TarviStartFr = 5000;  // three short steps
        s.TarviStopFr = 7000;
        s.TarviResolution = 3;
        s.TarviIntraPause = 0.2f;
        s.NumChannels = 2;
        s.TarviIOdelay = 0;
    }
    bool Start(wxWindow* target) override { return run_.Start(doc_, target); }
    bool OnStepReady() override { return run_.OnStepReady(doc_); }
    void Stop() override { run_.Stop(); }
    milliseconds SilenceBefore(int) const override {
        return milliseconds(static_cast<int>(GetTarviSettings()->TarviIntraPause * 1000 + 1));
    }
    std::optional<int> StepsRecorded() const override { return doc_.m_current.count; }
    // Both inputs hear the output: the response over the reference is 0 dB.
    std::vector<double> MeasuredOverLoopback() const override {
        std::vector<double> ratios;
        for (int i = 0; i < doc_.m_current.count; ++i)
            ratios.push_back(std::pow(10.0, doc_.m_current.magnitude[i] / 20.0));
        return ratios;
    }

private:
    SteppedSineRun run_;
    TarviDocData doc_;
};

class DistortionVStepUnderTest : public RunUnderTest {
public:
    DistortionVStepUnderTest() {
        UseUnitLevels();
        VStepDistSettings& s = *GetVStepDistSettings();
        s.VStepDistortionMode = 0;
        s.VStepDistFo = 1000;
        s.VStepDistStart = 0.1f;
        s.VStepDistStop = 0.3f;
        s.VStepDistNumSteps = 3;
        s.VStepDistLogSteps = 1;
        s.VStepDistRespCh = 0;
        s.VStepDistSampleRate = 48000;
        s.VStepDistIntgTime = 0.05f;
        s.VStepDistTransTime = 0.05f;
        s.ioDelay = 0;
        s.pause = 0.2f;
    }
    bool Start(wxWindow* target) override { return run_.Start(record_, target); }
    bool OnStepReady() override { return run_.OnStepReady(record_); }
    void Stop() override { run_.Stop(); }
    // The streams also rest 50 ms after they close, before the next burst.
    milliseconds SilenceBefore(int) const override {
        return milliseconds(SweepPauseMilliseconds(GetVStepDistSettings()->pause) + 50);
    }
    std::optional<int> StepsRecorded() const override { return record_.count; }
    std::vector<double> MeasuredOverLoopback() const override {
        std::vector<double> ratios;
        for (int i = 0; i < record_.count; ++i)
            ratios.push_back(double(record_.measuredVoltage[i]) / record_.setVoltage[i]);
        return ratios;
    }

private:
    DistortionVStepRun run_;
    DistortionTarviData record_;
};

class DisplacementUnderTest : public RunUnderTest {
public:
    explicit DisplacementUnderTest(bool twoTones) {
        UseUnitLevels();
        DisplacementSettings& s = settings_;
        s.DisplacementSamplerate = 48000;
        s.DisplacementIntgTime = 0.05f;
        s.DisplacementTransitTime = 0.05f;
        s.DisplacementIODelay = 0;
        s.DisplacementIntraDelay = 0.2f;
        s.DisplacementUseVoltageStep = 0;
        s.DisplacementNumVoltageSteps = 2;  // three linear steps
        s.DisplacementVoltageStart = 0.1f;
        s.DisplacementVoltageStop = 0.3f;
        s.DisplacementTHDbreak = 100;
        s.DisplacementDoMeasure = 0;
        s.DisplacementF1 = 500;
        s.DisplacementMeasureIMD = twoTones ? 1 : 0;
        s.DisplacementResponseChannel = 0;
    }
    bool Start(wxWindow* target) override { return run_.Start(settings_, *GetDeviceSettings(), record_, target); }
    bool OnStepReady() override { return run_.OnStepReady(record_); }
    void Stop() override { run_.Stop(); }
    milliseconds SilenceBefore(int) const override {
        return milliseconds(SweepPauseMilliseconds(settings_.DisplacementIntraDelay));
    }
    std::optional<int> StepsRecorded() const override { return record_.count; }

private:
    DisplacementSettings settings_;
    DisplacementRun run_;
    DisplacementData record_;
};

// The runs whose pause grows with the burst's power: the pause of each step as it started.
template <class Run, class Record>
class PowerPausedUnderTest : public RunUnderTest {
public:
    bool Start(wxWindow* target) override { return Started(run_.Start(record_, target)); }
    bool OnStepReady() override { return Started(run_.OnStepReady(record_)); }
    void Stop() override { run_.Stop(); }
    milliseconds SilenceBefore(int step) const override { return milliseconds(pauses_.at(step)); }

protected:
    bool Started(bool goesOn) {
        if (goesOn)
            pauses_.push_back(run_.LastPauseMilliseconds());
        return goesOn;
    }
    Run run_;
    Record record_;
    std::vector<int> pauses_;
};

class LinearityUnderTest : public PowerPausedUnderTest<LinearityRun, LinearityTarviData> {
public:
    std::optional<int> StepsRecorded() const override { return record_.count; }
    // The response input and the excitation input both hear the output.
    std::vector<double> MeasuredOverLoopback() const override {
        std::vector<double> ratios;
        for (int i = 0; i < record_.count; ++i)
            ratios.push_back(double(record_.response[i]) / GetLinearitySettings()->LinearityStart /
                             std::pow(GetLinearitySettings()->LinearityStop / GetLinearitySettings()->LinearityStart,
                                      i / 2.0));
        return ratios;
    }
    LinearityUnderTest() {
        UseUnitLevels();
        LinearitySettings& s = *GetLinearitySettings();
        s.LinearityFo = 1000;
        s.LinearityStart = 0.1f;
        s.LinearityStop = 0.3f;
        s.LinearityNumSteps = 3;
        s.LinearityLogSteps = 1;
        s.LinearityRespY = 0;
        s.LinearityRespX = 1;
        s.LinearitySampleRate = 48000;
        s.LinearityIntgTime = 0.05f;
        s.LinearityTransTime = 0.05f;
        s.ioDelay = 0;
        s.LinearityPowerReduction = 2;
    }
};

// The search of a silent response never crosses the limit: the test ends the run itself.
class DistLimitUnderTest : public PowerPausedUnderTest<DistLimitRun, SplDistLimitData> {
public:
    DistLimitUnderTest() {
        UseUnitLevels();
        DistLimitSettings& s = *GetDistLimitSettings();
        s.DistLimitFrStart = 1000;
        s.DistLimitFrStop = 2000;
        s.DistLimitOctRes = 1;
        s.DistLimitSRate = 48000;
        s.integrationTime = 0.05f;
        s.DistLimitTranTime = 0.05f;
        s.ioDelay = 0;
        s.DistLimitOthetCh = 0;
        s.DistLimitInpCh = 0;
        s.DistLimitPowerReduction = 1;
        s.DistLimitDynRange = 30;
        s.DistLimitDBStep = 1;
    }
};

struct RunCase {
    const char* name;
    std::function<std::unique_ptr<RunUnderTest>()> make;
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

const RunCase kRuns[] = {
    {"SteppedSine", [] { return std::make_unique<SteppedSineUnderTest>(); }},
    {"DistortionVsLevel", [] { return std::make_unique<DistortionVStepUnderTest>(); }},
    {"Displacement", [] { return std::make_unique<DisplacementUnderTest>(false); }},
    {"DisplacementTwoTones", [] { return std::make_unique<DisplacementUnderTest>(true); }},
    {"Linearity", [] { return std::make_unique<LinearityUnderTest>(); }},
    {"DistortionLimitedLevel", [] { return std::make_unique<DistLimitUnderTest>(); }},
};

constexpr int kSteps = 3;
constexpr int kRate = 48000;
constexpr milliseconds kStartAllowance{40};

// One period of the wave layer's device at `rate`.
std::chrono::steady_clock::duration OnePeriod(int rate) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(double(WdmGetBufferFrames()) / rate));
}

class SteppedRunStepSequence : public ::testing::TestWithParam<RunCase> {
protected:
    void SetUp() override {
        ASSERT_EQ(AllocGlobalBuffers(), 1);
        savedTarvi = *GetTarviSettings();
        savedDevice = *GetDeviceSettings();
        savedDistortion = *GetVStepDistSettings();
        savedLinearity = *GetLinearitySettings();
        savedDistLimit = *GetDistLimitSettings();
        savedMute = GetMuteGenSwitchOff();
        WdmSetBackend(&backend);
        SoundSetDriverType(0);
        messagelog::Start();
        window = messagelog::FakeWindow(6);
        GetDeviceSettings()->PcmFormat = 5;
        SetMuteGenSwitchOff(1);
        MeasurementRunning = 0;
    }
    void TearDown() override {
        SoundCloseInputIfOpen();
        SoundCloseOutputIfOpen();
        WdmSetBackend(nullptr);
        *GetTarviSettings() = savedTarvi;
        *GetDeviceSettings() = savedDevice;
        *GetVStepDistSettings() = savedDistortion;
        *GetLinearitySettings() = savedLinearity;
        *GetDistLimitSettings() = savedDistLimit;
        SetMuteGenSwitchOff(savedMute);
        MeasurementRunning = 0;
    }

    // Up to kSteps steps, each block-ready message handed to the run as its window would; a
    // run still going then is stopped. The steps that ended; negative when a message never came.
    int RunSteps(RunUnderTest& run) {
        messagelog::Clear();
        if (!run.Start(window))
            return 0;
        silences.push_back(run.SilenceBefore(0));
        for (int received = 1;; ++received) {
            if (!messagelog::WaitFor(window, tarvi::WM_SOUND_BLOCK_READY, received, 10000))
                return -received;
            if (!run.OnStepReady())
                return received;
            silences.push_back(run.SilenceBefore(received));
            if (received == kSteps) {
                run.Stop();
                return received;
            }
        }
    }

    // Hands each block-ready message to the run as its window would, up to `maxCaptures`
    // captures (a run still going then is stopped); `beforeStep(k)` runs before the run takes
    // capture k (from 1). The captures that completed.
    template <class BeforeStep>
    int RunCaptures(RunUnderTest& run, int maxCaptures, BeforeStep beforeStep) {
        messagelog::Clear();
        if (!run.Start(window))
            return 0;
        for (int received = 1;; ++received) {
            if (!messagelog::WaitFor(window, tarvi::WM_SOUND_BLOCK_READY, received, 10000)) {
                ADD_FAILURE() << "capture " << received << " never completed";
                return received - 1;
            }
            beforeStep(received);
            if (!run.OnStepReady())
                return received;
            if (received == maxCaptures) {
                run.Stop();
                return received;
            }
        }
    }

    RealTimeBackend backend;
    wxWindow* window = nullptr;
    std::vector<milliseconds> silences;  // the least before each step, from the run's pauses
    TarviSettings savedTarvi;
    DeviceSettings savedDevice;
    VStepDistSettings savedDistortion;
    LinearitySettings savedLinearity;
    DistLimitSettings savedDistLimit;
    int savedMute = 1;
};

TEST_P(SteppedRunStepSequence, OneStreamPlaysEveryToneFadedAfterThePauseAndAtMostAPeriodMoreAndWritesOnlyWhatItPlays) {
    RecordingMessages shown;
    std::unique_ptr<RunUnderTest> run = GetParam().make();
    const int steps = RunSteps(*run);
    ASSERT_EQ(steps, kSteps) << "the run ended early, or a step's message never came";
    EXPECT_TRUE(shown.shown.empty()) << shown.shown.front();

    std::lock_guard<std::mutex> lock(backend.log.mutex);
    const std::vector<OutputSession>& sessions = backend.log.sessions;
    // The device was opened once: a sound server's plugin makes a stream at every open.
    ASSERT_EQ(static_cast<int>(sessions.size()), 1);
    EXPECT_FALSE(sessions[0].open);
    const std::vector<HeardTone> tones = TonesHeard(sessions, kRate);
    ASSERT_EQ(static_cast<int>(tones.size()), steps);
    for (int i = 0; i < steps; ++i) {
        // The device played the fade before its close cut what it held.
        EXPECT_LT(tones[i].EndLevel(kRate), 0.05f * tones[i].Peak()) << "step " << i << " ends loud";
        if (i == 0)
            continue;
        const auto silence = tones[i].Start(kRate) - tones[i - 1].End(kRate);
        EXPECT_GE(silence, silences[i]) << "between steps " << i - 1 << " and " << i << ": "
                                         << std::chrono::duration<double, std::milli>(silence).count() << " ms";
        // No silence the user did not ask for: at most one device period, and the few
        // milliseconds a step's start takes, beyond the pause.
        EXPECT_LE(silence, silences[i] + OnePeriod(kRate) + kStartAllowance)
            << "between steps " << i - 1 << " and " << i << ": "
            << std::chrono::duration<double, std::milli>(silence).count() << " ms";
    }

    // The last loop made: its tones where the step played, silence from a little past that
    // to the loop's end, not the rest of a 262144-sample burst made and never played.
    const float* loop = GetExcitationBuffer();
    const int audible = static_cast<int>(
        std::count_if(loop, loop + kSweepBufferSamples, [](float x) { return std::fabs(x) > kAudible; }));
    EXPECT_GT(audible, (tones[steps - 1].last - tones[steps - 1].first) / 2);
    EXPECT_LT(audible, kSweepBufferSamples / 2);
    EXPECT_EQ(loop[kSweepBufferSamples - 1], 0.0f);
}

// Late enough that the capture falls past the step's burst and its taper, into the silence.
constexpr int kLateMs = 1500;

TEST_P(SteppedRunStepSequence, AStepWhoseInputStartedLateIsMeasuredAgainAndComesOutRight) {
    RecordingMessages shown;
    std::unique_ptr<RunUnderTest> run = GetParam().make();
    backend.input.loopback = true;
    backend.input.lateStartMs = kLateMs;
    // The first step opens the input, late; the next ones take it up where their tone plays.
    backend.input.lateStarts = 1;
    const int captures = RunCaptures(*run, kSteps + 1, [&](int) {});
    EXPECT_EQ(captures, kSteps + 1);
    EXPECT_TRUE(shown.shown.empty()) << shown.shown.front();
    if (const std::optional<int> recorded = run->StepsRecorded()) {
        EXPECT_EQ(*recorded, kSteps) << "the late capture is not a step";
    }
    const std::vector<double> ratios = run->MeasuredOverLoopback();
    for (std::size_t i = 0; i < ratios.size(); ++i)
        EXPECT_NEAR(ratios[i], 1.0, 0.02) << "step " << i;
}

TEST_P(SteppedRunStepSequence, AnInputAlwaysTooLateStopsTheRunWithItsMessageAndKeepsTheStepsBefore) {
    RecordingMessages shown;
    std::unique_ptr<RunUnderTest> run = GetParam().make();
    backend.input.loopback = true;
    // The input misreports what it holds: the first step opens it, and its capture is whole;
    // every later one, placed by what the input says, falls past its tone. A machine too busy
    // for the first step's open makes it late too: measured again on the kept input, it is
    // late again, and the run ends with no step kept.
    backend.input.delayMisreportMs = kLateMs;
    const int captures = RunCaptures(*run, kSteps + 2, [&](int) {});
    EXPECT_TRUE(captures == 3 || captures == 2) << captures << " captures: the first step, and the second twice";
    EXPECT_EQ(shown.shown, std::vector<std::string>{kStepCaptureLateText});
    EXPECT_EQ(MeasurementRunning, 0);
    if (const std::optional<int> recorded = run->StepsRecorded()) {
        EXPECT_EQ(*recorded, captures - 2) << "the steps before the two late captures";
    }
    const std::vector<double> ratios = run->MeasuredOverLoopback();
    for (std::size_t i = 0; i < ratios.size(); ++i)
        EXPECT_NEAR(ratios[i], 1.0, 0.02) << "step " << i;
    EXPECT_FALSE(SoundIsInputOpen());
    EXPECT_FALSE(SoundIsOutputOpen());
}

INSTANTIATE_TEST_SUITE_P(Runs, SteppedRunStepSequence, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

}  // namespace
