// Kelvo as a whole through the sound server: measure with MLS through the loopback
// simulator, open the single- and dual-gated smoothed frequency-response windows from the
// Analysis menu and compare the magnitude they show with the simulator's response smoothed by
// the reference script (fixtures/make_fr_reference.py) above the time-bandwidth limit; save
// and reload overlays through the window; a repeated measurement marks the document modified.
#include "support/SoundServer.h"

#include "audio/SoundEngine.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "fr/FrDlg.h"
#include "ir/PirCommandIds.h"
#include "ir/PirView.h"
#include "ir/RtaDoc.h"
#include "kelvo/MainFrame.h"
#include "kelvo/RtaApp.h"
#include "support/ChildProcess.h"
#include "support/FrameCommands.h"
#include "support/GuiWait.h"
#include "support/KelvoAppStart.h"
#include "support/RecordingMessages.h"
#include "support/SweepMeasurement.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/menu.h>

#include <cmath>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

wxIMPLEMENT_APP_NO_MAIN(CRtaApp);

namespace {

// The reference magnitude of the simulator's response for an FFT length.
bool ReadReference(int fft, std::vector<double>* freq, std::vector<double>* level) {
    std::ifstream in(KELVO_FIXTURE_DIR "/simulator_reference.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        int n = 0, b = 0, count = 0;
        if (!(words >> word >> n >> b >> count) || word != "simulator" || n != fft)
            continue;
        for (int i = 0; i < count && std::getline(in, line); ++i) {
            double f = 0, v = 0;
            std::istringstream(line) >> f >> v;
            freq->push_back(f);
            level->push_back(v);
        }
        return true;
    }
    return false;
}

// Opens the window with `command` and hands it to `inspect` while it is open; false when
// no window opened.
bool WithWindow(int command, const std::function<void(CFrDlg&)>& inspect) {
    return WithCommandDialog<CFrDlg>(command, [&](CFrDlg& window) {
        window.View()->Redraw();
        inspect(window);
    });
}

// The largest difference from the reference at and above the resolution frequency.
double LargestDeviation(const FrResponse& r, int fft, int* compared) {
    std::vector<double> freq, level;
    if (!ReadReference(fft, &freq, &level) || static_cast<int>(freq.size()) != r.Count())
        return 1e9;
    double worst = 0;
    *compared = 0;
    for (int i = 0; i < r.Count(); ++i) {
        if (freq[i] < r.ResolutionFrequency() || std::fabs(r.Freq()[i] - freq[i]) > 1e-3 * freq[i])
            continue;
        worst = std::max(worst, std::fabs(r.Magnitude()[i] - level[i]));
        ++*compared;
    }
    return worst;
}

}  // namespace

TEST(FrWindowApp, MeasuredResponseInBothWindowsMatchesTheSimulator) {
    const std::string server = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(server);
    TempFolder config;
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        jacktest::SharedServerLock lock;
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        CMainFrame* frame = CMainFrame::Get();
        frame->SetSize(wxSize(1000, 700));
        const int index = jacktest::DriverIndexOf(server);
        CHILD_CHECK(index >= 0);
        UseServerForMls(server, 32767, 48000);  // the dual gate at 48 kHz needs 16384 samples after the cursor
        app->LastMeasurementPage = 2;

        const std::vector<double> h = {0.5, 0.2, -0.15, 0.08, 0.04, -0.03};
        const int at[] = {0, 1, 57, 180, 181, 430};
        std::vector<double> fir(431, 0.0);
        for (int i = 0; i < 6; ++i)
            fir[static_cast<std::size_t>(at[i])] = h[static_cast<std::size_t>(i)];
        jacktest::Simulator simulator(server, {"--fir", SimulatorFirArgument(fir), "--watch", "kelvo"});
        CHILD_CHECK(simulator.Ready());

        // Both windows are on the Analysis menu.
        wxMenuBar* menus = frame->GetMenuBar();
        CHILD_CHECK(menus->FindItem(kFramePirSmoothedFr) != nullptr);
        CHILD_CHECK(menus->FindItem(kFramePirDualGatedFr) != nullptr);

        CPirView* view = CurrentPirView(app);
        auto* doc = wxDynamicCast(view->GetDocument(), CRtaDoc);
        // A lost server cycle on a loaded machine spoils a measurement: only one during which
        // the server lost no cycle is judged.
        CHILD_CHECK(MeasureUndisturbed(server, [] { return MeasureWithMlsPage([] { FrameCommand(172); }); }));
        CHILD_CHECK(doc->Header.NumSamples == 32767);
        CHILD_CHECK(view->Model().PeakIndex() == 300);
        CHILD_CHECK(std::fabs(doc->Samples[357] - (-0.15)) < 1e-3);
        KeyOnPirGraph(view, WXK_HOME);
        CHILD_CHECK(view->Model().Cursor() == 300);

        double single = 1e9, dual = 1e9;
        int singlePoints = 0, dualPoints = 0;
        const std::string overlays = (config.Path() / "overlays.sfo").string();
        CHILD_CHECK(WithWindow(kFramePirSmoothedFr, [&](CFrDlg& window) {
            single = LargestDeviation(window.Fr().Response(), 4096, &singlePoints);
            // Overlays saved and loaded again through the window's commands.
            window.AskPath = [&](const wxString&, const wxString&, const wxString&, bool) { return overlays; };
            for (int id : {ID_FR_SET_OVERLAY, ID_FR_SET_OVERLAY, ID_FR_SAVE_OVERLAYS, ID_FR_DELETE_ALL_OVERLAYS,
                           ID_FR_LOAD_OVERLAYS}) {
                wxCommandEvent event(wxEVT_MENU, id);
                window.ProcessWindowEvent(event);
            }
        }));
        std::fprintf(stderr, "single gate: largest deviation %.4f dB over %d points\n", single, singlePoints);
        CHILD_CHECK(singlePoints > 700 && single < 0.1);
        CHILD_CHECK(GetFrOverlayArray(1)->size() == 2);
        CHILD_CHECK(GetPirAnalysisSettings()->DualGate == 0);

        CHILD_CHECK(WithWindow(kFramePirDualGatedFr, [&](CFrDlg& window) {
            dual = LargestDeviation(window.Fr().Response(), 16384, &dualPoints);
        }));
        std::fprintf(stderr, "dual gate: largest deviation %.4f dB over %d points\n", dual, dualPoints);
        CHILD_CHECK(dualPoints > 450 && dual < 0.1);  // above 50 Hz
        CHILD_CHECK(GetPirAnalysisSettings()->DualGate == 1);
        CHILD_CHECK(GetPirAnalysisSettings()->GateLength == 960);

        // A repeated measurement from the window is a record that exists nowhere else.
        CHILD_CHECK(doc->OnSaveDocument((config.Path() / "saved.pir").string()));
        CHILD_CHECK(!doc->IsModified());
        bool repeated = false;
        CHILD_CHECK(WithWindow(kFramePirSmoothedFr, [&](CFrDlg& window) {
            repeated = MeasureUndisturbed(server, [&] {
                return MeasureWithMlsPage([&] {
                    wxCommandEvent event(wxEVT_MENU, ID_FR_REPEAT);
                    window.ProcessWindowEvent(event);
                });
            });
        }));
        CHILD_CHECK(repeated);
        CHILD_CHECK(doc->IsModified());
        CHILD_CHECK(messages.shown.empty());

        CloseSoundAndExit(app);
        return 0;
    });
    EXPECT_EQ(code, 0);
}

