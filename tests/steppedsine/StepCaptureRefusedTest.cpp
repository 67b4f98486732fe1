// Tarvi's and Dunx's stepped sines whose step capture cannot start (the input device refuses its
// open, or its start): the box that says why comes once the step's tone is closed, so that no
// tone sounds on while the box waits for its answer. On the wave layer over the in-process
// loopback device, which plays the tone as soon as the step's output starts.
#include "../audio/LoopbackPcm.h"
#include "audio/SoundEngine.h"
#include "audio/WaveLayer.h"
#include "impedance/DunxBuffers.h"
#include "impedance/DunxDocData.h"
#include "impedance/DunxMeasurement.h"
#include "impedance/DunxSettings.h"
#include "steppedsine/SteppedSineRun.h"
#include "steppedsine/TarviDocData.h"
#include "steppedsine/TarviEngine.h"
#include "steppedsine/TarviSettings.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 48000;

// What a box found when it was shown: its text, and whether the step's output was still open
// for its caller (its tone playing or about to).
struct BoxSeen {
    std::string text;
    bool outputOpen = false;
};

class BoxesWithTheOutput : public RecordingMessages {
public:
    void Show(const std::string& text, MessageKind kind) override {
        RecordingMessages::Show(text, kind);
        seen.push_back({text, ::SoundIsOutputOpen() != 0});
    }
    std::vector<BoxSeen> seen;
};

LoopbackPcm loopback;

class StepCaptureRefused : public ::testing::Test {
protected:
    void SetUp() override {
        loopback.Reset();
        WdmSetBackend(&loopback);
        WdmSetInputDevice(0);
        WdmSetOutputDevice(0);
        ::SoundSetDriverType(0);
    }
    void TearDown() override {
        ::SoundKeepStreamBetweenSteps(0);
        ::SoundCloseInputIfOpen();
        ::SoundCloseOutputIfOpen();
        loopback.Reset();
        WdmSetBackend(nullptr);
    }

    // `start` starts a run's first step with the input refused as `refuse` says: the run does
    // not start, and its one box, which says why, finds the output closed.
    void ExpectTheBoxAfterTheTone(const std::function<bool()>& start) {
        struct Refusal {
            const char* name;
            std::atomic<bool> LoopbackPcm::*flag;
        };
        for (const Refusal refusal : {Refusal{"the input's open refused", &LoopbackPcm::failInputOpen},
                                      Refusal{"the input's start refused", &LoopbackPcm::failInputStart}}) {
            SCOPED_TRACE(refusal.name);
            loopback.Reset();
            (loopback.*refusal.flag) = true;
            BoxesWithTheOutput boxes;
            EXPECT_FALSE(start());
            ASSERT_EQ(boxes.seen.size(), 1u) << ::testing::PrintToString(boxes.shown);
            EXPECT_NE(boxes.seen[0].text, "");
            EXPECT_FALSE(boxes.seen[0].outputOpen) << "the box came while the step's tone played";
            EXPECT_EQ(::SoundIsOutputOpen(), 0);
            EXPECT_EQ(::SoundIsInputOpen(), 0);
            (loopback.*refusal.flag) = false;
        }
    }
};

TEST_F(StepCaptureRefused, TarvisSteppedSineSaysWhyOnceItsToneIsClosed) {
    tarvi::InitAllTarviSettings();
    ASSERT_EQ(tarvi::AllocGlobalBuffers(), 1);
    tarvi::TarviSettings& s = *tarvi::GetTarviSettings();
    s.SampleRate = kRate;
    s.TarviStartFr = 5000;
    s.TarviStopFr = 7000;
    s.TarviResolution = 3;
    s.TarviIOdelay = 0;
    tarvi::GetDeviceSettings()->PcmFormat = 5;
    for (int mute : {1, 0}) {
        SCOPED_TRACE(mute ? "faded" : "closed without a fade");
        tarvi::SetMuteGenSwitchOff(mute);
        ExpectTheBoxAfterTheTone([] {
            tarvi::SteppedSineRun run;
            TarviDocData doc;
            const bool started = run.Start(doc, nullptr);
            run.Stop();
            return started;
        });
    }
    tarvi::MeasurementRunning = 0;
}

TEST_F(StepCaptureRefused, DunxsSteppedSineSaysWhyOnceItsToneIsClosed) {
    dunx::InitDunxSettings();
    ASSERT_TRUE(dunx::AllocGlobalBuffers());
    dunx::ImpMeasurementSettings& s = *dunx::GetImpMeasurementSettings();
    s.SampleRate = kRate;
    s.LowCutOffHz = 5000;
    s.HighCutOffHz = 8000;
    s.SwResolution = 3;
    dunx::GetImpDeviceSettings()->WDMSampleFormat = 5;
    for (int mute : {1, 0}) {
        SCOPED_TRACE(mute ? "faded" : "closed without a fade");
        dunx::SetMuteGenSwitchOff(mute);
        ExpectTheBoxAfterTheTone([] {
            dunx::DunxMeasurement measurement;
            DunxDocData doc;
            const bool started = measurement.StartSteppedSine(doc, nullptr);
            measurement.Stop();
            return started;
        });
    }
}

}  // namespace
