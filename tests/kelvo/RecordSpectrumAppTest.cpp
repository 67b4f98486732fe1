// Kelvo as a whole with a signal record: a record of a 1 kHz sine saved as .pir and loaded
// again opens its "Spectrum" window from both frequency-response commands of the Analysis
// menu, smoothed from the one and per bin from the other, with the sine at its level; a
// record too short for the FFT length is refused with the command's message.
#include "analyser/TranSpectrumDlg.h"
#include "core/SettingsRecords.h"
#include "core/ViewSettingsRecords.h"
#include "ir/PirCommandIds.h"
#include "ir/PirView.h"
#include "ir/RtaDoc.h"
#include "kelvo/MainFrame.h"
#include "kelvo/RtaApp.h"
#include "support/ChildProcess.h"
#include "support/GuiWait.h"
#include "support/KelvoAppStart.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/menu.h>

#include <cmath>
#include <cstdlib>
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

bool Enabled(int id) {
    wxUpdateUIEvent event(id);
    event.SetEventObject(CMainFrame::Get());
    CMainFrame::Get()->ProcessWindowEvent(event);
    return !event.GetSetEnabled() || event.GetEnabled();
}

// Opens the window with `command` and hands it to `inspect` while it is open; false when
// no window opened.
bool WithSpectrum(int command, const std::function<void(CTranSpectrumDlg&)>& inspect) {
    bool opened = false;
    wxTheApp->CallAfter([&] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* window = dynamic_cast<CTranSpectrumDlg*>(w); window && window->IsModal()) {
                opened = true;
                window->View()->Redraw();
                inspect(*window);
                window->EndModal(wxID_CANCEL);
                return;
            }
    });
    Command(command);
    WaitUntilIdle();
    return opened;
}

TEST(RecordSpectrumApp, SignalRecordOpensItsSpectrumFromBothCommands) {
    TempFolder config;
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        CMainFrame* frame = CMainFrame::Get();
        CPirView* view = CurrentView(app);
        auto* doc = wxDynamicCast(view->GetDocument(), CRtaDoc);

        // Both commands stand in the Analysis menu.
        wxMenuBar* menus = frame->GetMenuBar();
        CHILD_CHECK(menus->FindItem(kFramePirSmoothedFr) != nullptr);
        CHILD_CHECK(menus->FindItem(kFramePirDftFr) != nullptr);
        CHILD_CHECK(menus->FindItem(kFramePirDftFr)->GetItemLabel() == "&Unsmoothed DFT frequency response / Spectrum");

        // A signal record of a 1 kHz sine of peak 0.5, saved and loaded again.
        PirHeader header = doc->Header;
        header.NumSamples = 48000;
        header.SampleRate = 48000;
        header.SampleRateKHz = 48;
        header.RecordKind = kRecordSignal;
        header.InputDevice = 0;
        header.Sensitivity = 1;
        std::vector<float> samples(48000);
        for (int i = 0; i < 48000; ++i)
            samples[std::size_t(i)] = float(0.5 * std::sin(2 * M_PI * 1000.0 * i / 48000));
        view->SetDocumentRecord(header, samples.data(), 0.5f, 0.5f);
        const std::string path = (config.Path() / "sine.pir").string();
        CHILD_CHECK(doc->OnSaveDocument(path));
        doc->Modify(false);
        CHILD_CHECK(app->DocManager()->CreateDocument(path, wxDOC_SILENT));
        view = CurrentView(app);
        doc = wxDynamicCast(view->GetDocument(), CRtaDoc);
        CHILD_CHECK(doc->Header.RecordKind == kRecordSignal);
        CHILD_CHECK(Enabled(kFramePirSmoothedFr) && Enabled(kFramePirDftFr));

        PirAnalysisSettings& analysis = *GetPirAnalysisSettings();
        analysis.FftLength = 8192;
        analysis.SpectrumWindow = 1;  // Hanning
        GetTranViewSettings()->FrAxisType = 0;
        GetTranViewSettings()->SpectrumMode = 1;  // dBV
        // What the open window shows, checked after it closed.
        std::string title;
        int axisType = -1;
        int fftLength = 0;
        double peak = -300;
        std::string rms;
        auto look = [&](CTranSpectrumDlg& window) {
            const TranSpectrumModel& m = window.View()->Model();
            title = window.GetTitle().utf8_string();
            axisType = m.Settings().FrAxisType;
            fftLength = m.FftLength();
            peak = m.MaxLevel();
            rms = m.FormatRmsText();
        };
        CHILD_CHECK(WithSpectrum(kFramePirSmoothedFr, look));
        CHILD_CHECK(title == "Spectrum (" + doc->GetUserReadableName().utf8_string() + ")");
        CHILD_CHECK(axisType == 2);
        // A third-octave point around 1 kHz sums the sine's bins with the amplitude correction:
        // 0.5 peak is -9.03 dBV, and the Hanning window's noise bandwidth of 1.5 bins adds 1.76 dB.
        CHILD_CHECK(std::fabs(peak - (-9.03 + 1.76)) < 0.3);
        CHILD_CHECK(GetTranViewSettings()->FrAxisType == 2);

        GetTranViewSettings()->FrAxisType = 3;
        CHILD_CHECK(WithSpectrum(kFramePirDftFr, look));
        CHILD_CHECK(axisType == 1);
        CHILD_CHECK(fftLength == 8192);
        // Between bins the Hanning window's scalloping takes at most 1.42 dB.
        CHILD_CHECK(peak < -9.0 && peak > -9.03 - 1.5);
        CHILD_CHECK(rms == "RMS =   -9.0 dBV");
        CHILD_CHECK(messages.shown.empty());

        // Longer than the record after the cursor: refused before any window opens.
        analysis.FftLength = 65536;
        CHILD_CHECK(!WithSpectrum(kFramePirDftFr, look));
        CHILD_CHECK(messages.shown == std::vector<std::string>{"FFT length exceeds number of samples"});

        doc->Modify(false);
        frame->Destroy();
        app->OnExit();
        return 0;
    });
    EXPECT_EQ(code, 0);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
