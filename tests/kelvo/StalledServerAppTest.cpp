// Kelvo and a sound server that stops answering (its process stopped) while a window streams
// through it: a sweep, an MLS averaging, the analyser and a live meter each end their run
// within a few seconds with "The sound server <name> does not answer.", said once, also when
// the user cancels or stops the run as the server stops (the window then answers at once, and
// the loss is said when the server's wait is over); the MLS averaging
// keeps the whole periods it summed; once the server goes on, the window measures again.
#include "audio/SoundStream.h"
#include "kelvo/MainFrameRules.h"
#include "spl/DlgSPL.h"
#include "support/AnalyserRun.h"
#include "support/ChildProcess.h"
#include "support/FrameCommands.h"
#include "support/KelvoAppStart.h"
#include "support/KelvoRun.h"
#include "support/RecordingMessages.h"
#include "support/ServerShutdown.h"
#include "support/SweepMeasurement.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

wxIMPLEMENT_APP_NO_MAIN(CRtaApp);

namespace {

constexpr int kSweepSheet = 172;  // the measurement sheet, on its last page

bool Failed(const char* why) {
    std::fprintf(stderr, "%s\n", why);
    return false;
}

void OpenSheet() { FrameCommand(kSweepSheet); }

// The server goes on and is listed again once it answered the calls given up on it.
bool ResumeAndList(jacktest::PrivateServer& own) {
    own.Resume();
    return WaitUntil([&] { return jacktest::DriverIndexOf(own.Name()) >= 0; }, 10000) ||
           Failed("the server that went on was not listed again");
}

// A sweep that the stall ends, or that the user cancels (the sheet with it) as the server
// stops: either way the loss is said once and nothing is delivered.
bool SweepRun(jacktest::PrivateServer& own, const RecordingMessages& messages, bool cancelled) {
    UseServerForLogSweep(own.Name(), 262144, 48000);  // plays for more than five seconds
    bool said = false, nothingDelivered = false;
    const bool ran = RecordOnPage<CSweepPage>(OpenSheet, IDC_SWEEP_RECORD, [&](CSweepPage& page) {
        std::function<void()> cancel;
        if (cancelled)
            cancel = [] {  // the sheet's Cancel, as clicked
                CPirMeasSheet* sheet = Modal<CPirMeasSheet>();
                wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
                click.SetEventObject(sheet);
                sheet->GetEventHandler()->ProcessEvent(click);
            };
        said = StallWhileRecording(
            own, [&] { return page.FlowState() == PirFlowState::Running; },
            [&] { return !page.Measuring() && !SoundIsInputOpen(); }, messages, cancel);
        nothingDelivered = page.ResultReady == 0;  // the sweep was not complete
    });
    if (!ran || !said || !nothingDelivered)
        return Failed(nothingDelivered ? "the sweep did not stop once" : "the sweep delivered a result");
    if (!ResumeAndList(own))
        return false;
    GetPirMeasurementSettings()->Length = 16384;
    return MeasureWithSweepPage(OpenSheet) || Failed("the sweep did not measure again");
}

// An MLS averaging that the stall ends, or whose Record the user releases as the server
// stops: the periods summed until then are kept either way.
bool MlsRun(CRtaApp* app, jacktest::PrivateServer& own, const RecordingMessages& messages, bool released) {
    app->LastMeasurementPage = 2;
    UseServerForMls(own.Name(), 16383, 48000);  // a period lasts 0.34 s
    GetPirMeasurementSettings()->NumAverages = 100;
    bool said = false;
    const bool ran = RecordOnPage<CMlsPage>(OpenSheet, IDC_MLS_RECORD, [&](CMlsPage& page) {
        std::function<void()> release;
        if (released)
            release = [&] { ToggleRecord(page, IDC_MLS_RECORD, false); };
        said = StallWhileRecording(
            own, [&] { return page.BlockCount() >= 4; }, [&] { return !page.Measuring(); }, messages, release);
    });
    if (!ran || !said)
        return Failed("the MLS averaging did not stop once");
    // Three whole periods at least were summed, and the sheet closed with them.
    auto* doc = wxDynamicCast(CurrentPirView(app)->GetDocument(), CRtaDoc);
    if (doc->Header.NumSamples != 16383 || doc->Header.NumAverages < 3)
        return Failed("the sheet handed over no averaged response");
    if (!ResumeAndList(own))
        return false;
    GetPirMeasurementSettings()->NumAverages = 1;
    return MeasureWithMlsPage(OpenSheet) || Failed("the MLS did not measure again");
}

bool SweepEndedByTheStall(CRtaApp*, jacktest::PrivateServer& own, const RecordingMessages& messages) {
    return SweepRun(own, messages, false);
}

bool SweepCancelled(CRtaApp*, jacktest::PrivateServer& own, const RecordingMessages& messages) {
    return SweepRun(own, messages, true);
}

// The analyser's Run, ended by the stall or by its Stop as the server stops.
bool AnalyserRun(CRtaApp* app, jacktest::PrivateServer& own, const RecordingMessages& messages, bool stopped) {
    UseServerForMeters(own.Name());
    CRtaDoc* doc = OpenAnalyser(app);
    if (!doc)
        return Failed("no analyser");
    if (!RunAnalyserUntilBlock(*doc))
        return Failed("the analyser took no block");
    std::function<void()> stop;
    if (stopped)
        stop = [] { FrameCommand(32774); };  // Recorder > Stop
    if (!StallWhileRecording(own, [] { return true; }, [] { return !SoundIsInputOpen(); }, messages, stop))
        return false;
    if (!ResumeAndList(own))
        return false;
    const bool again = RunAnalyserUntilBlock(*doc);
    StopAnalyserAndLeave();
    return again || Failed("the analyser did not measure again");
}

bool MlsEndedByTheStall(CRtaApp* app, jacktest::PrivateServer& own, const RecordingMessages& messages) {
    return MlsRun(app, own, messages, false);
}

bool MlsReleased(CRtaApp* app, jacktest::PrivateServer& own, const RecordingMessages& messages) {
    return MlsRun(app, own, messages, true);
}

bool AnalyserEndedByTheStall(CRtaApp* app, jacktest::PrivateServer& own, const RecordingMessages& messages) {
    return AnalyserRun(app, own, messages, false);
}

bool AnalyserStopped(CRtaApp* app, jacktest::PrivateServer& own, const RecordingMessages& messages) {
    return AnalyserRun(app, own, messages, true);
}

bool SplMeterRun(CRtaApp*, jacktest::PrivateServer& own, const RecordingMessages& messages) {
    UseServerForMeters(own.Name());
    bool said = false, again = false;
    const bool opened = WithCommandDialog<CDlgSPL>(kFrameSplMeter, [&](CDlgSPL& meter) {
        meter.RecordReset();
        said = StallWhileRecording(
            own, [&] { return meter.Running() && meter.Engine().BlockCount() > 0; }, [&] { return !meter.Running(); },
            messages);
        if (!said || !ResumeAndList(own))
            return;
        meter.RecordReset();
        again = WaitUntil([&] { return meter.Engine().BlockCount() > 0; }, 5000) && meter.Running();
        meter.Stop();
    });
    return opened && said && (again || Failed("the meter did not measure again"));
}

struct StreamingWindow {
    const char* name;
    bool (*run)(CRtaApp*, jacktest::PrivateServer&, const RecordingMessages&);
};

}  // namespace

