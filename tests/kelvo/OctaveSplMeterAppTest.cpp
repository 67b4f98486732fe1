// Kelvo's octave SPL and noise rating meter as a user meets it: Tools opens it with the
// stored choices; files that do not load leave the record and title alone and add no
// overlay; overlays outlive the window; through the sound server and the loopback device
// simulator's seeded noise of a set RMS it measures the known wideband and band levels,
// saves, and a reopened meter loads them again; a rate the server does not run is refused;
// when its server goes away mid-run it stops and says the computer is too slow.
#include "../audio/JackTestSupport.cpp"

#include "audio/AsioWrapper.h"
#include "audio/SoundEngine.h"
#include "core/MeterSettingsRecords.h"
#include "core/SettingsRecords.h"
#include "kelvo/MainFrame.h"
#include "kelvo/MainFrameRules.h"
#include "kelvo/RtaApp.h"
#include "spl/OctaveSplDlg.h"
#include "spl/OctaveSplView.h"
#include "support/ChildProcess.h"
#include "ui/DialogHelpers.h"
#include "support/GuiWait.h"
#include "support/KelvoAppStart.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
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

COctaveSplDlg* ModalMeter() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<COctaveSplDlg*>(w); d && d->IsModal())
            return d;
    return nullptr;
}

// Opens the meter from Tools; `act` runs inside it, which is closed afterwards as by its
// title bar. True when the meter opened.
bool WithMeter(const std::function<void(COctaveSplDlg&)>& act) {
    bool opened = false;
    wxTheApp->CallAfter([&] {
        COctaveSplDlg* d = ModalMeter();
        if (!d)
            return;
        opened = true;
        act(*d);
        if (d->IsModal())
            d->CloseAndStore();
    });
    Command(kFrameOctaveSpl);
    WaitUntilIdle();
    return opened;
}

wxChoice* ChoiceOf(COctaveSplDlg& meter, int id) {
    auto* choice = dynamic_cast<wxChoice*>(meter.FindWindow(id));
    APP_CHECK(choice);
    return choice;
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

// Starts runs until one holds `blocks` blocks with the server still running: a lost server
// cycle reaches the meter as an overrun and ends a run, as it should, so a run that saw one
// is repeated.
bool RunBlocks(COctaveSplDlg& meter, int blocks, const RecordingMessages& messages) {
    for (int attempt = 0; attempt < 60; ++attempt) {
        meter.RecordReset();
        APP_CHECK(meter.Running());
        APP_CHECK(!meter.FindWindow(IDC_OCT_RATE)->IsEnabled());
        WaitUntil([&] { return meter.BlocksProcessed() >= blocks || !meter.Running(); }, 30000);
        if (meter.BlocksProcessed() >= blocks && meter.Running())
            return true;
        std::fprintf(stderr, "attempt %d: %d blocks, %s\n", attempt, meter.BlocksProcessed(),
                     messages.shown.empty() ? "no message" : messages.shown.back().c_str());
    }
    return false;
}

}  // namespace

TEST(OctaveSplMeterApp, ToolsOffersTheMeterAndFilesThatDoNotLoadChangeNothing) {
    TempFolder config;
    TempFolder files;
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        APP_CHECK(StartApplication(app));
        CMainFrame* frame = CMainFrame::Get();
        wxMenuItem* item = frame->GetMenuBar()->FindItem(kFrameOctaveSpl);
        APP_CHECK(item && item->GetItemLabel() == "&Octave SPL and Noise Rating");
        GetOctSplSettings()->Weighting = 'C';
        GetOctSplSettings()->NoiseRatingType = 2;
        const std::string saved = (files / "quiet.oc1").string();
        const std::string junk = (files / "junk.oc1").string();
        WriteWholeFile(junk, "not an octave file at all");
        APP_CHECK(WithMeter([&](COctaveSplDlg& meter) {
            APP_CHECK(ChoiceOf(meter, IDC_OCT_WEIGHTING)->GetSelection() == 1);
            APP_CHECK(ChoiceOf(meter, IDC_OCT_RATE)->GetSelection() == 1);
            APP_CHECK(meter.GetTitle() == "Octave SPL (Untitled.oc1)");
            // A fresh record under NC rates below the lowest curve.
            meter.SetScheme(2);
            APP_CHECK(meter.RatingText()->GetText() == "NC < 15");
            for (int k = 0; k < 10; ++k) meter.Meter().data.bandLevel[k] = 50 - 2 * k;
            meter.Meter().data.ComputeAllRatings();
            APP_CHECK(meter.SaveFile(saved));
            APP_CHECK(meter.GetTitle() == "Octave SPL (quiet.oc1)");
            // Refused files leave the record and the title, and add no overlay.
            meter.Meter().data.bandLevel[0] = 99;
            APP_CHECK(!meter.OpenFile(junk));
            APP_CHECK(!meter.OpenFile((files / "missing.oc1").string()));
            APP_CHECK(meter.GetTitle() == "Octave SPL (quiet.oc1)");
            APP_CHECK(meter.Meter().data.bandLevel[0] == 99);
            APP_CHECK(!meter.LoadOverlay(junk));
            APP_CHECK(GetOctSplOverlayArray().Count() == 0);
            APP_CHECK(meter.LoadOverlay(saved));
            APP_CHECK(GetOctSplOverlayArray().Count() == 1);
            APP_CHECK(GetOctSplOverlayArray().At(0).name == "quiet.oc1");
        }));
        APP_CHECK(messages.shown.size() == 3);
        APP_CHECK(messages.shown[0] == "Bad .oc1 file signature");
        // The overlay outlives the window; opening the file brings the levels back, and
        // averaging with the equal overlay leaves them as they are.
        APP_CHECK(WithMeter([&](COctaveSplDlg& meter) {
            APP_CHECK(GetOctSplOverlayArray().Count() == 1);
            APP_CHECK(meter.OpenFile(saved));
            APP_CHECK(meter.GetTitle() == "Octave SPL (quiet.oc1)");
            APP_CHECK(meter.Meter().data.bandLevel[3] == 44);
            APP_CHECK(meter.AverageWithOverlays());
            APP_CHECK(std::fabs(meter.Meter().data.bandLevel[3] - 44) < 1e-9);
            APP_CHECK(GetOctSplOverlayArray().Count() == 0);
        }));
        APP_CHECK(GetOctSplSettings()->NoiseRatingType == 2);
        frame->Destroy();
        app->OnExit();
        return 0;
    });
    EXPECT_EQ(code, 0);
}

