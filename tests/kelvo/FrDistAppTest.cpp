// Kelvo as a whole on the road of the frequency response with distortion: a centred
// logarithmic-sweep response measured through the sound server and the loopback simulator
// with a square law (y = x + a·x²) opens the window from the Analysis menu and with Shift+F12
// on the graph, and the 2nd harmonic it shows is the square law's analytic a·A/2 of the
// played amplitude A; the refusals of records the analysis cannot read, without a server.
#include "support/SoundServer.h"

#include "audio/SoundEngine.h"
#include "core/SettingsRecords.h"
#include "core/ViewSettingsRecords.h"
#include "dsp/Random.h"
#include "fr/FrDistDlg.h"
#include "ir/PirCommandIds.h"
#include "ir/PirView.h"
#include "ir/RtaDoc.h"
#include "kelvo/MainFrame.h"
#include "kelvo/RtaApp.h"
#include "support/ChildProcess.h"
#include "support/FrameCommands.h"
#include "support/GuiWait.h"
#include "support/KelvoAppStart.h"
#include "support/ModalDialogs.h"
#include "support/RecordingMessages.h"
#include "support/SweepMeasurement.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/menu.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

wxIMPLEMENT_APP_NO_MAIN(CRtaApp);

namespace {

// Shift+F12 on the impulse-response graph.
void ShiftF12(CPirView* view) { KeyOnPirGraph(view, WXK_F12, true); }

// Runs `open` and hands the distortion window to `inspect` while it is open; false when no
// window opened.
// The window is looked at once its own loop runs: a call queued before it opens may run
// while the window is still initialising, before it has taken the document and analysed it.
bool WithWindow(const std::function<void()>& open, const std::function<void(CFrDistDlg&)>& inspect) {
    WhenModalLoopRuns<CFrDistDlg> look([&](CFrDistDlg& window) {
        window.View()->Redraw();
        // The analysis is made when the graph draws, and a window the toolkit has not sized
        // yet has not drawn: make it as a paint would.
        window.Dist().PrepareDrawing();
        inspect(window);
    });
    open();
    WaitUntilIdle();
    return look.Ran();
}

// The percentage after "D<k>:" in the read-out, or -1.
double ReadoutPercent(const std::vector<std::string>& texts, int k) {
    if (texts.empty())
        return -1;
    const std::string key = "D" + std::to_string(k) + ":";
    const std::size_t at = texts[0].find(key);
    return at == std::string::npos ? -1 : std::atof(texts[0].c_str() + at + key.size());
}

}  // namespace

TEST(FrDistApp, SquareLawThroughTheServerShowsItsAnalyticSecondHarmonic) {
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
        UseServerForLogSweep(server, 65536, 48000);
        GetPirMeasurementSettings()->CentrePeak = 1;
        app->LastMeasurementPage = 1;
        GetPirAnalysisSettings()->FftLength = 16384;
        const double a = 0.2;
        jacktest::Simulator simulator(server, {"--fir", "1", "--square", "0.2", "--channels", "1", "--watch", "kelvo"});
        CHILD_CHECK(simulator.Ready());

        CHILD_CHECK(frame->GetMenuBar()->FindItem(kFramePirFrDistortion) != nullptr);
        CPirView* view = CurrentPirView(app);
        auto* doc = wxDynamicCast(view->GetDocument(), CRtaDoc);
        // A late server cycle (the test server runs without real-time priority) can drop or
        // repeat a block of the sweep, and the response then holds harmonics of its own: only a
        // sweep during which the server lost no cycle is judged.
        CHILD_CHECK(MeasureUndisturbed(
            server, [] { return MeasureWithSweepPage([] { FrameCommand(172); }); },
            [&] { messages.shown.clear(); }));  // a disturbed run may have said so
        CHILD_CHECK(doc->Header.ExcitationType == 14 && doc->Header.NumSamples == 65536);
        CHILD_CHECK(std::abs(view->Model().PeakIndex() - 32768) <= 100);
        // The sweep's peak amplitude at the simulator: sqrt(2) times the generator's.
        const double amplitude = std::sqrt(2.0) * GetGenAmplitude();
        const double expected = 100 * a * amplitude / 2;  // D2 of x + a x², in %
        std::fprintf(stderr, "played amplitude %.4f, analytic D2 %.4f %%\n", amplitude, expected);

        double menuD2 = -1, menuD3 = -1;
        // D2 at 1 kHz straight from each window's analysis: the readout follows the cursor's
        // pixel, which depends on the window's size when it is read.
        double menuAnalysisD2 = -1, keyAnalysisD2 = -2;
        auto analysisD2At1k = [](const FrDistAnalysis& analysis) {
            const int k = CountGridPointsBelow(analysis.Grid(), 1000);
            if (k >= analysis.HarmonicCount(2))
                return -3.0f;  // no analysis to read
            return HarmonicPercent(analysis.Curve(2)[k], analysis.Curve(1)[k]);
        };
        int fftLength = 0;
        int inBand = 0;
        double worst = 0;
        const std::string exported = (config.Path() / "mag-dist.csv").string();
        CHILD_CHECK(WithWindow([] { FrameCommand(kFramePirFrDistortion); }, [&](CFrDistDlg& window) {
            FrDistGraphModel& m = window.Dist();
            const FrDistAnalysis& analysis = m.Analysis();
            fftLength = analysis.FftLength();
            for (int i = 0; i < analysis.HarmonicCount(2); ++i) {
                const float f = analysis.Grid()[i];
                if (f < 200 || f > 5000)
                    continue;
                const double shown = HarmonicPercent(analysis.Curve(2)[i], analysis.Curve(1)[i]);
                worst = std::max(worst, std::fabs(20 * std::log10(shown / expected)));
                ++inBand;
            }
            m.SetCursorIndex(CountGridPointsBelow(analysis.Grid(), 1000));
            window.View()->Redraw();
            menuD2 = ReadoutPercent(m.ReadoutTexts(), 2);
            menuAnalysisD2 = analysisD2At1k(analysis);
            menuD3 = ReadoutPercent(m.ReadoutTexts(), 3);
            std::filesystem::create_directories(KELVO_BINARY_DIR "/artifacts");
            window.SetSize(wxSize(1000, 600));
            window.View()->RenderBitmap(window.View()->GetClientSize())
                .SaveFile(KELVO_BINARY_DIR "/artifacts/kelvo-fr-distortion.png", wxBITMAP_TYPE_PNG);
            window.AskPath = [&](const wxString&, const wxString&) { return exported; };
            window.RunCommand(ID_FRD_EXPORT_CSV);
        }));
        std::fprintf(stderr, "D2 within %.3f dB of the analytic value over %d points; at 1 kHz %.4f %%, D3 %.5f %%\n",
                     worst, inBand, menuD2, menuD3);
        CHILD_CHECK(fftLength == 2048);
        CHILD_CHECK(inBand > 200 && worst < 0.5);
        CHILD_CHECK(std::fabs(20 * std::log10(menuD2 / expected)) < 0.5);
        CHILD_CHECK(menuD3 >= 0 && menuD3 < menuD2 / 10);  // a square law has no 3rd harmonic
        std::ifstream csv(exported);
        std::string header;
        std::getline(csv, header);
        CHILD_CHECK(header == "Frequency(Hz), Magn(dB), D2(%), D3(%), D4(%)\r");

        // Shift+F12 on the graph opens the same analysis.
        CHILD_CHECK(WithWindow([&] { ShiftF12(view); },
                               [&](CFrDistDlg& window) { keyAnalysisD2 = analysisD2At1k(window.Dist().Analysis()); }));
        CHILD_CHECK(keyAnalysisD2 == menuAnalysisD2);
        CHILD_CHECK(messages.shown.empty());

        CloseSoundAndExit(app);
        return 0;
    });
    EXPECT_EQ(code, 0);
}

