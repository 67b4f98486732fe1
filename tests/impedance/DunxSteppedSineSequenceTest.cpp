// Dunx's stepped sine one step after the other through the wave layer, on a stand-in device
// that plays and records in real time: the silence between two tones is at least the pause
// the user set, and a step writes only as much of its burst as it can play.
#include "RealTimePcm.h"
#include "audio/MessageLog.h"
#include "audio/SoundEngine.h"
#include "audio/WaveLayer.h"
#include "impedance/DunxBuffers.h"
#include "impedance/DunxDocData.h"
#include "impedance/DunxEngine.h"
#include "impedance/DunxMeasurement.h"
#include "impedance/DunxSettings.h"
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

TEST_F(DunxSteppedSineSequence, EachToneEndsFadedAfterThePauseAndAtMostAPeriodMoreAndWritesOnlyWhatItPlays) {
    RecordingMessages shown;
    DunxDocData doc;
    messagelog::Clear();
    ASSERT_TRUE(measurement.StartSteppedSine(doc, window));
    int steps = 0;
    for (bool goesOn = true; goesOn;) {
        ASSERT_TRUE(messagelog::WaitFor(window, dunx::WM_SOUND_BLOCK_READY, steps + 1, 10000)) << "step " << steps;
        ++steps;
        goesOn = measurement.OnSteppedSineStep(doc);
    }
    ASSERT_GE(steps, 3);
    ASSERT_EQ(steps, static_cast<int>(measurement.Table().size()));
    EXPECT_EQ(doc.m_measured.count, steps);

    const int rate = GetImpMeasurementSettings()->SampleRate;
    const auto pause = std::chrono::milliseconds(static_cast<int>(GetImpMeasurementSettings()->IntraDelay * 1000) + 10);
    std::lock_guard<std::mutex> lock(backend.log.mutex);
    const std::vector<OutputSession>& sessions = backend.log.sessions;
    ASSERT_EQ(static_cast<int>(sessions.size()), steps);
    for (const OutputSession& s : sessions) {
        ASSERT_GE(s.firstAudible, 0) << "a step played nothing";
        // The device played the fade before its close cut what it held.
        EXPECT_LT(s.EndLevel(rate), 0.05f * s.Peak(rate)) << "a step ends loud";
    }
    const auto silences = SilencesBetweenTones(sessions, rate);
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
    EXPECT_GT(audible, sessions.back().PlayedFrames(rate) / 2);
    EXPECT_LT(audible, kBurstSamples / 2);
    EXPECT_EQ(burst[kBurstSamples - 1], 0.0f);
}

}  // namespace