TEST(OctaveSplMeterApp, MeasuresTheSimulatorsNoiseSavesAndReopens) {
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
        const double wideband = 20 * std::log10(rms) + 140;  // unweighted, flat noise
        // White noise puts the share of its power that a band is wide (0.707 fc) below half
        // the rate into the band; the band filter's noise bandwidth is that of its sixth-order
        // Butterworth shape, (pi / 6) / sin(pi / 6) times the octave: +0.20 dB.
        const double kPi = 3.14159265358979323846;
        const double band1k = wideband + 10 * std::log10(1000 * (std::sqrt(2.0) - 1 / std::sqrt(2.0)) / 24000) +
                              10 * std::log10((kPi / 6) / std::sin(kPi / 6));
        const std::string saved = (files / "noise.oc1").string();
        COctaveSplData measured;
        APP_CHECK(WithMeter([&](COctaveSplDlg& meter) {
            ChoiceOf(meter, IDC_OCT_WEIGHTING)->SetSelection(2);       // Z
            // The mean over the whole run: a short run on a loaded server reads the noise
            // within 0.02 dB wideband and 0.15 dB (one deviation) in the 1 kHz octave.
            ChoiceOf(meter, IDC_OCT_TIME_WEIGHTING)->SetSelection(3);
            dynamic_cast<wxTextCtrl*>(meter.FindWindow(IDC_OCT_USER_TIME))->ChangeValue("10");
            // 44.1 kHz on the 48 kHz server is refused, and the meter stays idle.
            ChoiceOf(meter, IDC_OCT_RATE)->SetSelection(0);
            messages.shown.clear();
            meter.RecordReset();
            APP_CHECK(!meter.Running());
            APP_CHECK(!messages.shown.empty());
            APP_CHECK(meter.FindWindow(IDC_OCT_RATE)->IsEnabled());
            ChoiceOf(meter, IDC_OCT_RATE)->SetSelection(1);

            jacktest::Simulator source(server, {"--fir", "1", "--source-rms", "0.05", "--seed", "7", "--watch", "kelvo"});
            APP_CHECK(source.Ready());
            APP_CHECK(RunBlocks(meter, 12, messages));
            meter.Stop();
            APP_CHECK(meter.FindWindow(IDC_OCT_RATE)->IsEnabled());
            const COctaveSplData& r = meter.Meter().data;
            std::fprintf(stderr, "wideband %.3f dB (set %.3f), 1 kHz band %.3f dB (white noise %.3f)\n", r.widebandLevel,
                         wideband, r.bandLevel[5], band1k);
            APP_CHECK(std::fabs(r.widebandLevel - wideband) < 0.1);
            APP_CHECK(std::fabs(r.bandLevel[5] - band1k) < 0.5);
            APP_CHECK(r.weighting == 'Z');
            APP_CHECK(r.intgTime == 10.0);
            APP_CHECK(meter.SplText()->GetText().StartsWith("LZ "));
            std::filesystem::create_directories(KELVO_BINARY_DIR "/artifacts");
            APP_CHECK(meter.View()->RenderBitmap(wxSize(900, 500))
                          .SaveFile(KELVO_BINARY_DIR "/artifacts/octave-spl.png", wxBITMAP_TYPE_PNG));
            APP_CHECK(meter.SaveFile(saved));
            measured = r;
        }));
        APP_CHECK(WithMeter([&](COctaveSplDlg& meter) {
            APP_CHECK(meter.OpenFile(saved));
            APP_CHECK(meter.GetTitle() == "Octave SPL (noise.oc1)");
            for (int k = 0; k < 10; ++k) APP_CHECK(meter.Meter().data.bandLevel[k] == measured.bandLevel[k]);
            APP_CHECK(meter.Meter().data.widebandLevel == measured.widebandLevel);
            APP_CHECK(meter.Meter().data.nr == measured.nr);
        }));
        APP_CHECK(GetOctSplSettings()->Weighting == 'Z');  // closed by its title bar
        SoundCloseInputIfOpen();
        SoundSetDriverType(0);
        frame->Destroy();
        app->OnExit();
        return 0;
    });
    EXPECT_EQ(code, 0);
}

TEST(OctaveSplMeterApp, AnOverrunStopsTheRunAndSaysSo) {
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
        APP_CHECK(WithMeter([&](COctaveSplDlg& meter) {
            APP_CHECK(RunBlocks(meter, 2, messages));
            messages.shown.clear();
            privateServer.Kill();
            APP_CHECK(WaitUntil([&] { return !meter.Running(); }, 20000));
            APP_CHECK(!messages.shown.empty() && messages.shown.back() == kOctaveMeterOverrunMessage);
            APP_CHECK(meter.FindWindow(IDC_OCT_RATE)->IsEnabled());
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
