// Dunx's stepped sine through the sound server, as a client of the server hears it: the
// silence between two steps' tones is the pause the user set, and at most one server period
// (and the few milliseconds a step's handler takes) more.
#include "audio/AsioWrapper.h"
#include "audio/MessageLog.h"
#include "audio/SoundEngine.h"
#include "impedance/DunxBuffers.h"
#include "impedance/DunxDocData.h"
#include "impedance/DunxEngine.h"
#include "impedance/DunxMeasurement.h"
#include "impedance/DunxSettings.h"
#include "support/RecordingMessages.h"
#include "support/SoundServer.h"
#include "support/ToneGaps.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace dunx;

constexpr int kRate = 48000;
constexpr double kHandlerAllowanceMs = 40;

TEST(DunxStepSilenceJack, TheSilenceBetweenTonesIsThePauseAndAtMostAPeriodMore) {
    const std::string server = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(server);
    ASSERT_TRUE(AllocGlobalBuffers());
    messagelog::Start();
    wxWindow* window = messagelog::FakeWindow(2);
    InitDunxSettings();
    ImpMeasurementSettings& s = *GetImpMeasurementSettings();
    s.SampleRate = kRate;
    s.LowCutOffHz = 5000;  // four short steps
    s.HighCutOffHz = 8000;
    s.SwResolution = 3;
    s.IntraDelay = 0.1f;
    GetImpDeviceSettings()->WDMSampleFormat = 5;
    SetMuteGenSwitchOff(1);
    ::SoundSetDriverType(1);
    ASSERT_GE(jacktest::DriverIndexOf(server), 0);
    AsioSetDevice(server, 0, 0);
    const double periodMs = 1000.0 * jacktest::ServerPeriod(server) / kRate;
    ASSERT_GT(periodMs, 0);

    jacktest::ToneGaps gaps(server);
    ASSERT_TRUE(gaps.Ready());
    RecordingMessages shown;  // the silent inputs may ask to exchange the channels
    DunxMeasurement measurement;
    DunxDocData doc;
    messagelog::Clear();
    ASSERT_TRUE(measurement.StartSteppedSine(doc, window));
    int steps = 0;
    for (bool goesOn = true; goesOn;) {
        ASSERT_TRUE(messagelog::WaitFor(window, dunx::WM_SOUND_BLOCK_READY, steps + 1, 20000)) << "step " << steps;
        ++steps;
        goesOn = measurement.OnSteppedSineStep(doc);
    }
    ASSERT_GE(steps, 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::vector<double> silences = gaps.SilencesMs(kRate);
    measurement.Stop();
    ::SoundSetDriverType(0);

    const double pauseMs = static_cast<int>(s.IntraDelay * 1000) + 10;
    ASSERT_EQ(static_cast<int>(silences.size()), steps - 1) << ::testing::PrintToString(silences);
    for (std::size_t i = 0; i < silences.size(); ++i) {
        EXPECT_GE(silences[i], pauseMs) << "after step " << i;
        EXPECT_LE(silences[i], pauseMs + periodMs + kHandlerAllowanceMs) << "after step " << i;
    }
}

}  // namespace