// Without a sound server: a signal record keeps the single-gated command (it opens the
// record's spectrum), and the dual-gated command refuses it with the analysis message.
TEST(FrWindowApp, SignalRecordIsRefusedByTheDualGatedCommand) {
    TempFolder config;
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        wxInitAllImageHandlers();
        CMainFrame* frame = CMainFrame::Get();
        CPirView* view = CurrentPirView(app);
        auto* doc = wxDynamicCast(view->GetDocument(), CRtaDoc);
        PirHeader header = doc->Header;
        header.NumSamples = 20000;
        header.SampleRate = 48000;
        header.SampleRateKHz = 48;
        std::vector<float> samples(20000, 0.0f);
        samples[300] = 1;
        header.RecordKind = kRecordSignal;
        view->SetDocumentRecord(header, samples.data(), 0.1f, 0.1f);
        wxUpdateUIEvent update(kFramePirSmoothedFr);
        update.SetEventObject(frame);
        frame->ProcessWindowEvent(update);
        CHILD_CHECK(update.GetSetEnabled() && update.GetEnabled());
        FrameCommand(kFramePirDualGatedFr);
        CHILD_CHECK(messages.shown == std::vector<std::string>{"To use this analysis, record or import impulse response file!"});

        header.RecordKind = kRecordImpulseResponse;
        view->SetDocumentRecord(header, samples.data(), 0.1f, 0.1f);
        wxUpdateUIEvent again(kFramePirSmoothedFr);
        again.SetEventObject(frame);
        frame->ProcessWindowEvent(again);
        CHILD_CHECK(again.GetEnabled());
        // A measured response opens the window; its picture is kept among the artefacts.
        doc->Modify(false);
        CHILD_CHECK(app->DocManager()->CreateDocument(KELVO_TESTS_DIR "/ir/fixtures/response_48k.pir", wxDOC_SILENT));
        view = CurrentPirView(app);
        doc = wxDynamicCast(view->GetDocument(), CRtaDoc);
        bool saved = false;
        CHILD_CHECK(WithWindow(kFramePirSmoothedFr, [&](CFrDlg& window) {
            window.SetSize(wxSize(1000, 600));
            window.Fr().AddOverlayWhole();
            window.View()->Redraw();
            std::filesystem::create_directories(KELVO_BINARY_DIR "/artifacts");
            saved = window.View()->MakeLegendBitmap(GraphCopyRequest{}, 0).SaveFile(
                KELVO_BINARY_DIR "/artifacts/kelvo-smoothed-fr.png", wxBITMAP_TYPE_PNG);
            wxCommandEvent phase(wxEVT_MENU, ID_FR_MAGN_PHASE);
            window.ProcessWindowEvent(phase);
            saved = saved && window.View()->RenderBitmap(window.View()->GetClientSize()).SaveFile(
                                 KELVO_BINARY_DIR "/artifacts/kelvo-smoothed-fr-phase.png", wxBITMAP_TYPE_PNG);
        }));
        CHILD_CHECK(saved);
        doc->Modify(false);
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
