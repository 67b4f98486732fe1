// Kelvo and a sound server that is not there: a chosen server gone before Record is refused
// with one message, and a server that shuts down under a sweep, an MLS averaging, the
// analyser or a live meter ends the run at once with the engine's text, said once (an MLS
// averaging keeps the whole periods it summed); with the server back under its name the next
// start measures.
#include "audio/AudioDevicesDlgModel.h"
#include "core/SettingsRecords.h"
#include "kelvo/MainFrameRules.h"
#include "room/StiOctSplDlg.h"
#include "spl/DlgChLevels.h"
#include "spl/DlgSPL.h"
#include "spl/OctaveSplDlg.h"
#include "spl/ThirdOctTimeRecDlg.h"
#include "support/AnalyserRun.h"
#include "support/ChildProcess.h"
#include "support/FrameCommands.h"
#include "support/KelvoAppStart.h"
#include "support/KelvoRun.h"
#include "support/RecordingMessages.h"
#include "support/ServerShutdown.h"
#include "support/SweepMeasurement.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

wxIMPLEMENT_APP_NO_MAIN(CRtaApp);

namespace {

constexpr int kSweepSheet = 172;  // the measurement sheet, on its last page (the sweep)

void OpenSheet() { FrameCommand(kSweepSheet); }

bool RecordOnSweepPage(const std::function<void(CSweepPage&)>& during) {
    return RecordOnPage<CSweepPage>(OpenSheet, IDC_SWEEP_RECORD, during);
}

// Kelvo started in a child with fresh settings, measuring log sweeps through `server`.
int RunKelvo(const TempFolder& config, const std::function<int(CRtaApp*, RecordingMessages&)>& body) {
    return InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        app->LastMeasurementPage = 1;
        const int code = body(app, messages);
        CloseSoundAndExit(app);
        return code;
    });
}

// The choice as the audio devices dialog's OK makes it, for the server `name` as it listed it.
bool ChooseInDevicesDialog(const std::string& name, const std::function<void()>& beforeOk) {
    AudioDevicesModel model(*GetDeviceSettings());
    model.InitDialog(MachineAudioDevices());
    const auto& drivers = model.Drivers();
    const auto shown = std::find(drivers.begin(), drivers.end(), name);
    if (shown == drivers.end())
        return false;
    model.SelectDriver(MachineAudioDevices(), static_cast<int>(shown - drivers.begin()));
    beforeOk();
    CoreAudioDeviceRecords().Store(model);
    return true;
}

// A window that streams, on the private server `own`: Run is true when the server that shut
// down under it stopped it with one message and, back under its name, it measured again.
struct StreamingWindow {
    const char* name;
    std::function<bool(CRtaApp*, jacktest::PrivateServer&, const RecordingMessages&)> run;
};

bool Failed(const char* why) {
    std::fprintf(stderr, "%s\n", why);
    return false;
}

// A live meter from the frame's command `id`: Record/Reset, the server shuts down, and with it
// back Record/Reset takes blocks again.
template <typename Meter>
bool MeterRun(int id, jacktest::PrivateServer& own, const RecordingMessages& messages) {
    bool said = false, again = false;
    const bool opened = WithCommandDialog<Meter>(id, [&](Meter& meter) {
        meter.RecordReset();
        // A meter stopped by a lost cycle before its first block ends the run at once.
        const auto recording = [&] { return meter.Running() && meter.Engine().BlockCount() > 0; };
        if (!WaitUntil([&] { return recording() || !meter.Running(); }, 20000)) {
            Failed("the meter took no block within 20 s of its start");
            return;
        }
        if (!meter.Running()) {
            Failed("the meter stopped before its first block");
            return;
        }
        said = ShutDownWhileRecording(own, recording, [&] { return !meter.Running(); }, messages);
        if (!said || !own.Restart())
            return;
        meter.RecordReset();
        // As long as the first start may take on a loaded machine.
        again = WaitUntil([&] { return meter.Engine().BlockCount() > 0 || !meter.Running(); }, 20000) &&
                meter.Running();
        meter.Stop();
    });
    const std::string why = "the meter did not take a block within 20 s of its start on the server back (" +
                            SoundGetErrorText() + ")";
    return opened && said && (again || Failed(why.c_str()));
}

