// Kelvo's integrating SPL meter as a user meets it: Tools opens it; through the sound server
// and the loopback device simulator's seeded noise of a set RMS it records a history whose
// Leq is the known level, stops, saves, and a reopened meter loads the file again; when the
// server drops cycles mid-run it stops and says the computer is too slow.
#include "support/SoundServer.h"

#include "core/MeterSettingsRecords.h"
#include "kelvo/MainFrameRules.h"
#include "spl/DlgSPL.h"
#include "spl/SplHistory.h"
#include "spl/SplLogs.h"
#include "spl/SplView.h"
#include "support/KelvoRun.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/menu.h>

#include <cmath>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <string>

wxIMPLEMENT_APP_NO_MAIN(CRtaApp);

namespace {

bool WithMeter(const std::function<void(CDlgSPL&)>& act) { return WithMeterFromTools<CDlgSPL>(kFrameSplMeter, act); }

void SetUnweighted(CDlgSPL& meter) {
    for (int id : {IDC_SPL_WEIGHTING, IDC_SPL_LEQ_WEIGHTING}) {
        auto* choice = dynamic_cast<wxChoice*>(meter.FindWindow(id));
        CHILD_CHECK_OR_EXIT(choice);
        choice->SetSelection(2);  // Z
    }
}

}  // namespace

TEST(SplMeterApp, ToolsOffersTheMeterWhichOpensWithTheStoredChoices) {
    TempFolder config;
    const int code = InKelvoRun(config, SoundServerUse::None, [&](KelvoRun& run) {
        RecordingMessages& messages = run.messages;
        CMainFrame* frame = run.frame;
        wxMenuItem* item = frame->GetMenuBar()->FindItem(kFrameSplMeter);
        CHILD_CHECK_OR_EXIT(item && item->GetItemLabel() == "&Integrating SPL meter");
        GetSplMeterSettings()->SplWeighting = 'C';
        GetSplMeterSettings()->IntegrationTime = 'S';
        CHILD_CHECK_OR_EXIT(WithMeter([](CDlgSPL& meter) {
            CHILD_CHECK_OR_EXIT(dynamic_cast<wxChoice*>(meter.FindWindow(IDC_SPL_WEIGHTING))->GetSelection() == 1);
            CHILD_CHECK_OR_EXIT(dynamic_cast<wxChoice*>(meter.FindWindow(IDC_SPL_TIME_WEIGHTING))->GetSelection() == 0);
            CHILD_CHECK_OR_EXIT(dynamic_cast<wxChoice*>(meter.FindWindow(IDC_SPL_RATE))->GetSelection() == 1);
            CHILD_CHECK_OR_EXIT(meter.GetTitle() == "SPL meter (noname.spl)");
            // An empty history refuses the statistics and the logs.
            CHILD_CHECK_OR_EXIT(!meter.Export(SplLog::SecondText, "/tmp/never.txt"));
        }));
        CHILD_CHECK_OR_EXIT(messages.shown.back() == "Load or record some data, first!");
        return 0;
    });
    EXPECT_EQ(code, 0);
}

