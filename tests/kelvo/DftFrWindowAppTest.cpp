// Kelvo as a whole, the DFT frequency-response window opened from the impulse-response
// view's Analysis menu: over a loaded response its bins match the response's own DFT and the
// cursor read-out shows them, the dual-gate flag is cleared and a cursor too close to the end
// is refused; through the sound server a measured response matches the simulator's filter
// bin by bin, and a repeated measurement from the window marks the document modified.
#include "../audio/JackTestSupport.cpp"

#include "audio/AsioWrapper.h"
#include "audio/SoundEngine.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "fr/DftFrDlg.h"
#include "ir/MlsPage.h"
#include "ir/PirCommandIds.h"
#include "ir/PirMeasSheet.h"
#include "ir/PirView.h"
#include "ir/RtaDoc.h"
#include "kelvo/MainFrame.h"
#include "kelvo/RtaApp.h"
#include "support/ChildProcess.h"
#include "support/GuiWait.h"
#include "support/KelvoAppStart.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"
#include "ir/RecordGraphModel.h"

#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/tglbtn.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

wxIMPLEMENT_APP_NO_MAIN(CRtaApp);

namespace {

void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(CMainFrame::Get());
    CMainFrame::Get()->ProcessWindowEvent(event);
}

CPirView* CurrentView(CRtaApp* app) { return wxDynamicCast(app->DocManager()->GetCurrentView(), CPirView); }

template <typename T>
T* ModalWindow() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* window = dynamic_cast<T*>(w); window && window->IsModal())
            return window;
    return nullptr;
}

// Opens the window from the menu command and hands it to `inspect` while it is open; false
// when no window opened.
bool WithWindow(const std::function<void(CDftFrDlg&)>& inspect) {
    bool opened = false;
    wxTheApp->CallAfter([&] {
        CDftFrDlg* window = ModalWindow<CDftFrDlg>();
        if (!window)
            return;
        opened = true;
        window->View()->Redraw();
        inspect(*window);
        window->EndModal(wxID_CANCEL);
    });
    Command(kFramePirDftFr);
    WaitUntilIdle();
    return opened;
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

void HomeKey(CPirView* view) {
    view->Canvas()->SetFocus();
    wxKeyEvent home(wxEVT_KEY_DOWN);
    home.m_keyCode = WXK_HOME;
    view->Canvas()->GetEventHandler()->ProcessEvent(home);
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

        CPirView* view = CurrentView(app);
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
        HomeKey(view);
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

namespace {

// Records once on the MLS page of the sheet that is about to open; the page closes it.
void RecordWhenTheSheetOpens(bool* finished) {
    wxTheApp->CallAfter([finished] {
        CPirMeasSheet* sheet = ModalWindow<CPirMeasSheet>();
        if (!sheet)
            return;
        auto* page = dynamic_cast<CMlsPage*>(sheet->GetBookCtrl()->GetCurrentPage());
        if (!page) {
            sheet->EndModal(wxID_CANCEL);
            return;
        }
        dynamic_cast<wxCheckBox*>(page->FindWindow(IDC_MLS_CLOSE_AFTER))->SetValue(true);
        auto* record = dynamic_cast<wxToggleButton*>(page->FindWindow(IDC_MLS_RECORD));
        record->SetValue(true);
        wxCommandEvent toggle(wxEVT_TOGGLEBUTTON, IDC_MLS_RECORD);
        toggle.SetEventObject(record);
        toggle.SetInt(1);
        record->HandleWindowEvent(toggle);
        *finished = WaitUntil([&] { return page->ResultReady == 1; }, 30000);
        if (!*finished)
            sheet->EndModal(wxID_CANCEL);
    });
}

}  // namespace

TEST(DftFrWindowApp, MeasuredResponseMatchesTheSimulatorAndRepeats) {
    const std::string server = jacktest::SharedServer();
    if (server.empty())
        GTEST_SKIP() << "no sound server is reachable (the test script starts one)";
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
        SoundSetDriverType(1);
        AsioSetDevice(index, 0, 0);
        GetDeviceSettings()->PcmFormat = 5;
        PirMeasurementSettings& s = *GetPirMeasurementSettings();
        s.MlsLength = 32767;
        s.SampleRate = 48000;
        s.NumAverages = 1;
        s.InputChannel = 0;
        s.DualChannel = 0;
        s.InvertPhase = 0;
        s.CloseOnRecording = 1;
        app->LastMeasurementPage = 2;

        std::vector<double> fir(431, 0.0);
        for (std::size_t k = 0; k < kTaps.size(); ++k)
            fir[static_cast<std::size_t>(kDelays[k])] = kTaps[k];
        std::string argument;
        for (double v : fir) {
            char item[32];
            std::snprintf(item, sizeof item, "%.9g,", v);
            argument += item;
        }
        argument.pop_back();
        jacktest::Simulator simulator(server, {"--fir", argument, "--watch", "kelvo"});
        CHILD_CHECK(simulator.Ready());

        CPirView* view = CurrentView(app);
        auto* doc = wxDynamicCast(view->GetDocument(), CRtaDoc);
        // A lost server cycle on a loaded machine spoils one measurement; a few tries.
        bool measured = false;
        for (int attempt = 0; attempt < 4 && !measured; ++attempt) {
            bool finished = false;
            RecordWhenTheSheetOpens(&finished);
            Command(172);
            measured = finished && doc->Header.NumSamples == 32767 && view->Model().PeakIndex() == 300;
        }
        CHILD_CHECK(measured);
        HomeKey(view);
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
            RecordWhenTheSheetOpens(&repeated);
            window.RunCommand(ID_DFT_REPEAT);
            gated = window.Dft().Response().GatedLength();
        }));
        CHILD_CHECK(repeated);
        CHILD_CHECK(doc->IsModified());
        CHILD_CHECK(gated == 8192);
        CHILD_CHECK(messages.shown.empty());

        SoundCloseOutputIfOpen();
        SoundCloseInputIfOpen();
        SoundSetDriverType(0);
        doc->Modify(false);  // the exit would ask to save the measurement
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
