// Kelvo on PipeWire, as on most desktops, on its JACK face (PipeWire's JACK library in place
// of the classic one, as `pw-jack` starts the program): the sweep page finds the server
// "default" and measures; PipeWire stopped under a sweep ends it with "The sound server
// default does not answer.", PipeWire ended under one with "The sound server default has shut
// down (...).", each said once; and once PipeWire is back the next sweep measures. On its ALSA
// face (ALSA's "default", PipeWire's plugin) PipeWire stopped for three seconds under a sweep
// ends it after two with "The sound device default does not answer." and no result, and the
// next sweep measures.
#include "audio/SoundEngine.h"
#include "audio/SoundStream.h"
#include "audio/WaveLayer.h"
#include "kelvo/MainFrameRules.h"
#include "support/ChildProcess.h"
#include "support/FrameCommands.h"
#include "support/KelvoAppStart.h"
#include "support/KelvoRun.h"
#include "support/PipeWire.h"
#include "support/RecordingMessages.h"
#include "support/ServerShutdown.h"
#include "support/SweepMeasurement.h"
#include "support/TempFolder.h"

#include <jack/jack.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <thread>

wxIMPLEMENT_APP_NO_MAIN(CRtaApp);

namespace {

constexpr int kSweepSheet = 172;  // the measurement sheet, on its last page (the sweep)
constexpr int kDisturbed = 3;     // the exit code of a run under which a cycle was lost

bool Failed(const char* why) {
    std::fprintf(stderr, "%s\n", why);
    return false;
}

void OpenSheet() { FrameCommand(kSweepSheet); }

// A sweep long enough to be disturbed while it plays, PipeWire disturbed (`disturb`) while it
// records: the run ends within `stopWithinMs`, and the one message begins with `said`.
bool SweepDisturbed(const std::function<void()>& disturb, int stopWithinMs, const std::string& said, int sayWithinMs,
                    const RecordingMessages& messages) {
    UseServerForLogSweep("default", 262144, 48000);  // plays for more than five seconds
    bool told = false;
    const bool ran = RecordOnPage<CSweepPage>(OpenSheet, IDC_SWEEP_RECORD, [&](CSweepPage& page) {
        told = DisturbWhileRecording(
            disturb, stopWithinMs, said.c_str(), [&] { return page.FlowState() == PirFlowState::Running; },
            [&] { return !page.Measuring() && !SoundIsInputOpen(); }, messages, sayWithinMs);
    });
    return ran && told;
}

bool MeasuresAgain() {
    if (!WaitUntil([] { return JackClient::Answers("default"); }, 10000))
        return Failed("PipeWire was not found again once it was back");
    UseServerForLogSweep("default", 16384, 48000);
    return MeasureWithSweepPage(OpenSheet) || Failed("the sweep did not measure again");
}

bool StallThenMeasure(pwtest::PrivatePipeWire& pw, const RecordingMessages& messages) {
    const bool said = SweepDisturbed([&] { pw.Pause(); }, 5000, "The sound server default does not answer.",
                                     JackClient::kAnswerWaitMs + 3000, messages);
    pw.Resume();
    return said && MeasuresAgain();
}

bool LossThenMeasure(pwtest::PrivatePipeWire& pw, const RecordingMessages& messages) {
    const bool said = SweepDisturbed([&] { pw.Stop(); }, 2000, "The sound server default has shut down (", 2000,
                                     messages);
    if (!said)
        return false;
    if (!pw.Restart())
        return Failed(pw.Why().c_str());
    return MeasuresAgain();
}

// ALSA's "default" device, PipeWire's plugin, on the wave layer.
void UseAlsaDefault() {
    SoundSetDriverType(0);
    WdmSetBackend(nullptr);
    WdmSetInputDevice(0);
    WdmSetOutputDevice(0);
    GetDeviceSettings()->PcmFormat = 5;
}

struct Disturbance {
    const char* name;
    bool (*run)(pwtest::PrivatePipeWire&, const RecordingMessages&);
};

// Kelvo started whole in a child on fresh settings beside a private PipeWire, its messages
// recorded and its sheet opening on the sweep: `body`'s exit code, 1 when PipeWire did not
// come up. ALSA's "default" is PipeWire's plugin there.
int InKelvoBesidePipeWire(const std::function<int(pwtest::PrivatePipeWire&, CRtaApp*, RecordingMessages&)>& body) {
    TempFolder config;
    return InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        // ALSA reads its configuration at its first use in the process, which is after this.
        setenv("ALSA_CONFIG_PATH", pwtest::AlsaConfiguration().c_str(), 1);
        pwtest::PrivatePipeWire pw;
        if (!pw.Ready()) {
            std::fprintf(stderr, "no private PipeWire: %s\n", pw.Why().c_str());
            return 1;
        }
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        app->LastMeasurementPage = 1;
        const int code = body(pw, app, messages);
        CloseSoundAndExit(app);
        return code;
    });
}

}  // namespace