// MLS averaging through the loopback simulator's room-like response: the periods summed
// before the server went make the response the sheet hands over, the simulator's taps; with
// the server back the next Record measures.
bool MlsRun(CRtaApp* app, jacktest::PrivateServer& own, const RecordingMessages& messages) {
    app->LastMeasurementPage = 2;
    UseServerForMls(own.Name(), 16383, 48000);  // a period lasts 0.34 s
    GetPirMeasurementSettings()->NumAverages = 100;
    bool said = false;
    int xruns = 0;
    {
        jacktest::Simulator simulator(own.Name(), {"--fir", jacktest::SparseResponse::FirArgument(), "--watch", "kelvo"});
        jacktest::XrunWatch watch(own.Name());
        if (!simulator.Ready())
            return Failed("no simulator");
        // The page closes the sheet with its result, as UseServerForMls set it to.
        const bool ran = RecordOnPage<CMlsPage>(OpenSheet, IDC_MLS_RECORD, [&](CMlsPage& page) {
            said = ShutDownWhileRecording(
                own, [&] { return page.BlockCount() >= 4; }, [&] { return !page.Measuring(); }, messages);
            xruns = watch.Count();
        });
        if (!ran || !said)
            return false;
    }
    // Three whole periods at least were summed, and the sheet closed with them.
    auto* doc = wxDynamicCast(CurrentPirView(app)->GetDocument(), CRtaDoc);
    if (doc->Header.NumSamples != 16383 || doc->Header.NumAverages < 3)
        return Failed("the sheet handed over no averaged response");
    // A lost server cycle shifts the periods summed after it: the response is then not judged.
    if (xruns == 0) {
        const auto& h = jacktest::SparseResponse::kTaps;
        const auto& at = jacktest::SparseResponse::kAt;
        const double L = 16383, sum = jacktest::SparseResponse::TapSum();
        for (int i = 0; i < 6; ++i) {
            const double expected = ((L + 1) * h[i] - sum) / L;
            if (std::fabs(doc->Samples[300 + at[i]] - expected) > 1e-3) {
                std::fprintf(stderr, "tap %d: %g, expected %g\n", i, doc->Samples[300 + at[i]], expected);
                return false;
            }
        }
    }
    if (!own.Restart())
        return Failed(own.Why().c_str());
    GetPirMeasurementSettings()->NumAverages = 1;
    return MeasureWithMlsPage(OpenSheet) || Failed("the MLS did not measure again");
}

// The analyser's Run: the capture ends as Stop ends it (Run is offered again), and with the
// server back Run takes blocks again.
bool AnalyserRun(CRtaApp* app, jacktest::PrivateServer& own, const RecordingMessages& messages) {
    CRtaDoc* doc = OpenAnalyser(app);
    if (!doc)
        return Failed("no analyser");
    if (!RunAnalyserUntilBlock(*doc))
        return Failed("the analyser took no block");
    if (!ShutDownWhileRecording(own, [] { return true; }, [] { return !SoundIsInputOpen(); }, messages))
        return false;
    if (!own.Restart())
        return Failed(own.Why().c_str());
    const bool again = RunAnalyserUntilBlock(*doc);
    StopAnalyserAndLeave();
    return again || Failed("the analyser did not measure again");
}

}  // namespace

// The chosen server stops between the dialog and Record: Record is refused with the engine's
// text, once, the page is ready again, and no other server gets a client.
TEST(ServerLossApp, AChosenServerGoneBeforeRecordIsRefusedOnce) {
    const std::string server = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(server);
    jacktest::SharedServerLock lock;
    TempFolder config;
    const int code = RunKelvo(config, [&](CRtaApp*, RecordingMessages& messages) {
        jacktest::PrivateServer chosen("sl_b");
        CHILD_CHECK(chosen.Running());
        UseServerForLogSweep(chosen.Name(), 65536, 48000);
        CHILD_CHECK(ChooseInDevicesDialog(chosen.Name(), [&] { chosen.Kill(); }));
        bool idleAgain = false;
        CHILD_CHECK(RecordOnSweepPage([&](CSweepPage& page) {
            // Long enough for a refusal repeated on any timer of the page to show.
            WaitUntil([] { return false; }, 3000);
            idleAgain = !page.Measuring();
        }));
        CHILD_CHECK(idleAgain);
        CHILD_CHECK(messages.shown.size() == 1);
        CHILD_CHECK(messages.shown[0] == "The sound server " + chosen.Name() + " is not running.");
        CHILD_CHECK(!GetSoundAsio().IsStreamOpen());
        return 0;
    });
    EXPECT_EQ(code, 0);
}

