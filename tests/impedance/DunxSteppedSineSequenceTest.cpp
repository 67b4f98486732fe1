// Dunx's stepped sine one step after the other through the wave layer, on a stand-in device
// that plays and records in real time: the run keeps one stream on the device from its first
// step to its last, the silence between two tones is the pause the user set, every tone ends
// faded, and a step writes only as much of its burst as it can play.
#include "RealTimePcm.h"
#include "audio/MessageLog.h"
#include "audio/SoundEngine.h"
#include "audio/WaveLayer.h"
#include "impedance/DunxBuffers.h"
#include "impedance/DunxDocData.h"
#include "impedance/DunxEngine.h"
#include "impedance/DunxMeasurement.h"
#include "impedance/DunxSettings.h"
#include "audio/SamplesLostText.h"
#include "impedance/StepCaptureLateText.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>

using namespace dunx;
using namespace realtimepcm;

namespace {

class DunxSteppedSineSequence : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AllocGlobalBuffers());
        savedSettings = *GetImpMeasurementSettings();
        savedDevice = *GetImpDeviceSettings();
        savedGenerator = *GetImpGeneratorSettings();
        savedMute = GetMuteGenSwitchOff();
        WdmSetBackend(&backend);
        ::SoundSetDriverType(0);
        messagelog::Start();
        window = messagelog::FakeWindow(7);
        ImpMeasurementSettings& s = *GetImpMeasurementSettings();
        s.SampleRate = 48000;
        s.LowCutOffHz = 5000;  // three short steps, each under a second on the wave layer
        s.HighCutOffHz = 7000;
        s.SwResolution = 3;
        s.IntraDelay = 0.1f;
        GetImpDeviceSettings()->WDMSampleFormat = 5;
        SetMuteGenSwitchOff(1);
    }
    void TearDown() override {
        measurement.Stop();
        WdmSetBackend(nullptr);
        *GetImpMeasurementSettings() = savedSettings;
        *GetImpDeviceSettings() = savedDevice;
        *GetImpGeneratorSettings() = savedGenerator;
        SetMuteGenSwitchOff(savedMute);
    }

    RealTimeBackend backend;
    wxWindow* window = nullptr;
    DunxMeasurement measurement;
    ImpMeasurementSettings savedSettings;
    ImpDeviceSettings savedDevice;
    ImpGeneratorSettings savedGenerator;
    int savedMute = 1;
};

TEST_F(DunxSteppedSineSequence, OneStreamPlaysEveryToneFadedAfterThePauseAndAtMostAPeriodMoreAndWritesOnlyWhatItPlays) {
    RecordingMessages shown;
    DunxDocData doc;
    messagelog::Clear();
    ASSERT_TRUE(measurement.StartSteppedSine(doc, window));
    int steps = 0;
    int queriesOfTheFirstStep = 0;
    for (bool goesOn = true; goesOn;) {
        ASSERT_TRUE(messagelog::WaitFor(window, dunx::WM_SOUND_BLOCK_READY, steps + 1, 10000)) << "step " << steps;
        if (++steps == 1)
            queriesOfTheFirstStep = backend.queries;
        goesOn = measurement.OnSteppedSineStep(doc);
    }
    // Nor was it asked about its format again after the first step.
    EXPECT_EQ(backend.queries, queriesOfTheFirstStep);
    ASSERT_GE(steps, 3);
    ASSERT_EQ(steps, static_cast<int>(measurement.Table().size()));
    EXPECT_EQ(doc.m_measured.count, steps);

    const int rate = GetImpMeasurementSettings()->SampleRate;
    const auto pause = std::chrono::milliseconds(static_cast<int>(GetImpMeasurementSettings()->IntraDelay * 1000) + 10);
    std::lock_guard<std::mutex> lock(backend.log.mutex);
    const std::vector<OutputSession>& sessions = backend.log.sessions;
    // The device was opened once: a sound server's plugin makes a stream at every open.
    EXPECT_EQ(static_cast<int>(sessions.size()), 1);
    const std::vector<HeardTone> tones = TonesHeard(sessions, rate);
    ASSERT_EQ(static_cast<int>(tones.size()), steps);
    for (const HeardTone& tone : tones) {
        // The device played the fade before its close cut what it held.
        EXPECT_LT(tone.EndLevel(rate), 0.05f * tone.Peak()) << "a step ends loud";
    }
    const auto silences = SilencesBetweenTones(tones, rate);
    // No silence the user did not ask for: at most one device period, and the few
    // milliseconds a step's start takes, beyond the pause.
    const auto onePeriod = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(double(WdmGetBufferFrames()) / rate));
    for (std::size_t i = 0; i < silences.size(); ++i) {
        EXPECT_GE(silences[i], pause) << "after step " << i << ": "
                                      << std::chrono::duration<double, std::milli>(silences[i]).count() << " ms";
        EXPECT_LE(silences[i], pause + onePeriod + std::chrono::milliseconds(40))
            << "after step " << i << ": " << std::chrono::duration<double, std::milli>(silences[i]).count() << " ms";
    }

    const float* burst = GetGeneratorBuffer();
    const int audible =
        static_cast<int>(std::count_if(burst, burst + kBurstSamples, [](float x) { return std::fabs(x) > kAudible; }));
    EXPECT_GT(audible, (tones.back().last - tones.back().first) / 2);
    EXPECT_LT(audible, kBurstSamples / 2);
    EXPECT_EQ(burst[kBurstSamples - 1], 0.0f);
}