TEST(SplMeterApp, RecordsTheSimulatorsNoiseSavesAndReopens) {
    const std::string server = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(server);
    TempFolder config;
    TempFolder files;
    const int code = InKelvoRun(config, SoundServerUse::Shared, [&](KelvoRun& run) {
        RecordingMessages& messages = run.messages;
        UseServerForMeters(server);
        const double rms = 0.05;
        const double expected = 20 * std::log10(rms) + 140;  // unweighted, flat noise
        const std::string saved = (files / "run.spl").string();
        std::uint32_t seconds = 0;
        CHILD_CHECK_OR_EXIT(WithMeter([&](CDlgSPL& meter) {
            SetUnweighted(meter);
            jacktest::Simulator source(server, {"--fir", "1", "--source-rms", "0.05", "--seed", "5", "--watch", "kelvo"});
            CHILD_CHECK_OR_EXIT(source.Ready());
            // Until the first stored second (48000 samples of noise: the Leq within 0.03 dB of
            // the set level), in a run during which the server lost no cycle.
            const bool done = RunMeterUndisturbed(
                server, meter, [] { return SplHistory().secondCount >= 1; }, messages, AtGoal::Stop, [&] {
                    CHILD_CHECK_OR_EXIT(meter.Running());
                    CHILD_CHECK_OR_EXIT(!meter.FindWindow(IDC_SPL_RATE)->IsEnabled());
                });
            CHILD_CHECK_OR_EXIT(done);
            CHILD_CHECK_OR_EXIT(meter.FindWindow(IDC_SPL_RATE)->IsEnabled());
            const CSplHistory& h = SplHistory();
            CHILD_CHECK_OR_EXIT(h.active == 0);
            CHILD_CHECK_OR_EXIT(h.fastCount == 10 * h.secondCount - 9);  // trimmed at the stop
            const float leq = h.Leq()[h.secondCount - 1];
            std::fprintf(stderr, "Leq %.3f dB over %u s, the set RMS gives %.3f dB\n", leq, h.secondCount, expected);
            CHILD_CHECK_OR_EXIT(std::fabs(leq - expected) < 0.1);
            CHILD_CHECK_OR_EXIT(std::fabs(h.Fast()[h.fastCount - 1] - expected) < 0.3);  // Fast has settled long since
            // The graph as the user sees it, for the artifacts.
            meter.View()->View().ShowAll();
            std::filesystem::create_directories(KELVO_BINARY_DIR "/artifacts");
            CHILD_CHECK_OR_EXIT(meter.View()->RenderBitmap(wxSize(900, 500)).SaveFile(KELVO_BINARY_DIR "/artifacts/spl-history.png",
                                                                          wxBITMAP_TYPE_PNG));
            CHILD_CHECK_OR_EXIT(meter.SaveFile(saved));
            CHILD_CHECK_OR_EXIT(meter.GetTitle() == "Integrating SPL meter (run.spl)");
            seconds = h.secondCount;
        }));
        // Another run's record replaces it in the process; the file brings it back.
        SplHistory().Init('A', 'A', 60, 1, 0.1);
        CHILD_CHECK_OR_EXIT(WithMeter([&](CDlgSPL& meter) {
            CHILD_CHECK_OR_EXIT(SplHistory().IsEmpty());
            const wxString before = meter.GetTitle();
            CHILD_CHECK_OR_EXIT(!meter.OpenFile((files / "missing.spl").string()));
            CHILD_CHECK_OR_EXIT(meter.GetTitle() == before);
            CHILD_CHECK_OR_EXIT(meter.OpenFile(saved));
            CHILD_CHECK_OR_EXIT(meter.GetTitle() == "SPL meter (run.spl)");
            CHILD_CHECK_OR_EXIT(SplHistory().secondCount == seconds);
            CHILD_CHECK_OR_EXIT(SplHistory().splLetter == 'Z');
            CHILD_CHECK_OR_EXIT(meter.Export(SplLog::SecondCsv, (files / "log.csv").string()));
        }));
        CHILD_CHECK_OR_EXIT(ReadWholeFile(files / "log.csv").rfind("Date, ", 0) == 0);
        CHILD_CHECK_OR_EXIT(GetSplMeterSettings()->SplWeighting == 'Z');  // closed by its title bar
        return 0;
    });
    EXPECT_EQ(code, 0);
}

TEST(SplMeterApp, AnOverrunStopsTheRunAndSaysSo) {
    const std::string server = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(server);
    TempFolder config;
    const int code = InKelvoRun(config, SoundServerUse::Shared, [&](KelvoRun& run) {
        RecordingMessages& messages = run.messages;
        UseServerForMeters(server);
        jacktest::CycleStaller staller(server);
        CHILD_CHECK_OR_EXIT(staller.Ready());
        CHILD_CHECK_OR_EXIT(WithMeter([&](CDlgSPL& meter) {
            CHILD_CHECK_OR_EXIT(RunMeterUndisturbed(
                server, meter, [&] { return meter.Session().BlockCounter() >= 2; }, messages, AtGoal::KeepRunning,
                [&] { CHILD_CHECK_OR_EXIT(meter.Running()); }));
            messages.shown.clear();
            // One cycle held far beyond its period: the server drops cycles and tells the meter.
            CHILD_CHECK_OR_EXIT(staller.Stall());
            CHILD_CHECK_OR_EXIT(WaitUntil([&] { return !meter.Running(); }, 20000));
            CHILD_CHECK_OR_EXIT(!messages.shown.empty() && messages.shown.back() == kSplOverrunMessage);
            CHILD_CHECK_OR_EXIT(meter.FindWindow(IDC_SPL_RATE)->IsEnabled());
            CHILD_CHECK_OR_EXIT(SplHistory().active == 0);
        }));
        return 0;
    });
    EXPECT_EQ(code, 0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
