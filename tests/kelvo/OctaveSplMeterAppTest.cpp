// Kelvo's octave SPL and noise rating meter as a user meets it: Tools opens it with the
// stored choices; files that do not load leave the record and title alone and add no
// overlay; overlays outlive the window; through the sound server and the loopback device
// simulator's seeded noise of a set RMS it measures the known wideband and band levels,
// saves, and a reopened meter loads them again; a rate the server does not run is refused;
// when the server drops cycles mid-run it stops and says the computer is too slow.
#include "support/SoundServer.h"
#include "BandMeterAppTestSupport.h"

#include "core/MeterSettingsRecords.h"
#include "kelvo/MainFrameRules.h"
#include "spl/OctaveSplDlg.h"
#include "spl/OctaveSplView.h"
#include "support/KelvoRun.h"
#include "ui/DialogHelpers.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

wxIMPLEMENT_APP_NO_MAIN(CRtaApp);

namespace {

bool WithMeter(const std::function<void(COctaveSplDlg&)>& act) {
    return WithMeterFromTools<COctaveSplDlg>(kFrameOctaveSpl, act);
}

}  // namespace

TEST(OctaveSplMeterApp, ToolsOffersTheMeterAndFilesThatDoNotLoadChangeNothing) {
    TempFolder config;
    TempFolder files;
    const int code = InKelvoRun(config, SoundServerUse::None, [&](KelvoRun& run) {
        RecordingMessages& messages = run.messages;
        CMainFrame* frame = run.frame;
        wxMenuItem* item = frame->GetMenuBar()->FindItem(kFrameOctaveSpl);
        CHILD_CHECK_OR_EXIT(item && item->GetItemLabel() == "&Octave SPL and Noise Rating");
        GetOctSplSettings()->Weighting = 'C';
        GetOctSplSettings()->NoiseRatingType = 2;
        const std::string saved = (files / "quiet.oc1").string();
        const std::string junk = (files / "junk.oc1").string();
        WriteWholeFile(junk, "not an octave file at all");
        CHILD_CHECK_OR_EXIT(WithMeter([&](COctaveSplDlg& meter) {
            CHILD_CHECK_OR_EXIT(ChoiceOf(meter, IDC_OCT_WEIGHTING)->GetSelection() == 1);
            CHILD_CHECK_OR_EXIT(ChoiceOf(meter, IDC_OCT_RATE)->GetSelection() == 1);
            CHILD_CHECK_OR_EXIT(meter.GetTitle() == "Octave SPL (Untitled.oc1)");
            // A fresh record under NC rates below the lowest curve.
            meter.SetScheme(2);
            CHILD_CHECK_OR_EXIT(meter.RatingText()->GetText() == "NC < 15");
            for (int k = 0; k < 10; ++k) meter.Meter().data.bandLevel[k] = 50 - 2 * k;
            meter.Meter().data.ComputeAllRatings();
            CHILD_CHECK_OR_EXIT(meter.SaveFile(saved));
            CHILD_CHECK_OR_EXIT(meter.GetTitle() == "Octave SPL (quiet.oc1)");
            // Refused files leave the record and the title, and add no overlay.
            meter.Meter().data.bandLevel[0] = 99;
            CHILD_CHECK_OR_EXIT(!meter.OpenFile(junk));
            CHILD_CHECK_OR_EXIT(!meter.OpenFile((files / "missing.oc1").string()));
            CHILD_CHECK_OR_EXIT(meter.GetTitle() == "Octave SPL (quiet.oc1)");
            CHILD_CHECK_OR_EXIT(meter.Meter().data.bandLevel[0] == 99);
            CHILD_CHECK_OR_EXIT(!meter.LoadOverlay(junk));
            CHILD_CHECK_OR_EXIT(GetOctSplOverlayArray().Count() == 0);
            CHILD_CHECK_OR_EXIT(meter.LoadOverlay(saved));
            CHILD_CHECK_OR_EXIT(GetOctSplOverlayArray().Count() == 1);
            CHILD_CHECK_OR_EXIT(GetOctSplOverlayArray().At(0).name == "quiet.oc1");
        }));
        CHILD_CHECK_OR_EXIT(messages.shown.size() == 3);
        CHILD_CHECK_OR_EXIT(messages.shown[0] == "Bad .oc1 file signature");
        // The overlay outlives the window; opening the file brings the levels back, and
        // averaging with the equal overlay leaves them as they are.
        CHILD_CHECK_OR_EXIT(WithMeter([&](COctaveSplDlg& meter) {
            CHILD_CHECK_OR_EXIT(GetOctSplOverlayArray().Count() == 1);
            CHILD_CHECK_OR_EXIT(meter.OpenFile(saved));
            CHILD_CHECK_OR_EXIT(meter.GetTitle() == "Octave SPL (quiet.oc1)");
            CHILD_CHECK_OR_EXIT(meter.Meter().data.bandLevel[3] == 44);
            CHILD_CHECK_OR_EXIT(meter.AverageWithOverlays());
            CHILD_CHECK_OR_EXIT(std::fabs(meter.Meter().data.bandLevel[3] - 44) < 1e-9);
            CHILD_CHECK_OR_EXIT(GetOctSplOverlayArray().Count() == 0);
        }));
        CHILD_CHECK_OR_EXIT(GetOctSplSettings()->NoiseRatingType == 2);
        return 0;
    });
    EXPECT_EQ(code, 0);
}