// Without a sound server: what the analysis cannot read is refused with its messages, from
// the menu and from the key alike (the key skips the menu's impulse-response check).
TEST(FrDistApp, RecordsTheAnalysisCannotReadAreRefused) {
    TempFolder config;
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        CMainFrame* frame = CMainFrame::Get();
        CPirView* view = CurrentPirView(app);
        auto* doc = wxDynamicCast(view->GetDocument(), CRtaDoc);
        PirHeader header = doc->Header;
        header.NumSamples = 65536;
        header.SampleRate = 48000;
        header.SampleRateKHz = 48;
        std::vector<float> samples(65536, 0.0f);
        samples[32768] = 1;
        const std::string notSweep =
            "This analysis applies only to IR obtained with;\n - Single channel measurement,\n - Swept-sine excitation !";
        const std::string notCentred = "To use this command:\n - PIR must be recorded with swept-sine length >= 64k\n - "
                                       "and with option: Center peak of impulse response!";

        header.RecordKind = kRecordSignal;
        header.ExcitationType = 14;
        view->SetDocumentRecord(header, samples.data(), 0.1f, 0.1f);
        FrameCommand(kFramePirFrDistortion);
        ShiftF12(view);
        CHILD_CHECK((messages.shown ==
                     std::vector<std::string>{"To use this analysis, record or import impulse response file!", notSweep}));

        messages.shown.clear();
        header.RecordKind = kRecordImpulseResponse;
        header.ExcitationType = 12;  // MLS
        view->SetDocumentRecord(header, samples.data(), 0.1f, 0.1f);
        FrameCommand(kFramePirFrDistortion);
        header.ExcitationType = 14;
        samples.assign(65536, 0.0f);
        samples[300] = 1;
        view->SetDocumentRecord(header, samples.data(), 0.1f, 0.1f);
        FrameCommand(kFramePirFrDistortion);
        CHILD_CHECK((messages.shown == std::vector<std::string>{notSweep, notCentred}));

        // A file of an old version asks for its start frequency and is then modified.
        messages.shown.clear();
        samples.assign(65536, 0.0f);
        samples[32768] = 1;
        header.ExcitationVariant = 0;
        view->SetDocumentRecord(header, samples.data(), 0.1f, 0.1f);
        doc->Modify(false);
        messages.answer = true;
        CHILD_CHECK(WithWindow([] { FrameCommand(kFramePirFrDistortion); }, [](CFrDistDlg&) {}));
        CHILD_CHECK(doc->Header.ExcitationVariant == 10);
        CHILD_CHECK(GetFrDistParams()->StartFr == 10);
        CHILD_CHECK(doc->IsModified());
        CHILD_CHECK(messages.asked == std::vector<std::string>{"Is this file recorded with KELVO version <= 1.9.5 ?"});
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
