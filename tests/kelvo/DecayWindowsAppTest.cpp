// Kelvo as a whole program in a child process: the Analysis menu's "&Cumulative spectrum" and
// "&Burst decay" open their setups and then their windows on a loaded response; a signal
// record gets the cumulative spectrum as an STF spectrum and is refused the burst decay; a
// stretch too short is refused with the command's message; the windows close with Escape and
// with their close box. Window pictures are kept.
#include "core/PirHeader.h"
#include "core/ViewSettingsRecords.h"
#include "fr/BurstDecayDlg.h"
#include "fr/BurstSetup.h"
#include "fr/CsdDlg.h"
#include "fr/CsdSetup.h"
#include "ir/PirCommandIds.h"
#include "ir/PirView.h"
#include "ir/RtaDoc.h"
#include "kelvo/MainFrame.h"
#include "kelvo/RtaApp.h"
#include "support/ChildProcess.h"
#include "support/FrameCommands.h"
#include "support/KelvoAppStart.h"
#include "support/ModalDialogs.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

wxIMPLEMENT_APP_NO_MAIN(CRtaApp);

namespace {

void Click(wxWindow* dialog, int id) {
    wxWindow* button = dialog->FindWindow(id);
    if (!button)
        return;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// Runs `command`: OK in its setup (`setup` may change the controls first), then `act` in the
// window that opens, once the window runs its loop (the burst decay's table is computed under
// a progress window as the window initialises); the window is closed afterwards unless `act`
// closed it. Returns whether the window opened.
template <class Setup, class Window>
bool ThroughSetup(int command, const std::function<void(wxWindow*)>& setup, const std::function<void(Window&)>& act) {
    WhenModalLoopRuns<Window> window([&](Window& w) {
        w.SetSize(wxSize(1000, 640));
        act(w);
    }, wxID_ABORT);
    WhenModalLoopRuns<Setup> setupDialog([&](Setup& dialog) {
        if (setup)
            setup(&dialog);
        Click(&dialog, wxID_OK);
    });
    FrameCommand(command);
    return window.Ran();
}

// Escape as the user presses it on the window.
void PressEscape(wxDialog& window) {
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    escape.SetEventObject(&window);
    window.GetEventHandler()->ProcessEvent(escape);
}

bool SavePicture(CWaterfallWindow* view, const std::string& name) {
    std::filesystem::create_directories(KELVO_BINARY_DIR "/artifacts");
    return view->RenderBitmap(view->GetClientSize()).SaveFile(KELVO_BINARY_DIR "/artifacts/" + name, wxBITMAP_TYPE_PNG);
}

// Ends the program; the records the tests placed would make it ask to save them.
void Exit(CRtaApp* app) {
    wxDynamicCast(CurrentPirView(app)->GetDocument(), CRtaDoc)->Modify(false);
    app->GetTopWindow()->Destroy();
    app->OnExit();
}

}  // namespace

TEST(DecayWindowsApp, BothWindowsOpenFromTheMenuOnAResponseAndASignalRecord) {
    TempFolder config;
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        wxInitAllImageHandlers();
        wxMenuBar* menus = CMainFrame::Get()->GetMenuBar();
        CHILD_CHECK(menus->FindItem(kFramePirCsd) && menus->GetLabel(kFramePirCsd) == "&Cumulative spectrum");
        CHILD_CHECK(menus->FindItem(kFramePirBurstDecay) && menus->GetLabel(kFramePirBurstDecay) == "&Burst decay");

        CHILD_CHECK(app->DocManager()->CreateDocument(KELVO_TESTS_DIR "/ir/fixtures/response_48k.pir", wxDOC_SILENT));
        CPirView* view = CurrentPirView(app);
        CHILD_CHECK(view && view->Document()->Header.RecordKind == kRecordImpulseResponse);
        const int count = view->Model().Count();

        bool pictures = true;
        CHILD_CHECK((ThroughSetup<CBurstSetup, CBurstDecayDlg>(kFramePirBurstDecay,
                                                 nullptr, [&](CBurstDecayDlg& window) {
            CBurstDecayView* v = window.BurstView();
            CHILD_CHECK_OR_EXIT(v->Result().numFrequencies == 108);
            CHILD_CHECK_OR_EXIT(v->Result().numSlices == 90);
            float peak = -1000;
            for (float level : v->Result().levels)
                peak = std::max(peak, level);
            CHILD_CHECK_OR_EXIT(peak == 0.0f);
            pictures &= SavePicture(v, "kelvo-burst-decay.png");
            PressEscape(window);
            CHILD_CHECK_OR_EXIT(!window.IsModal());
        })));
        CHILD_CHECK(GetBurstDecaySettings()->SliceCount == 90);

        CHILD_CHECK((ThroughSetup<CCSDsetup, CsdDlg>(kFramePirCsd, nullptr, [&](CsdDlg& window) {
            CHILD_CHECK_OR_EXIT(window.GetTitle().StartsWith("Cumulative Spectral Decay  ("));
            CHILD_CHECK_OR_EXIT(window.Csd()->Params().analysisKind == 0);
            const AnalysedStretch stretch = SelectAnalysedStretch(count, view->ResponseCursor(), view->ResponseMarker());
            CHILD_CHECK_OR_EXIT(window.Csd()->Params().sampleCount == stretch.count);
            CHILD_CHECK_OR_EXIT(window.Csd()->Csd().BinCount() == 107);
            pictures &= SavePicture(window.Csd(), "kelvo-csd.png");
            window.Close();  // its close box
            CHILD_CHECK_OR_EXIT(!window.IsModal());
        })));

        // The same samples as a signal record: the cumulative spectrum is its STF form, up to
        // fs / 2.1 when more is asked; the burst decay is refused.
        PirHeader header = view->Document()->Header;
        header.RecordKind = kRecordSignal;
        const std::vector<float> samples(view->Document()->Samples, view->Document()->Samples + count);
        view->SetDocumentRecord(header, samples.data(), 0.1f, 0.1f);
        CHILD_CHECK((ThroughSetup<CCSDsetup, CsdDlg>(kFramePirCsd, [](wxWindow* setup) {
            wxDynamicCast(setup->FindWindow(CCSDsetup::IDC_CS_MAX_FREQUENCY), wxTextCtrl)->SetValue("30000");
        }, [&](CsdDlg& window) {
            CHILD_CHECK_OR_EXIT(window.GetTitle().StartsWith("Cumulative STF Spectrum ("));
            CHILD_CHECK_OR_EXIT(window.Csd()->Params().analysisKind == 1);
            CHILD_CHECK_OR_EXIT(std::fabs(window.Csd()->Params().maxFrequency - 48000 / 2.1f) < 0.01f);
            pictures &= SavePicture(window.Csd(), "kelvo-csd-stf.png");
        })));
        CHILD_CHECK(messages.shown.empty());
        FrameCommand(kFramePirBurstDecay);
        CHILD_CHECK(messages.shown == std::vector<std::string>{"To use this analysis, record or import impulse response file!"});
        CHILD_CHECK(pictures);
        Exit(app);
        return 0;
    });
    EXPECT_EQ(code, 0);
}

