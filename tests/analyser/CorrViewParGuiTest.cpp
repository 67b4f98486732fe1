// tests/analyser/CorrViewParGuiTest.cpp — the graph setup as the single-channel view runs it:
// "&Update" applies to the view and survives Cancel, a low limit not below the high one is
// ignored, "View &all" from the measurement, "&Default" from the single-channel defaults.
#include "analyser/CorrModel.h"
#include "analyser/CtfDialogs.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include <vector>

namespace {

// Drives the graph setup dialog against a real model and checks what reaches the model, its
// settings record and the dialog's own fields. SingleChannelView fills a flat response by hand in
// place of a measurement, and Target binds the dialog to it. Tests set values through Control,
// send button events through Press and read the outcome at once. The view has to be created before
// the dialog and outlive it, since the target refers back to it.
template <typename T>
T* Control(wxWindow* dialog, int id) {
    T* control = dynamic_cast<T*>(dialog->FindWindow(id));
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
}

// The event goes straight to the dialog's handler and is processed before the call returns, so no
// event loop has to run between a press and its checks.
void Press(wxWindow* dialog, int id) {
    wxCommandEvent press(wxEVT_BUTTON, id);
    press.SetEventObject(dialog->FindWindow(id));
    dialog->GetEventHandler()->ProcessEvent(press);
}

struct SingleChannelView {
    SingleChannelView() : x(kTfMaxFftLength), s(kTfMaxFftLength), h(kTfMaxFftLength), m(kTfMaxFftLength / 2 + 1),
        model(&record, x.data(), s.data(), h.data(), m.data()) {
        // Bins 1 .. 8191 get the real value 1, a flat response for 16384 points. The acquisition
        // must be set before the curves are computed from it.
        for (int j = 1; j < 8192; ++j) h[std::size_t(2 * j)] = 1;
        model.SetAcquisition(16384, 48000, 1, 0, 1);
        model.ComputeDisplayCurves();
    }
    CtfGraphSetupTarget Target() {
        // The callback counts how often the dialog asks the view to restyle; it captures this, so
        // the view may not be moved or copied while a target is in use.
        return GraphSetupTargetFor(&model, [this] { ++restyles; }, *GetDefaultFour1ViewSettings());
    }
    FrViewSettings record;
    std::vector<float> x, s, h, m;
    CorrModel model;
    int restyles = 0;
};

}  // namespace

TEST(CorrViewParGui, UpdateThenCancelKeepsWhatUpdateApplied) {
    RecordingMessages messages;
    SingleChannelView view;
    view.model.SetSmoothing(2);  // 1/2 octave, chosen from the menu: not in the list
    CCtfViewPar dialog(nullptr, view.Target());
    dialog.Show();
    EXPECT_EQ(Control<wxChoice>(&dialog, CCtfViewPar::IDC_SMOOTHING)->GetSelection(), wxNOT_FOUND);
    // Read before anything is typed, so that the checks below compare with the limits the view
    // really had.
    const float low = view.model.LowFr(), high = view.model.HighFr();
    // Equal limits are the edge case: the low one must be strictly below the high one for the pair
    // to be taken, while the other fields still apply.
    Control<wxTextCtrl>(&dialog, CCtfViewPar::IDC_LOW)->ChangeValue("5000");
    Control<wxTextCtrl>(&dialog, CCtfViewPar::IDC_HIGH)->ChangeValue("5000");
    Control<wxTextCtrl>(&dialog, CCtfViewPar::IDC_RANGE)->ChangeValue("60");
    Control<wxChoice>(&dialog, CCtfViewPar::IDC_AXIS)->SetSelection(kTfAxisBands);
    Control<wxCheckBox>(&dialog, CCtfViewPar::IDC_THICK_GRID)->SetValue(true);
    Press(&dialog, CCtfViewPar::IDC_UPDATE);
    EXPECT_EQ(view.restyles, 1);
    EXPECT_FLOAT_EQ(view.model.Range(), 60);
    EXPECT_EQ(view.model.AxisType(), kTfAxisBands);
    EXPECT_EQ(view.model.Smoothing(), 3);  // no selection reads back as 1/3 octave
    EXPECT_EQ(view.model.ThickGrid(), 1);
    EXPECT_EQ(view.record.ThickGrid, 1);
    EXPECT_FLOAT_EQ(view.model.LowFr(), low);  // low not below high: both limits kept
    EXPECT_FLOAT_EQ(view.model.HighFr(), high);
    // Cancel drops only what was typed since the last update; range and axis have already reached
    // the model and its record.
    Press(&dialog, wxID_CANCEL);
    EXPECT_FLOAT_EQ(view.model.Range(), 60);
    EXPECT_EQ(view.record.AxisType, kTfAxisBands);
    EXPECT_TRUE(messages.shown.empty());
}

TEST(CorrViewParGui, ViewAllAndDefaults) {
    // The defaults must be initialised before Target reads them, otherwise the dialog could offer
    // values left by another test.
    InitFour1ViewSettings();
    SingleChannelView view;
    CCtfViewPar dialog(nullptr, view.Target());
    dialog.Show();
    Press(&dialog, CCtfViewPar::IDC_VIEW_ALL);
    // The first bin is 48000 / 16384 = 2.9296875 Hz and the last 8191 times that, 23997.07 Hz.
    // Both are shown with six significant digits.
    EXPECT_EQ(Control<wxTextCtrl>(&dialog, CCtfViewPar::IDC_LOW)->GetValue(), "2.92969");
    EXPECT_EQ(Control<wxTextCtrl>(&dialog, CCtfViewPar::IDC_HIGH)->GetValue(), "23997.1");
    // A value far from the default, so the 20 expected below proves that the button rewrites the
    // field.
    Control<wxTextCtrl>(&dialog, CCtfViewPar::IDC_TOP)->ChangeValue("-50");
    Press(&dialog, CCtfViewPar::IDC_DEFAULT);
    struct Case { int id; const char* text; };
    for (Case c : {Case{CCtfViewPar::IDC_HIGH, "20000"}, Case{CCtfViewPar::IDC_LOW, "20"},
                   Case{CCtfViewPar::IDC_TOP, "20"}, Case{CCtfViewPar::IDC_RANGE, "100"}})
        EXPECT_EQ(Control<wxTextCtrl>(&dialog, c.id)->GetValue(), c.text) << c.id;
    EXPECT_EQ(Control<wxChoice>(&dialog, CCtfViewPar::IDC_AXIS)->GetSelection(), kTfAxisLog);
    EXPECT_EQ(Control<wxChoice>(&dialog, CCtfViewPar::IDC_SMOOTHING)->GetSelection(), 1);  // 1/3 octave
    EXPECT_EQ(Control<wxChoice>(&dialog, CCtfViewPar::IDC_UNITS)->GetSelection(), 0);
    EXPECT_FALSE(Control<wxCheckBox>(&dialog, CCtfViewPar::IDC_THICK_LINES)->GetValue());
    EXPECT_FALSE(Control<wxCheckBox>(&dialog, CCtfViewPar::IDC_THICK_GRID)->GetValue());
    // OK stores in the view's record.
    Press(&dialog, wxID_OK);
    EXPECT_FLOAT_EQ(dialog.Values.High, 20000);
}
