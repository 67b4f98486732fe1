// Dunx's stepped sine through the sound server, as a client of the server hears it: the
// silence between two steps' tones is the pause the user set, placed in the server's frames at
// every rate and period, and no tone is cut.
#include "audio/AsioWrapper.h"
#include "audio/MessageLog.h"
#include "audio/SoundEngine.h"
#include "impedance/DunxBuffers.h"
#include "impedance/DunxDocData.h"
#include "impedance/DunxEngine.h"
#include "impedance/DunxMeasurement.h"
#include "impedance/DunxSettings.h"
#include "support/RecordingMessages.h"
#include "support/ServerClocks.h"
#include "support/SoundServer.h"
#include "support/ToneGaps.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using namespace dunx;

// The tone's end and the next one's start lie on frames; the listener hears each to the frame.
constexpr double kPlacementAllowanceMs = 1;

class DunxStepSilenceJack : public ::testing::TestWithParam<jacktest::ServerClock> {};

TEST_P(DunxStepSilenceJack, TheSilenceBetweenTonesIsThePauseAtEveryRateAndPeriod) {
    KELVO_NEED_SOUND_SERVER(jacktest::SharedServer());
    const int kRate = GetParam().rate;
    jacktest::SharedServerLock lock;
    jacktest::PrivateServer privateServer("dunxsilence", GetParam().DriverOptions());
    ASSERT_TRUE(privateServer.Running()) << privateServer.Why();
    const std::string server = privateServer.Name();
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
    std::vector<double> silences;
    std::vector<jacktest::HeardTone> tones;
    int steps = 0;
    // A cycle the server lost, the listener's or ours, leaves a silence longer or a tone shorter
    // than the run played them: such a run is made again.
    jacktest::UndisturbedRuns runs(server);
    ASSERT_TRUE(runs.Run([&] {
        jacktest::ToneGaps gaps(server);
        if (!gaps.Ready()) return false;
        RecordingMessages shown;  // the silent inputs may ask to exchange the channels
        DunxMeasurement measurement;
        DunxDocData doc;
        messagelog::Clear();
        if (!measurement.StartSteppedSine(doc, window)) return false;
        steps = 0;
        bool finished = true;
        for (bool goesOn = true; goesOn;) {
            if (!messagelog::WaitFor(window, dunx::WM_SOUND_BLOCK_READY, steps + 1, 20000)) {
                finished = false;
                break;
            }
            ++steps;
            goesOn = measurement.OnSteppedSineStep(doc);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        silences = gaps.SilencesMs(kRate);
        tones = gaps.Tones();
        measurement.Stop();
        return finished;
    })) << runs.Story();
    ::SoundSetDriverType(0);

    ASSERT_GE(steps, 3);
    const double pauseMs = static_cast<int>(s.IntraDelay * 1000) + 10;
    ASSERT_EQ(static_cast<int>(silences.size()), steps - 1) << ::testing::PrintToString(silences);
    for (std::size_t i = 0; i < silences.size(); ++i) {
        EXPECT_GE(silences[i], pauseMs) << "after step " << i << ": " << ::testing::PrintToString(silences);
        EXPECT_LE(silences[i], pauseMs + kPlacementAllowanceMs) << "after step " << i << ": "
                                                                 << ::testing::PrintToString(silences);
    }
    for (const jacktest::HeardTone& tone : tones)
        EXPECT_LT(tone.end, 0.05f * tone.peak) << "a tone cut, not faded";
}

// Dunx's runs are longer than Tarvi's: at the 256-frame cycle a busy machine loses a cycle in
// nearly every one, and Tarvi's stepped sine stands for that period (its tones are placed alike).
std::vector<jacktest::ServerClock> ClocksOfAtLeast1024() {
    std::vector<jacktest::ServerClock> clocks;
    for (const jacktest::ServerClock& clock : jacktest::kServerClocks)
        if (clock.period >= 1024) clocks.push_back(clock);
    return clocks;
}

INSTANTIATE_TEST_SUITE_P(ServerClocks, DunxStepSilenceJack, ::testing::ValuesIn(ClocksOfAtLeast1024()),
                         [](const auto& info) { return info.param.Name(); });

}  // namespace
