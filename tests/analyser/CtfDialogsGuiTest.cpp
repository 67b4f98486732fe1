// tests/analyser/CtfDialogsGuiTest.cpp — the transfer-function graph setup and the
// cross-correlation dialog on screen: their edge cases and refusals.
#include "analyser/CtfDialogs.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include <cmath>
#include <fstream>
#include <vector>

namespace {

template <typename T>
T* Control(wxWindow* dialog, int id) {
    T* control = dynamic_cast<T*>(dialog->FindWindow(id));
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
}

void Press(wxWindow* dialog, int id) {
    wxCommandEvent press(wxEVT_BUTTON, id);
    press.SetEventObject(dialog->FindWindow(id));
    dialog->GetEventHandler()->ProcessEvent(press);
}

// A view's side of the graph setup that records what "Update" applied.
struct SetupTarget {
    CtfGraphSetupValues current;
    int updates = 0;
    CtfGraphSetupTarget Make() {
        CtfGraphSetupTarget t;
        t.Current = [this] { return current; };
        t.ApplyNow = [this](const CtfGraphSetupValues& v) {
            current = v;
            current.Top = 30; // the repaint fitted the top
            ++updates;
        };
        t.FittedTop = [] { return 40.0f; };
        t.ViewAll = [](float* low, float* high) {
            *low = 2.9296875f;
            *high = 23997.07f;
        };
        t.Defaults = [] { return CtfGraphSetupValues{}; };
        return t;
    }
};

// conj(A) B of a measured channel `delay` samples late.
std::vector<float> Delayed(int n, int delay) {
    std::vector<float> g(static_cast<std::size_t>(n), 0.0f);
    for (int k = 1; k < n / 2; ++k) {
        g[std::size_t(2 * k)] = float(std::cos(-2 * M_PI * k * delay / n));
        g[std::size_t(2 * k + 1)] = float(std::sin(-2 * M_PI * k * delay / n));
    }
    return g;
}

}  // namespace

TEST(CtfViewParGui, LimitsSmoothingAndRefusals) {
    RecordingMessages messages;
    SetupTarget view;
    view.current.Smoothing = 2; // chosen from the view's menu: the list has no 1/2 octave
    CCtfViewPar dialog(nullptr, view.Make());
    dialog.Show();
    EXPECT_EQ(Control<wxChoice>(&dialog, CCtfViewPar::IDC_SMOOTHING)->GetSelection(), wxNOT_FOUND);
    // A range of 250 is refused and the dialog stays open.
    Control<wxTextCtrl>(&dialog, CCtfViewPar::IDC_RANGE)->ChangeValue("250");
    Press(&dialog, wxID_OK);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Please enter a number between 0.1 and 200."});
    EXPECT_TRUE(dialog.IsShown());
    // Low above high is no error: OK takes everything, the view keeps its pair.
    Control<wxTextCtrl>(&dialog, CCtfViewPar::IDC_RANGE)->ChangeValue("80");
    Control<wxTextCtrl>(&dialog, CCtfViewPar::IDC_LOW)->ChangeValue("1000");
    Control<wxTextCtrl>(&dialog, CCtfViewPar::IDC_HIGH)->ChangeValue("500");
    Control<wxChoice>(&dialog, CCtfViewPar::IDC_UNITS)->SetSelection(2);
    Press(&dialog, CCtfViewPar::IDC_UPDATE);
    EXPECT_EQ(view.updates, 1);
    EXPECT_FLOAT_EQ(view.current.Range, 80);
    EXPECT_EQ(view.current.Units, 2);
    EXPECT_EQ(view.current.Smoothing, 3); // no selection reads back as 1/3 octave
    // "Update" shows the top the repaint fitted.
    EXPECT_EQ(Control<wxTextCtrl>(&dialog, CCtfViewPar::IDC_TOP)->GetValue(), "30");
    Press(&dialog, CCtfViewPar::IDC_FIT);
    EXPECT_EQ(Control<wxTextCtrl>(&dialog, CCtfViewPar::IDC_TOP)->GetValue(), "40");
    Press(&dialog, CCtfViewPar::IDC_VIEW_ALL);
    EXPECT_EQ(Control<wxTextCtrl>(&dialog, CCtfViewPar::IDC_LOW)->GetValue(), "2.92969");
}

TEST(CrossCorrGui, AcceptPassesOnlyATrustworthyPositiveDelay) {
    struct Case { int delay; bool silent; bool accepted; std::vector<std::string> shown; };
    for (const Case& c : {Case{48, false, true, {}}, Case{0, false, true, {}},
                          Case{-48, false, false, {"Warning: Delay negative!\r\nExchange channels!"}},
                          Case{0, true, false, {"Error:Low cross-correlation"}}}) {
        RecordingMessages messages;
        const int n = 16384;
        std::vector<float> g = c.silent ? std::vector<float>(n, 0.0f) : Delayed(n, c.delay), r(n);
        CDlgCrossCorr dialog(nullptr, g.data(), n, 48000, r.data());
        dialog.Show();
        wxCommandEvent accept(wxEVT_BUTTON, CDlgCrossCorr::IDC_ACCEPT);
        dialog.OnAccept(accept);
        EXPECT_EQ(dialog.Accepted, c.accepted) << c.delay;
        EXPECT_EQ(messages.shown, c.shown) << c.delay;
        if (c.accepted) {
            EXPECT_FLOAT_EQ(dialog.AcceptedDelayMs, c.delay / 48.0f);
        }
    }
}

TEST(CrossCorrGui, ShowsTheDelayAndExportsTheCorrelation) {
    RecordingMessages messages;
    const int n = 4096;
    std::vector<float> g = Delayed(n, 12), r(n);
    CDlgCrossCorr dialog(nullptr, g.data(), n, 48000, r.data());
    dialog.Show();
    EXPECT_EQ(Control<wxTextCtrl>(&dialog, CDlgCrossCorr::IDC_DELAY)->GetValue(), "0.250");
    TempFolder folder;
    const std::string path = folder.Path().string() + "/xcorr.txt";
    ASSERT_TRUE(dialog.ExportTo(path));
    std::ifstream in(path, std::ios::binary);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "Cross correlation\r");
    EXPECT_EQ(second, "NumSamples = 4096\r");
    EXPECT_FALSE(dialog.ExportTo(folder.Path().string() + "/missing/xcorr.txt"));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Cant create file"});
}
