// Kelvo's integrating SPL meter as a user meets it: Tools opens it; through the sound server
// and the loopback device simulator's seeded noise of a set RMS it records a history whose
// Leq is the known level, stops, saves, and a reopened meter loads the file again; when its
// server goes away mid-run it stops and says the computer is too slow.
#include "../audio/JackTestSupport.cpp"

#include "audio/AsioWrapper.h"
#include "audio/SoundEngine.h"
#include "core/MeterSettingsRecords.h"
#include "core/SettingsRecords.h"
#include "kelvo/MainFrame.h"
#include "kelvo/MainFrameRules.h"
#include "kelvo/RtaApp.h"
#include "spl/DlgSPL.h"
#include "spl/SplHistory.h"
#include "spl/SplLogs.h"
#include "spl/SplView.h"
#include "support/ChildProcess.h"
#include "support/GuiWait.h"
#include "support/KelvoAppStart.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/menu.h>

#include <cmath>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>

wxIMPLEMENT_APP_NO_MAIN(CRtaApp);

// Inside the windows' event loops there is no test body to return from: a failed check ends
// the child process at once, with its line on standard error.
#define APP_CHECK(condition)                                                                     \
    do {                                                                                         \
        if (!(condition)) {                                                                      \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::fflush(nullptr);                                                                \
            _exit(1);                                                                            \
        }                                                                                        \
    } while (0)

namespace {

void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(CMainFrame::Get());
    CMainFrame::Get()->ProcessWindowEvent(event);
}

CDlgSPL* ModalMeter() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<CDlgSPL*>(w); d && d->IsModal())
            return d;
    return nullptr;
}

// Opens the meter from Tools; `act` runs inside it, which is closed afterwards by its
// title bar (the choices go back to the settings). True when the meter opened.
bool WithMeter(const std::function<void(CDlgSPL&)>& act) {
    bool opened = false;
    wxTheApp->CallAfter([&] {
        CDlgSPL* d = ModalMeter();
        if (!d)
            return;
        opened = true;
        act(*d);
        if (d->IsModal())
            d->CloseAndStore();
    });
    Command(kFrameSplMeter);
    WaitUntilIdle();
    return opened;
}

void UseServer(const std::string& name) {
    const int index = jacktest::DriverIndexOf(name);
    APP_CHECK(index >= 0);
    SoundSetDriverType(1);
    AsioSetDevice(index, 0, 0);
    DeviceSettings& device = *GetDeviceSettings();
    device.PcmFormat = 5;
    device.LineInFSmV = 1000;
    device.ExtLeftGain = 1;
    device.MicSens = 5;  // 140 dB SPL at full scale
    device.MicChannel = 0;
}

void SetUnweighted(CDlgSPL& meter) {
    for (int id : {IDC_SPL_WEIGHTING, IDC_SPL_LEQ_WEIGHTING}) {
        auto* choice = dynamic_cast<wxChoice*>(meter.FindWindow(id));
        APP_CHECK(choice);
        choice->SetSelection(2);  // Z
    }
}

}  // namespace

TEST(SplMeterApp, ToolsOffersTheMeterWhichOpensWithTheStoredChoices) {
    TempFolder config;
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        APP_CHECK(StartApplication(app));
        CMainFrame* frame = CMainFrame::Get();
        wxMenuItem* item = frame->GetMenuBar()->FindItem(kFrameSplMeter);
        APP_CHECK(item && item->GetItemLabel() == "&Integrating SPL meter");
        GetSplMeterSettings()->SplWeighting = 'C';
        GetSplMeterSettings()->IntegrationTime = 'S';
        APP_CHECK(WithMeter([](CDlgSPL& meter) {
            APP_CHECK(dynamic_cast<wxChoice*>(meter.FindWindow(IDC_SPL_WEIGHTING))->GetSelection() == 1);
            APP_CHECK(dynamic_cast<wxChoice*>(meter.FindWindow(IDC_SPL_TIME_WEIGHTING))->GetSelection() == 0);
            APP_CHECK(dynamic_cast<wxChoice*>(meter.FindWindow(IDC_SPL_RATE))->GetSelection() == 1);
            APP_CHECK(meter.GetTitle() == "SPL meter (noname.spl)");
            // An empty history refuses the statistics and the logs.
            APP_CHECK(!meter.Export(SplLog::SecondText, "/tmp/never.txt"));
        }));
        APP_CHECK(messages.shown.back() == "Load or record some data, first!");
        frame->Destroy();
        app->OnExit();
        return 0;
    });
    EXPECT_EQ(code, 0);
}

