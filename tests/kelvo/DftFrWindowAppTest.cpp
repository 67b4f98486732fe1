// Kelvo as a whole, the DFT frequency-response window opened from the impulse-response
// view's Analysis menu: over a loaded response its bins match the response's own DFT and the
// cursor read-out shows them, the dual-gate flag is cleared and a cursor too close to the end
// is refused; through the sound server a measured response matches the simulator's filter
// bin by bin, and a repeated measurement from the window marks the document modified.
#include "support/SoundServer.h"

#include "audio/SoundEngine.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "fr/DftFrDlg.h"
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
#include "ir/RecordGraphModel.h"

#include <gtest/gtest.h>
#include <wx/menu.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

wxIMPLEMENT_APP_NO_MAIN(CRtaApp);

namespace {

// Opens the window from the menu command and hands it to `inspect` while it is open; false
// when no window opened.
bool WithWindow(const std::function<void(CDftFrDlg&)>& inspect) {
    return WithCommandDialog<CDftFrDlg>(kFramePirDftFr, [&](CDftFrDlg& window) {
        window.View()->Redraw();
        inspect(window);
    });
}

// The filter of both tests: taps and their delays in samples.
const std::vector<double> kTaps = {0.5, 0.2, -0.15, 0.08, 0.04, -0.03};
const int kDelays[] = {0, 1, 57, 180, 181, 430};

std::complex<double> FilterAt(int bin, int n) {
    std::complex<double> sum = 0;
    for (std::size_t k = 0; k < kTaps.size(); ++k)
        sum += kTaps[k] * std::polar(1.0, -2 * M_PI * bin * kDelays[k] / n);
    return sum;
}

// The largest differences of magnitude (dB) and phase (degrees) from the filter over the
// bins within 30 dB of its peak, with their count.
void CompareWithFilter(const DftFrResponse& r, double* magnitude, double* phase, int* compared) {
    const int n = r.FftLength();
    *magnitude = *phase = 0;
    *compared = 0;
    for (int i = 1; i < n / 2; ++i) {
        const std::complex<double> h = FilterAt(i, n);
        const double db = 20 * std::log10(std::abs(h));
        if (db < 20 * std::log10(0.5 + 0.2 + 0.15 + 0.08 + 0.04 + 0.03) - 30)
            continue;
        *magnitude = std::max(*magnitude, std::fabs(r.MagnitudeDb()[i] - db));
        double d = std::fmod(r.PhaseDeg()[i] - std::arg(h) * 180 / M_PI, 360.0);
        d = d > 180 ? d - 360 : d < -180 ? d + 360 : d;
        *phase = std::max(*phase, std::fabs(d));
        ++*compared;
    }
}

bool Enabled(CMainFrame* frame, int id) {
    wxUpdateUIEvent update(id);
    update.SetEventObject(frame);
    frame->ProcessWindowEvent(update);
    return !update.GetSetEnabled() || update.GetEnabled();
}

}  // namespace