TEST(OctaveSplMeterApp, MeasuresTheSimulatorsNoiseSavesAndReopens) {
    const std::string server = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(server);
    TempFolder config;
    TempFolder files;
    const int code = InKelvoRun(config, SoundServerUse::Shared, [&](KelvoRun& run) {
        RecordingMessages& messages = run.messages;
        UseServerForMeters(server);
        const double wideband = SeededNoiseWideband();
        constexpr int kBlocks = 12;
        const std::string saved = (files / "noise.oc1").string();
        COctaveSplData measured;
        CHILD_CHECK_OR_EXIT(WithMeter([&](COctaveSplDlg& meter) {
            ChoiceOf(meter, IDC_OCT_WEIGHTING)->SetSelection(2);       // Z
            // The mean over the whole run: a short run on a loaded server reads the noise
            // within 0.02 dB wideband and 0.15 dB (one deviation) in the 1 kHz octave.
            ChoiceOf(meter, IDC_OCT_TIME_WEIGHTING)->SetSelection(3);
            dynamic_cast<wxTextCtrl*>(meter.FindWindow(IDC_OCT_USER_TIME))->ChangeValue("10");
            // 44.1 kHz on the 48 kHz server is refused, and the meter stays idle.
            ChoiceOf(meter, IDC_OCT_RATE)->SetSelection(0);
            messages.shown.clear();
            meter.RecordReset();
            CHILD_CHECK_OR_EXIT(!meter.Running());
            CHILD_CHECK_OR_EXIT(!messages.shown.empty());
            CHILD_CHECK_OR_EXIT(meter.FindWindow(IDC_OCT_RATE)->IsEnabled());
            ChoiceOf(meter, IDC_OCT_RATE)->SetSelection(1);

            jacktest::Simulator source(server, SeededNoiseArguments());
            CHILD_CHECK_OR_EXIT(source.Ready());
            CHILD_CHECK_OR_EXIT(RunBlocks(server, meter, kBlocks, IDC_OCT_RATE, messages));
            CHILD_CHECK_OR_EXIT(meter.FindWindow(IDC_OCT_RATE)->IsEnabled());
            const COctaveSplData& r = meter.Meter().data;
            std::fprintf(stderr, "wideband %.3f dB (set %.3f)\n", r.widebandLevel, wideband);
            CHILD_CHECK_OR_EXIT(std::fabs(r.widebandLevel - wideband) < 0.1);
            // The octaves from 1 kHz up to 8 kHz (the 16 kHz octave is not class 1 at 48 kHz).
            CHILD_CHECK_OR_EXIT(BandLevelsWithinScatter(
                r.bandFreq, 5, 8, 1, kBlocks / 10.0, 0, [&](int k) { return r.bandLevel[k]; },
                [&](int k) { return SeededNoiseBand(r.bandFreq[k], 1); }));
            CHILD_CHECK_OR_EXIT(r.weighting == 'Z');
            CHILD_CHECK_OR_EXIT(r.intgTime == 10.0);
            CHILD_CHECK_OR_EXIT(meter.SplText()->GetText().StartsWith("LZ "));
            std::filesystem::create_directories(KELVO_BINARY_DIR "/artifacts");
            CHILD_CHECK_OR_EXIT(meter.View()->RenderBitmap(wxSize(900, 500))
                          .SaveFile(KELVO_BINARY_DIR "/artifacts/octave-spl.png", wxBITMAP_TYPE_PNG));
            CHILD_CHECK_OR_EXIT(meter.SaveFile(saved));
            measured = r;
        }));
        CHILD_CHECK_OR_EXIT(WithMeter([&](COctaveSplDlg& meter) {
            CHILD_CHECK_OR_EXIT(meter.OpenFile(saved));
            CHILD_CHECK_OR_EXIT(meter.GetTitle() == "Octave SPL (noise.oc1)");
            for (int k = 0; k < 10; ++k) CHILD_CHECK_OR_EXIT(meter.Meter().data.bandLevel[k] == measured.bandLevel[k]);
            CHILD_CHECK_OR_EXIT(meter.Meter().data.widebandLevel == measured.widebandLevel);
            CHILD_CHECK_OR_EXIT(meter.Meter().data.nr == measured.nr);
        }));
        CHILD_CHECK_OR_EXIT(GetOctSplSettings()->Weighting == 'Z');  // closed by its title bar
        return 0;
    });
    EXPECT_EQ(code, 0);
}

TEST(OctaveSplMeterApp, AnOverrunStopsTheRunAndSaysSo) {
    const std::string server = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(server);
    TempFolder config;
    const int code = InKelvoRun(config, SoundServerUse::Shared, [&](KelvoRun& run) {
        RecordingMessages& messages = run.messages;
        UseServerForMeters(server);
        jacktest::CycleStaller staller(server);
        CHILD_CHECK_OR_EXIT(staller.Ready());
        CHILD_CHECK_OR_EXIT(WithMeter([&](COctaveSplDlg& meter) {
            CHILD_CHECK_OR_EXIT(RunBlocks(server, meter, 2, IDC_OCT_RATE, messages, AtGoal::KeepRunning));
            messages.shown.clear();
            // One cycle held far beyond its period: the server drops cycles and tells the meter.
            CHILD_CHECK_OR_EXIT(staller.Stall());
            CHILD_CHECK_OR_EXIT(WaitUntil([&] { return !meter.Running(); }, 20000));
            CHILD_CHECK_OR_EXIT(!messages.shown.empty() && messages.shown.back() == kOctaveMeterOverrunMessage);
            CHILD_CHECK_OR_EXIT(meter.FindWindow(IDC_OCT_RATE)->IsEnabled());
        }));
        return 0;
    });
    EXPECT_EQ(code, 0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