TEST(KelvoOnPipeWireApp, ASweepThroughPipeWiresJackServerMeasuresAndAStallOrALossIsSaidOnce) {
    ASSERT_NE(std::string(jack_get_version_string()).find("PipeWire"), std::string::npos)
        << "started with the classic JACK library: " << jack_get_version_string();
    if (!pwtest::Installed()) {
        if (childspawn::ServerRequired()) FAIL() << "PipeWire is not installed";
        GTEST_SKIP() << "PipeWire is not installed";
    }
    for (const Disturbance d : {Disturbance{"PipeWire stopped", StallThenMeasure},
                                Disturbance{"PipeWire ended", LossThenMeasure}}) {
        int code = kDisturbed;
        for (int run = 1; run <= 5 && code == kDisturbed; ++run) {
            if (run > 1)
                std::fprintf(stderr, "%s: a cycle was lost; run %d of at most 5\n", d.name, run);
            code = InKelvoBesidePipeWire([&](pwtest::PrivatePipeWire& pw, CRtaApp*, RecordingMessages& messages) {
                const bool saidOnce = d.run(pw, messages);
                if (ServerLostACycle(messages, 0))
                    return kDisturbed;
                CHILD_CHECK(saidOnce);
                return 0;
            });
        }
        EXPECT_EQ(code, 0) << d.name;
    }
}

TEST(KelvoOnPipeWireApp, ASweepThroughPipeWiresAlsaPluginThatStallsStopsWithNoResultAndMeasuresAgain) {
    if (!pwtest::Installed()) {
        if (childspawn::ServerRequired()) FAIL() << "PipeWire is not installed";
        GTEST_SKIP() << "PipeWire is not installed";
    }
    const int code = InKelvoBesidePipeWire([&](pwtest::PrivatePipeWire& pw, CRtaApp*, RecordingMessages& messages) {
        UseAlsaDefault();
        UseLogSweep(262144, 48000);  // plays for more than five seconds
        bool told = false;
        int result = -1;
        const bool ran = RecordOnPage<CSweepPage>(OpenSheet, IDC_SWEEP_RECORD, [&](CSweepPage& page) {
            told = DisturbWhileRecording(
                [&] {
                    pw.Pause();
                    std::this_thread::sleep_for(std::chrono::seconds(3));
                    pw.Resume();
                },
                3000, "The sound device default does not answer.",
                [&] { return page.FlowState() == PirFlowState::Running; },
                [&] { return !page.Measuring() && !SoundIsInputOpen(); }, messages, 3000);
            result = page.ResultReady;
        });
        CHILD_CHECK(ran && told);
        CHILD_CHECK(result != 1);  // what the stall spoiled is no result

        UseLogSweep(16384, 48000);
        messages.shown.clear();
        CHILD_CHECK(MeasureWithSweepPage(OpenSheet));
        for (const std::string& shown : messages.shown)
            std::fprintf(stderr, "message: %s\n", shown.c_str());
        CHILD_CHECK(messages.shown.empty());
        return 0;
    });
    EXPECT_EQ(code, 0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