TEST(StalledServerApp, EveryStreamingWindowEndsItsRunOnceAndMeasuresAgainWhenTheServerGoesOn) {
    KELVO_NEED_SOUND_SERVER(jacktest::SharedServer());
    const StreamingWindow windows[] = {
        {"sweep", SweepEndedByTheStall},
        {"sweep cancelled", SweepCancelled},
        {"MLS averaging", MlsEndedByTheStall},
        {"MLS averaging stopped", MlsReleased},
        {"analyser", AnalyserEndedByTheStall},
        {"analyser stopped", AnalyserStopped},
        {"SPL meter", SplMeterRun},
    };
    // A run under which the server lost a cycle (a loaded machine) stopped with the overrun
    // message and tells nothing of the stall: it is made again, on a fresh server.
    constexpr int kDisturbed = 3;
    constexpr int kRuns = 20;
    for (const StreamingWindow& window : windows) {
        int code = kDisturbed;
        for (int run = 1; run <= kRuns && code == kDisturbed; ++run) {
            if (run > 1)
                std::fprintf(stderr, "%s: the server lost a cycle; run %d of at most %d\n", window.name, run, kRuns);
            code = InChildOnOwnServer("stall_k", [&](jacktest::PrivateServer& own, RecordingMessages& messages) {
                CRtaApp* app = nullptr;
                CHILD_CHECK(StartApplication(app));
                app->LastMeasurementPage = 1;
                const std::size_t shownBefore = messages.shown.size();
                const bool stoppedOnce = window.run(app, own, messages);
                if (ServerLostACycle(messages, shownBefore)) {
                    own.Resume();
                    CloseSoundAndExit(app);
                    return kDisturbed;
                }
                CHILD_CHECK(stoppedOnce);
                CHILD_CHECK(messages.shown.size() == shownBefore + 1);
                CHILD_CHECK(!GetSoundAsio().IsStreamOpen() || !GetSoundAsio().ServerLost());
                CloseSoundAndExit(app);
                return 0;
            });
        }
        EXPECT_EQ(code, 0) << window.name;
    }
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