TEST(DftFrWindowApp, LoadedResponseShowsItsOwnDft) {
    TempFolder config;
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        CMainFrame* frame = CMainFrame::Get();
        frame->SetSize(wxSize(1000, 700));
        CHILD_CHECK(frame->GetMenuBar()->FindItem(kFramePirDftFr) != nullptr);
        CHILD_CHECK(frame->GetMenuBar()->GetLabel(kFramePirDftFr) == "&Unsmoothed DFT frequency response / Spectrum");

        CPirView* view = CurrentPirView(app);
        auto* doc = wxDynamicCast(view->GetDocument(), CRtaDoc);
        PirHeader header = doc->Header;
        header.NumSamples = 20000;
        header.SampleRate = 48000;
        header.SampleRateKHz = 48;
        header.RecordKind = kRecordSignal;
        std::vector<float> samples(20000, 0.0f);
        for (std::size_t k = 0; k < kTaps.size(); ++k)
            samples[static_cast<std::size_t>(300 + kDelays[k])] = static_cast<float>(kTaps[k]);
        // A signal record opens its own spectrum window from the same command.
        view->SetDocumentRecord(header, samples.data(), 0.1f, 0.1f);
        CHILD_CHECK(Enabled(frame, kFramePirDftFr));

        header.RecordKind = kRecordImpulseResponse;
        view->SetDocumentRecord(header, samples.data(), 0.1f, 0.1f);
        CHILD_CHECK(Enabled(frame, kFramePirDftFr));
        KeyOnPirGraph(view, WXK_HOME);
        CHILD_CHECK(view->Model().Cursor() == 300);
        GetPirAnalysisSettings()->FftLength = 4096;
        GetPirAnalysisSettings()->DualGate = 1;
        GetFrViewSettings()->PlotKind = kFrMagnitudePhase;

        double magnitude = 1e9, phase = 1e9;
        int compared = 0;
        std::string readout, expected, caption;
        CHILD_CHECK(WithWindow([&](CDftFrDlg& window) {
            caption = window.GetTitle().utf8_string();
            const DftFrResponse& r = window.Dft().Response();
            CompareWithFilter(r, &magnitude, &phase, &compared);
            readout = window.Dft().CursorReadout();
            const int bin = window.Dft().CursorBin();
            expected = FormatInCLocale("Cursor: %7.1f Hz, %.2f dB", bin * 48000.0 / 4096,
                                       20 * std::log10(std::abs(FilterAt(bin, 4096))));
        }));
        std::fprintf(stderr, "DFT of a loaded response: %.5f dB, %.4f deg over %d bins\n", magnitude, phase, compared);
        CHILD_CHECK(compared > 1900 && magnitude < 1e-3 && phase < 0.01);
        CHILD_CHECK(readout == expected);
        CHILD_CHECK(caption == "DFT frequency response (" + doc->GetUserReadableName().utf8_string() + ")");
        CHILD_CHECK(GetPirAnalysisSettings()->DualGate == 0);
        CHILD_CHECK(GetPirAnalysisSettings()->GateLength == 4096);
        CHILD_CHECK(messages.shown.empty());

        // Fewer than N samples after the cursor: refused before any window opens.
        header.NumSamples = 4000;
        view->SetDocumentRecord(header, samples.data(), 0.1f, 0.1f);
        CHILD_CHECK(view->Model().Cursor() == 300);
        CHILD_CHECK(!WithWindow([](CDftFrDlg&) {}));
        CHILD_CHECK(messages.shown == std::vector<std::string>{"FFT length exceeds number of samples"});

        doc->Modify(false);
        frame->Destroy();
        app->OnExit();
        return 0;
    });
    EXPECT_EQ(code, 0);
}

TEST(DftFrWindowApp, MeasuredResponseMatchesTheSimulatorAndRepeats) {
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
        UseServerForMls(server, 32767, 48000);
        app->LastMeasurementPage = 2;

        std::vector<double> fir(431, 0.0);
        for (std::size_t k = 0; k < kTaps.size(); ++k)
            fir[static_cast<std::size_t>(kDelays[k])] = kTaps[k];
        jacktest::Simulator simulator(server, {"--fir", SimulatorFirArgument(fir), "--watch", "kelvo"});
        CHILD_CHECK(simulator.Ready());

        CPirView* view = CurrentPirView(app);
        auto* doc = wxDynamicCast(view->GetDocument(), CRtaDoc);
        // A lost server cycle on a loaded machine spoils a measurement: only one during which
        // the server lost no cycle is judged.
        CHILD_CHECK(MeasureUndisturbed(server, [] { return MeasureWithMlsPage([] { FrameCommand(172); }); }));
        CHILD_CHECK(doc->Header.NumSamples == 32767);
        CHILD_CHECK(view->Model().PeakIndex() == 300);
        KeyOnPirGraph(view, WXK_HOME);
        CHILD_CHECK(view->Model().Cursor() == 300);
        GetPirAnalysisSettings()->FftLength = 8192;
        GetFrViewSettings()->PlotKind = kFrMagnitude;

        double magnitude = 1e9, phase = 1e9;
        int compared = 0;
        CHILD_CHECK(WithWindow([&](CDftFrDlg& window) {
            window.Dft().SetPlotKind(kFrMagnitudePhase);
            window.View()->Redraw();
            CompareWithFilter(window.Dft().Response(), &magnitude, &phase, &compared);
        }));
        std::fprintf(stderr, "DFT of a measured response: %.4f dB, %.3f deg over %d bins\n", magnitude, phase, compared);
        CHILD_CHECK(compared > 3800 && magnitude < 0.05 && phase < 0.5);

        // A repeated measurement from the window is a record that exists nowhere else.
        CHILD_CHECK(doc->OnSaveDocument((config.Path() / "saved.pir").string()));
        CHILD_CHECK(!doc->IsModified());
        bool repeated = false;
        int gated = 0;
        CHILD_CHECK(WithWindow([&](CDftFrDlg& window) {
            repeated = MeasureUndisturbed(server, [&] { return MeasureWithMlsPage([&] { window.RunCommand(ID_DFT_REPEAT); }); });
            gated = window.Dft().Response().GatedLength();
        }));
        CHILD_CHECK(repeated);
        CHILD_CHECK(doc->IsModified());
        CHILD_CHECK(gated == 8192);
        CHILD_CHECK(messages.shown.empty());

        CloseSoundAndExit(app);
        return 0;
    });
    EXPECT_EQ(code, 0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