// Runs the steps as the frame does; `beforeStep(k)` runs before step k (from 1) opens.
// Returns the steps captured.
template <class BeforeStep>
int RunSteps(DunxMeasurement& measurement, DunxDocData& doc, wxWindow* window, BeforeStep beforeStep) {
    messagelog::Clear();
    if (!measurement.StartSteppedSine(doc, window))
        return 0;
    int captured = 0;
    for (bool goesOn = true; goesOn;) {
        if (!messagelog::WaitFor(window, dunx::WM_SOUND_BLOCK_READY, captured + 1, 10000)) {
            ADD_FAILURE() << "capture " << captured << " never completed";
            return captured;
        }
        ++captured;
        beforeStep(captured);
        goesOn = measurement.OnSteppedSineStep(doc);
    }
    return captured;
}

// The loopback plays the output on the reference input and half of it on the other, as a
// divider does: every step of a whole capture measures the same impedance, where a capture of
// the silence after the burst measures none.
constexpr int kLateMs = 1500;  // past the burst's played length and its capture

void UseHalvingLoopback(InputBehaviour& input) {
    GetImpMeasurementSettings()->RefChannel = 0;
    input.loopback = true;
    input.secondChannelGain = 0.5f;
    input.lateStartMs = kLateMs;
}

TEST_F(DunxSteppedSineSequence, AStepWhoseInputStartedLateIsMeasuredAgainAndComesOutAsTheOthers) {
    RecordingMessages shown;
    DunxDocData doc;
    UseHalvingLoopback(backend.input);
    // The first step opens the input, late; the next ones take it up where their tone plays.
    backend.input.lateStarts = 1;
    const int captured = RunSteps(measurement, doc, window, [&](int) {});
    const int steps = static_cast<int>(measurement.Table().size());
    ASSERT_GE(steps, 3);
    EXPECT_EQ(captured, steps + 1) << "the late step is captured again";
    EXPECT_TRUE(shown.shown.empty());
    ASSERT_EQ(doc.m_measured.count, steps);
    for (int i = 0; i < steps; ++i) {
        EXPECT_NEAR(doc.m_measured.magnitude[i], doc.m_measured.magnitude[0], 0.01f * doc.m_measured.magnitude[0])
            << "step " << i;
        EXPECT_NEAR(doc.m_measured.phase[i], doc.m_measured.phase[0], 1.0f) << "step " << i;
    }
    EXPECT_GT(doc.m_measured.magnitude[0], 0.0f);
}

TEST_F(DunxSteppedSineSequence, AnInputAlwaysTooLateStopsTheRunWithItsMessageAndKeepsTheStepsBefore) {
    RecordingMessages shown;
    DunxDocData doc;
    UseHalvingLoopback(backend.input);
    // The input misreports what it holds: the first step opens it, and its capture is whole;
    // every later one, placed by what the input says, falls past its tone.
    backend.input.delayMisreportMs = kLateMs;
    const int captured = RunSteps(measurement, doc, window, [&](int) {});
    EXPECT_EQ(captured, 3) << "the first step, and the second twice";
    EXPECT_EQ(shown.shown, std::vector<std::string>{kStepCaptureLateText});
    EXPECT_FALSE(measurement.Running());
    EXPECT_EQ(doc.m_measured.count, 1);
    EXPECT_FALSE(::SoundIsInputOpen());
    EXPECT_FALSE(::SoundIsOutputOpen());
}

// Frames lost under a step's capture spoil that step: it is measured again, and a second
// spoiled capture in a row ends the run with the word, keeping the steps measured.
TEST_F(DunxSteppedSineSequence, AStepUnderWhichFramesWereLostIsMeasuredAgainAndASecondInARowEndsTheRun) {
    struct Case { const char* name; int overruns; int captures; int recorded; bool told; };
    for (Case c : {Case{"once", 1, 0, 0, false}, Case{"every time", -1, 3, 1, true}}) {
        SCOPED_TRACE(c.name);
        RecordingMessages shown;
        DunxDocData doc;
        UseHalvingLoopback(backend.input);
        backend.input.lateStartMs = 0;
        const int captured = RunSteps(measurement, doc, window, [&](int step) {
            if (step == 1)
                backend.input.overrunsUnderTone = c.overruns;  // from the second step's capture
        });
        backend.input.overrunsUnderTone = 0;
        const int steps = static_cast<int>(measurement.Table().size());
        EXPECT_EQ(captured, c.told ? c.captures : steps + 1);
        EXPECT_EQ(doc.m_measured.count, c.told ? c.recorded : steps);
        if (c.told) {
            EXPECT_EQ(shown.shown, std::vector<std::string>{kSamplesLostText});
            EXPECT_FALSE(measurement.Running());
        } else {
            EXPECT_TRUE(shown.shown.empty()) << shown.shown.front();
        }
        for (int i = 0; i < doc.m_measured.count; ++i)
            EXPECT_NEAR(doc.m_measured.magnitude[i], doc.m_measured.magnitude[0], 0.01f * doc.m_measured.magnitude[0])
                << "step " << i;
        measurement.Stop();
    }
}

// A measurement that goes while its run is under way (its window closed mid-step) takes the
// run's keeping with it: the streams it left open close for good when their caller closes them.
TEST_F(DunxSteppedSineSequence, AMeasurementEndedMidRunKeepsNoStream) {
    DunxDocData doc;
    messagelog::Clear();
    {
        DunxMeasurement ended;
        ASSERT_TRUE(ended.StartSteppedSine(doc, window));
        ASSERT_TRUE(messagelog::WaitFor(window, dunx::WM_SOUND_BLOCK_READY, 1, 10000));
        EXPECT_EQ(::SoundCloseKeepsDeviceRunning(), 1);
    }
    EXPECT_EQ(::SoundCloseKeepsDeviceRunning(), 0);
    ::SoundCloseInputIfOpen();
    ::SoundCloseOutputIfOpen();
    EXPECT_EQ(::SoundIsOutputOpen(), 0);
}

}  // namespace