TEST(DecayWindowsApp, StretchesTooShortAreRefused) {
    TempFolder config;
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        CPirView* view = CurrentPirView(app);
        PirHeader header = view->Document()->Header;
        header.NumSamples = 200;
        header.SampleRate = 48000;
        header.SampleRateKHz = 48;
        header.RecordKind = kRecordImpulseResponse;
        std::vector<float> samples(200, 0.0f);
        samples[10] = 1;
        view->SetDocumentRecord(header, samples.data(), 0.1f, 0.1f);
        CHILD_CHECK((!ThroughSetup<CBurstSetup, CBurstDecayDlg>(kFramePirBurstDecay,
                                                  nullptr, [](CBurstDecayDlg&) {})));
        CHILD_CHECK(!messages.shown.empty() && messages.shown.back() == "Gated time series length < 256!");
        // 200 samples hold half of 256 but not half of 512.
        CHILD_CHECK((ThroughSetup<CCSDsetup, CsdDlg>(kFramePirCsd, nullptr,
                                         [](CsdDlg&) {})));
        CHILD_CHECK((!ThroughSetup<CCSDsetup, CsdDlg>(kFramePirCsd, [](wxWindow* setup) {
            wxDynamicCast(setup->FindWindow(CCSDsetup::IDC_CS_FFT_LENGTH), wxChoice)->SetSelection(2);
        }, [](CsdDlg&) {})));
        CHILD_CHECK(messages.shown.back() == "Gated time series length < fft_length/2!");
        Exit(app);
        return 0;
    });
    EXPECT_EQ(code, 0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
