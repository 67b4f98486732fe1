// Not finished: driving the decay window once its setup closes does not yet find the window
// in its modal loop (the waits below never see it), so both tests are disabled for now.
// Kelvo as a whole program in a child process: the Analysis menu's "&Cumulative spectrum" and
// "&Burst decay" open their setups and then their windows on a loaded response; a signal
// record gets the cumulative spectrum as an STF spectrum and is refused the burst decay; a
// stretch too short is refused with the command's message. Window pictures are kept.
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
#include "support/GuiWait.h"
#include "support/KelvoAppStart.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

wxIMPLEMENT_APP_NO_MAIN(CRtaApp);

namespace {

CPirView* CurrentView(CRtaApp* app) { return wxDynamicCast(app->DocManager()->GetCurrentView(), CPirView); }

void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    CMainFrame::Get()->ProcessWindowEvent(event);
}

void Click(wxWindow* dialog, int id) {
    wxWindow* button = dialog->FindWindow(id);
    if (!button)
        return;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

void EndIfModal(wxWindow* window) {
    if (auto* modal = wxDynamicCast(window, wxDialog); modal && modal->IsModal())
        modal->EndModal(wxID_ABORT);
}

// The modal dialog of type T among the top-level windows, or null.
template <class T>
T* ModalOf() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<T*>(window); dialog && dialog->IsModal())
            return dialog;
    return nullptr;
}

// Calls `act` once a dialog of type T runs its modal loop (its set-up, a progress window
// among it, may pump events before); gives up when `done` is set, the command having
// returned.
template <class T>
void WhenModal(std::shared_ptr<bool> done, std::function<void(T*)> act) {
    wxTheApp->CallAfter([done, act] {
        if (*done)
            return;
        if (T* dialog = ModalOf<T>())
            act(dialog);
        else
            WhenModal<T>(done, act);
    });
}

// Runs `command`: OK in its setup (`setup` may change the controls first), then `act` in the
// window that opens. Returns whether the window opened.
template <class Setup, class Window>
bool ThroughSetup(int command, const std::function<void(wxWindow*)>& setup, const std::function<void(Window&)>& act) {
    bool opened = false;
    auto done = std::make_shared<bool>(false);
    WhenModal<Setup>(done, [&, done](Setup* dialog) {
        if (setup)
            setup(dialog);
        WhenModal<Window>(done, [&](Window* window) {
            opened = true;
            window->SetSize(wxSize(1000, 640));
            act(*window);
            window->EndModal(wxID_ABORT);
        });
        Click(dialog, wxID_OK);
        EndIfModal(dialog);
    });
    Command(command);
    *done = true;
    return opened;
}

bool SavePicture(CWaterfallWindow* view, const std::string& name) {
    std::filesystem::create_directories(KELVO_BINARY_DIR "/artifacts");
    return view->RenderBitmap(view->GetClientSize()).SaveFile(KELVO_BINARY_DIR "/artifacts/" + name, wxBITMAP_TYPE_PNG);
}

// Checks inside the windows, which return nothing: a failure is printed and counted.
int windowFailures = 0;
#define WINDOW_CHECK(condition)                                                                   \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);  \
            ++windowFailures;                                                                     \
        }                                                                                         \
    } while (0)

void Exit(CRtaApp* app) {
    app->GetTopWindow()->Destroy();
    app->OnExit();
}

}  // namespace

TEST(DecayWindowsApp, DISABLED_BothWindowsOpenFromTheMenuOnAResponseAndASignalRecord) {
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
        CPirView* view = CurrentView(app);
        CHILD_CHECK(view && view->Document()->Header.RecordKind == kRecordImpulseResponse);
        const int count = view->Model().Count();

        bool pictures = true;
        CHILD_CHECK((ThroughSetup<CBurstSetup, CBurstDecayDlg>(kFramePirBurstDecay,
                                                 nullptr, [&](CBurstDecayDlg& window) {
            CBurstDecayView* v = window.BurstView();
            WINDOW_CHECK(v->Result().numFrequencies == 108);
            WINDOW_CHECK(v->Result().numSlices == 90);
            float peak = -1000;
            for (float level : v->Result().levels)
                peak = std::max(peak, level);
            WINDOW_CHECK(peak == 0.0f);
            pictures &= SavePicture(v, "kelvo-burst-decay.png");
        })));
        CHILD_CHECK(GetBurstDecaySettings()->SliceCount == 90);

        CHILD_CHECK((ThroughSetup<CCSDsetup, CsdDlg>(kFramePirCsd, nullptr, [&](CsdDlg& window) {
            WINDOW_CHECK(window.GetTitle().StartsWith("Cumulative Spectral Decay  ("));
            WINDOW_CHECK(window.Csd()->Params().analysisKind == 0);
            const AnalysedStretch stretch = SelectAnalysedStretch(count, view->ResponseCursor(), view->ResponseMarker());
            WINDOW_CHECK(window.Csd()->Params().sampleCount == stretch.count);
            WINDOW_CHECK(window.Csd()->Csd().BinCount() == 107);
            pictures &= SavePicture(window.Csd(), "kelvo-csd.png");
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
            WINDOW_CHECK(window.GetTitle().StartsWith("Cumulative STF Spectrum ("));
            WINDOW_CHECK(window.Csd()->Params().analysisKind == 1);
            WINDOW_CHECK(std::fabs(window.Csd()->Params().maxFrequency - 48000 / 2.1f) < 0.01f);
            pictures &= SavePicture(window.Csd(), "kelvo-csd-stf.png");
        })));
        CHILD_CHECK(messages.shown.empty());
        Command(kFramePirBurstDecay);
        CHILD_CHECK(messages.shown == std::vector<std::string>{"To use this analysis, record or import impulse response file!"});
        CHILD_CHECK(pictures);
        CHILD_CHECK(windowFailures == 0);
        Exit(app);
        return 0;
    });
    EXPECT_EQ(code, 0);
}

TEST(DecayWindowsApp, DISABLED_StretchesTooShortAreRefused) {
    TempFolder config;
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        CPirView* view = CurrentView(app);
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