// The server shuts down while a sweep plays: the measurement ends at once as a failed one
// does, "The sound server <name> has shut down (...)." is said once, and with a server of that name
// back the next Record measures.
TEST(ServerLossApp, AServerThatShutsDownDuringASweepEndsItAndIsSaidOnce) {
    const std::string server = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(server);
    jacktest::SharedServerLock lock;
    TempFolder config;
    const int code = RunKelvo(config, [&](CRtaApp* app, RecordingMessages& messages) {
        jacktest::PrivateServer own("sl_a");
        CHILD_CHECK(own.Running());
        // A sweep of 2^18 samples plays for more than five seconds.
        UseServerForLogSweep(own.Name(), 262144, 48000);
        CHILD_CHECK(ChooseInDevicesDialog(own.Name(), [] {}));
        bool saidOnce = false, nothingDelivered = false;
        CHILD_CHECK(RecordOnSweepPage([&](CSweepPage& page) {
            saidOnce = ShutDownWhileRecording(
                own, [&] { return page.FlowState() == PirFlowState::Running; }, [&] { return !page.Measuring(); },
                messages);
            nothingDelivered = page.ResultReady == 0;  // the sweep was not complete
        }));
        CHILD_CHECK(saidOnce);
        CHILD_CHECK(nothingDelivered);
        CHILD_CHECK(messages.shown.size() == 1);
        CHILD_CHECK(!GetSoundAsio().IsStreamOpen());

        CHILD_CHECK(own.Restart());
        GetPirMeasurementSettings()->Length = 16384;
        CHILD_CHECK(MeasureWithSweepPage(OpenSheet));
        CHILD_CHECK(messages.shown.size() == 1);
        CHILD_CHECK(CurrentPirView(app) != nullptr);
        return 0;
    });
    EXPECT_EQ(code, 0);
}

// The server shuts down under each window that streams: each stops as its Stop stops it,
// says "The sound server <name> has shut down (...)." once (a meter never calls it an overrun), and
// with a server of that name back it measures again.
TEST(ServerLossApp, EveryStreamingWindowStopsOnceAndMeasuresAgain) {
    const std::string server = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(server);
    jacktest::SharedServerLock lock;
    TempFolder config;
    const StreamingWindow windows[] = {
        {"SPL meter", [](CRtaApp*, auto& own, auto& m) { return MeterRun<CDlgSPL>(kFrameSplMeter, own, m); }},
        {"octave meter", [](CRtaApp*, auto& own, auto& m) { return MeterRun<COctaveSplDlg>(kFrameOctaveSpl, own, m); }},
        {"third-octave time record",
         [](CRtaApp*, auto& own, auto& m) {
             return MeterRun<CThirdOctTimeRecDlg>(kFrameThirdOctaveTimeRecord, own, m);
         }},
        {"two-channel meter",
         [](CRtaApp*, auto& own, auto& m) { return MeterRun<CDlgChLevels>(kFrameChannelLevels, own, m); }},
        {"speech and noise meter",
         [](CRtaApp*, auto& own, auto& m) { return MeterRun<CStiOctSplDlg>(kFrameStiLevels, own, m); }},
        {"MLS averaging", MlsRun},
        {"analyser", AnalyserRun},
    };
    const int code = RunKelvo(config, [&](CRtaApp* app, RecordingMessages& messages) {
        jacktest::PrivateServer own("sl_c");
        CHILD_CHECK(own.Running());
        UseServerForMeters(own.Name());
        constexpr int kRuns = 20;
        for (const StreamingWindow& window : windows) {
            // A run the server disturbed by a lost cycle is made again, as the user would.
            std::size_t shownBefore = messages.shown.size();
            bool stoppedOnce = window.run(app, own, messages);
            for (int run = 2; run <= kRuns && ServerLostACycle(messages, shownBefore); ++run) {
                std::fprintf(stderr, "%s: the server lost a cycle; run %d of at most %d\n", window.name, run, kRuns);
                CHILD_CHECK(own.Running() || own.Restart());
                shownBefore = messages.shown.size();
                stoppedOnce = window.run(app, own, messages);
            }
            if (!stoppedOnce || messages.shown.size() != shownBefore + 1)
                std::fprintf(stderr, "%s: %s\n", window.name,
                             stoppedOnce ? "more than the one message" : "did not stop once and measure again");
            CHILD_CHECK(stoppedOnce);
            CHILD_CHECK(messages.shown.size() == shownBefore + 1);
            CHILD_CHECK(!GetSoundAsio().IsStreamOpen());
        }
        return 0;
    });
    EXPECT_EQ(code, 0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