TEST(SplMeterApp, RecordsTheSimulatorsNoiseSavesAndReopens) {
    const std::string server = jacktest::SharedServer();
    if (server.empty())
        GTEST_SKIP() << "no sound server is reachable (the test script starts one)";
    TempFolder config;
    TempFolder files;
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        jacktest::SharedServerLock lock;
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        APP_CHECK(StartApplication(app));
        CMainFrame* frame = CMainFrame::Get();
        UseServer(server);
        const double rms = 0.05;
        const double expected = 20 * std::log10(rms) + 140;  // unweighted, flat noise
        const std::string saved = (files / "run.spl").string();
        std::uint32_t seconds = 0;
        APP_CHECK(WithMeter([&](CDlgSPL& meter) {
            SetUnweighted(meter);
            jacktest::Simulator source(server, {"--fir", "1", "--source-rms", "0.05", "--seed", "5", "--watch", "kelvo"});
            APP_CHECK(source.Ready());
            // A lost server cycle reaches the meter as an overrun and ends the run, as it
            // should: a few tries on a loaded machine, each until the first stored second
            // (48000 samples of noise: the Leq within 0.03 dB of the set level).
            bool done = false;
            for (int attempt = 0; attempt < 60 && !done; ++attempt) {
                meter.RecordReset();
                APP_CHECK(meter.Running());
                APP_CHECK(!meter.FindWindow(IDC_SPL_RATE)->IsEnabled());
                WaitUntil([&] { return SplHistory().secondCount >= 1 || !meter.Running(); }, 30000);
                done = SplHistory().secondCount >= 1 && meter.Running();
                if (!done)
                    std::fprintf(stderr, "attempt %d: %u s stored, %s\n", attempt, SplHistory().secondCount,
                                 messages.shown.empty() ? "no message" : messages.shown.back().c_str());
                meter.Stop();
            }
            APP_CHECK(done);
            APP_CHECK(meter.FindWindow(IDC_SPL_RATE)->IsEnabled());
            const CSplHistory& h = SplHistory();
            APP_CHECK(h.active == 0);
            APP_CHECK(h.fastCount == 10 * h.secondCount - 9);  // trimmed at the stop
            const float leq = h.Leq()[h.secondCount - 1];
            std::fprintf(stderr, "Leq %.3f dB over %u s, the set RMS gives %.3f dB\n", leq, h.secondCount, expected);
            APP_CHECK(std::fabs(leq - expected) < 0.1);
            APP_CHECK(std::fabs(h.Fast()[h.fastCount - 1] - expected) < 0.3);  // Fast has settled long since
            // The graph as the user sees it, for the artifacts.
            meter.View()->View().ShowAll();
            std::filesystem::create_directories(KELVO_BINARY_DIR "/artifacts");
            APP_CHECK(meter.View()->RenderBitmap(wxSize(900, 500)).SaveFile(KELVO_BINARY_DIR "/artifacts/spl-history.png",
                                                                          wxBITMAP_TYPE_PNG));
            APP_CHECK(meter.SaveFile(saved));
            APP_CHECK(meter.GetTitle() == "Integrating SPL meter (run.spl)");
            seconds = h.secondCount;
        }));
        // Another run's record replaces it in the process; the file brings it back.
        SplHistory().Init('A', 'A', 60, 1, 0.1);
        APP_CHECK(WithMeter([&](CDlgSPL& meter) {
            APP_CHECK(SplHistory().IsEmpty());
            const wxString before = meter.GetTitle();
            APP_CHECK(!meter.OpenFile((files / "missing.spl").string()));
            APP_CHECK(meter.GetTitle() == before);
            APP_CHECK(meter.OpenFile(saved));
            APP_CHECK(meter.GetTitle() == "SPL meter (run.spl)");
            APP_CHECK(SplHistory().secondCount == seconds);
            APP_CHECK(SplHistory().splLetter == 'Z');
            APP_CHECK(meter.Export(SplLog::SecondCsv, (files / "log.csv").string()));
        }));
        APP_CHECK(ReadWholeFile(files / "log.csv").rfind("Date, ", 0) == 0);
        APP_CHECK(GetSplMeterSettings()->SplWeighting == 'Z');  // closed by its title bar
        SoundCloseInputIfOpen();
        SoundSetDriverType(0);
        frame->Destroy();
        app->OnExit();
        return 0;
    });
    EXPECT_EQ(code, 0);
}

TEST(SplMeterApp, AnOverrunStopsTheRunAndSaysSo) {
    const std::string server = jacktest::SharedServer();
    if (server.empty())
        GTEST_SKIP() << "no sound server is reachable (the test script starts one)";
    TempFolder config;
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        jacktest::SharedServerLock lock;
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        APP_CHECK(StartApplication(app));
        CMainFrame* frame = CMainFrame::Get();
        jacktest::PrivateServer privateServer;
        APP_CHECK(privateServer.Running());
        UseServer(privateServer.Name());
        APP_CHECK(WithMeter([&](CDlgSPL& meter) {
            // A lost cycle of the loaded server ends a run by itself; start again until one runs.
            bool running = false;
            for (int attempt = 0; attempt < 30 && !running; ++attempt) {
                meter.RecordReset();
                APP_CHECK(meter.Running());
                WaitUntil([&] { return meter.Session().BlockCounter() >= 2 || !meter.Running(); }, 20000);
                running = meter.Running() && meter.Session().BlockCounter() >= 2;
            }
            APP_CHECK(running);
            messages.shown.clear();
            privateServer.Kill();
            APP_CHECK(WaitUntil([&] { return !meter.Running(); }, 20000));
            APP_CHECK(!messages.shown.empty() && messages.shown.back() == kSplOverrunMessage);
            APP_CHECK(meter.FindWindow(IDC_SPL_RATE)->IsEnabled());
            APP_CHECK(SplHistory().active == 0);
        }));
        SoundCloseInputIfOpen();
        SoundSetDriverType(0);
        frame->Destroy();
        app->OnExit();
        return 0;
    });
    EXPECT_EQ(code, 0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
