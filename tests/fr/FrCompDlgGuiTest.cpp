// The compensation curve dialogs driven through their controls while modal: "Load" puts the
// curve into the graph and the edit, a file that fails keeps the curve in use, the checks
// reach the flags only on OK, the range and "values" change the graph, and the graph's
// cursor follows the arrow keys. The mouth's and Tarvi's configurations of the same window.
#include "fr/FrCompData.h"
#include "fr/FrCompDlg.h"
#include "fr/FrCompGraph.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"
#include "support/ModalDialogs.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/textctrl.h>

#include <functional>

namespace {

std::string Fixture(const char* name) { return std::string(KELVO_FIXTURE_DIR) + "/" + name; }

// SetValue changes the box without sending an event, so the event a user's click would cause is
// built and delivered by hand. A failed ASSERT leaves only this helper, and the calling test goes
// on.
void Tick(wxWindow& dialog, int id, bool on) {
    auto* box = wxDynamicCast(dialog.FindWindow(id), wxCheckBox);
    ASSERT_NE(box, nullptr) << id;
    box->SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, id);
    event.SetEventObject(box);
    event.SetInt(on);
    box->GetEventHandler()->ProcessEvent(event);
}

void Choose(wxWindow& dialog, int id, int index) {
    auto* choice = wxDynamicCast(dialog.FindWindow(id), wxChoice);
    ASSERT_NE(choice, nullptr) << id;
    // As with the check box, setting the selection sends no event, so the handler has to be called
    // explicitly.
    choice->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, id);
    event.SetEventObject(choice);
    event.SetInt(index);
    choice->GetEventHandler()->ProcessEvent(event);
}

wxString EditText(wxWindow& dialog, int id) {
    auto* edit = wxDynamicCast(dialog.FindWindow(id), wxTextCtrl);
    // A missing control gives a text of its own, so it can't pass for an edit that is empty.
    return edit ? edit->GetValue() : wxString("<no edit>");
}

// Hands the key straight to the window's handler, so the test doesn't depend on keyboard focus.
// The type can be changed to send the release of a key.
void Key(wxWindow* window, int code, wxEventType type = wxEVT_KEY_DOWN) {
    wxKeyEvent event(type);
    event.m_keyCode = code;
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

class FrCompDialogs : public testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // The curves and range choices outlive the dialogs, so they are reset both before and after
    // each test. Clear leaves the two flags alone, so these need lines of their own.
    static void Reset() {
        for (CFrCompData* curve : {&GetMicFrComp(), &GetMouthFrComp()}) {
            curve->Clear();
            curve->UseForResponses = 0;
            curve->UseForSpectra = 0;
        }
        // Range index 1 stands for the span of 20 dB that the first test expects on opening.
        // RangeIndex points to the stored choice, so the write reaches the dialog opened next.
        for (const FrCompDialogConfig* c : {&MicFrCompDialogConfig(), &MouthFrCompDialogConfig(), &TarviFrCompDialogConfig()})
            *c->RangeIndex = 1;
    }
    RecordingMessages messages;
};

}  // namespace

TEST_F(FrCompDialogs, MicrophoneCurveLoadedShownAndSwitchedOn) {
    const FrCompDialogConfig& c = MicFrCompDialogConfig();
    CFrCompDlg dialog(nullptr);
    // Stands in for the file choice, so that the click on Load gets a path without anyone having
    // to answer a prompt.
    dialog.ChooseFile = [] { return Fixture("mic_curve.mic"); };
    CFrCompGraph* graph = nullptr;
    // The steps run while the dialog is modal and finish with a click on OK or Cancel, whose id
    // comes back as the result.
    const int result = RunModal(dialog, [&] {
        graph = dynamic_cast<CFrCompGraph*>(dialog.FindWindow(c.GraphId));
        ASSERT_NE(graph, nullptr) << "the graph takes the place of its control";
        EXPECT_EQ(graph->Model().ProgramName(), "KELVO");
        EXPECT_EQ(graph->Model().LowFrequency(), 5.0f);
        EXPECT_EQ(graph->Model().SpanDb(), 20.0f);
        EXPECT_EQ(EditText(dialog, c.FileNameId), "");
        EXPECT_EQ(graph->Model().CursorReadout(), ""); // axes and grid only

        Click(dialog, c.LoadId);
        EXPECT_EQ(EditText(dialog, c.FileNameId), wxString::FromUTF8(Fixture("mic_curve.mic")));
        graph->Update();
        // Draws into a bitmap, so the painting code runs without the test having to wait for the
        // screen.
        wxBitmap image = graph->RenderBitmap(wxSize(600, 400)); // paints through the model
        EXPECT_TRUE(image.IsOk());
        EXPECT_EQ(graph->Model().HighFrequency(), 30000.0f);
        // The cursor starts on index 0, the curve's first point.
        EXPECT_EQ(graph->Model().CursorReadout(), "Cursor:    20.0 Hz, -3.1 dB");

        Choose(dialog, c.RangeId, 3);
        EXPECT_EQ(graph->Model().SpanDb(), 40.0f);
        Tick(dialog, c.ShowInterpolatedId, true);
        EXPECT_TRUE(graph->Model().ShowInterpolated());
        EXPECT_TRUE(wxDynamicCast(dialog.FindWindow(c.ShowInterpolatedId), wxCheckBox)->GetValue());

        Key(graph, WXK_RIGHT);
        // The second press without a release between them moves by two: 0 + 1 + 2 = 3. The release
        // further down sets the step back to one, so the left arrow then goes from 3 to 2.
        Key(graph, WXK_RIGHT);
        EXPECT_EQ(GetMicFrComp().CursorIndex, 3); // steps of 1 and 2 while the key is held
        Key(graph, WXK_RIGHT, wxEVT_KEY_UP);
        Key(graph, WXK_LEFT);
        EXPECT_EQ(GetMicFrComp().CursorIndex, 2);

        Tick(dialog, c.UseId, false);
        Tick(dialog, c.UseForSpectraId, true);
        EXPECT_EQ(GetMicFrComp().UseForSpectra, 0); // only OK stores
        Click(dialog, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(GetMicFrComp().UseForResponses, 0);
    EXPECT_EQ(GetMicFrComp().UseForSpectra, 1);
    // The range chosen in the dialog is stored as well, ready for the next time it is opened.
    EXPECT_EQ(*c.RangeIndex, 3);
}

// A mistaken file costs nothing: the curve in use, its name in the edit and the flags stay.
TEST_F(FrCompDialogs, AFileThatFailsKeepsTheCurveInUse) {
    const FrCompDialogConfig& c = MicFrCompDialogConfig();
    ASSERT_TRUE(GetMicFrComp().LoadText(Fixture("mic_curve.mic"), false));
    GetMicFrComp().UseForResponses = 1;
    GetMicFrComp().UseForSpectra = 1;
    TempFolder folder;
    WriteWholeFile(folder / "bad.mic", "Hz dB\n100 1\n200Hz 2\n");
    CFrCompDlg dialog(nullptr);
    dialog.ChooseFile = [&] { return (folder / "bad.mic").string(); };
    const int result = RunModal(dialog, [&] {
        Click(dialog, c.LoadId);
        // LoadText on its own empties a curve when it fails, so keeping the old one is the
        // dialog's doing, not the loader's.
        EXPECT_EQ(EditText(dialog, c.FileNameId), wxString::FromUTF8(Fixture("mic_curve.mic")));
        EXPECT_TRUE(wxDynamicCast(dialog.FindWindow(c.UseId), wxCheckBox)->GetValue());
        Click(dialog, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Lexical error in line 3!"});
    EXPECT_EQ(GetMicFrComp().FileName, Fixture("mic_curve.mic"));
    // The fixture's full number of points; the single pair read before the bad line has not
    // replaced them.
    EXPECT_EQ(GetMicFrComp().Freq.size(), 31u);
    EXPECT_EQ(GetMicFrComp().UseForResponses, 1);
    EXPECT_EQ(GetMicFrComp().UseForSpectra, 1);
}

TEST_F(FrCompDialogs, ACheckWithoutACurveStaysOffAndCancelStoresNothing) {
    const FrCompDialogConfig& c = MicFrCompDialogConfig();
    {
        // With no curve loaded the ticks are not stored, even though OK is clicked. The block ends
        // this dialog's life before the next one is made.
        CFrCompDlg dialog(nullptr);
        RunModal(dialog, [&] {
            Tick(dialog, c.UseId, true);
            Tick(dialog, c.UseForSpectraId, true);
            Click(dialog, wxID_OK);
        });
    }
    EXPECT_EQ(GetMicFrComp().UseForResponses, 0);
    EXPECT_EQ(GetMicFrComp().UseForSpectra, 0);

    CFrCompDlg dialog(nullptr);
    dialog.ChooseFile = [] { return Fixture("mic_curve.mic"); };
    const int result = RunModal(dialog, [&] {
        Click(dialog, c.LoadId);
        Tick(dialog, c.UseId, true);
        // Differs from the stored index 1, so the check at the end can show that Cancel drops the
        // choice.
        Choose(dialog, c.RangeId, 9);
        Click(dialog, wxID_CANCEL);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(GetMicFrComp().FileName, Fixture("mic_curve.mic")); // the load acted at once
    EXPECT_EQ(GetMicFrComp().UseForResponses, 0);
    EXPECT_EQ(*c.RangeIndex, 1);
}

TEST_F(FrCompDialogs, MouthDialogHasItsOwnCurveAxisAndNoSpectrumCheck) {
    const FrCompDialogConfig& c = MouthFrCompDialogConfig();
    CFrCompMouthDlg dialog(nullptr);
    EXPECT_EQ(dialog.GetTitle(), "FR for artificial mouth  compensation");
    EXPECT_EQ(dialog.GetId(), 350);
    EXPECT_EQ(dialog.FindWindow(1623), nullptr);
    dialog.ChooseFile = [] { return Fixture("mouth_curve.txt"); };
    RunModal(dialog, [&] {
        auto* graph = dynamic_cast<CFrCompGraph*>(dialog.FindWindow(c.GraphId));
        ASSERT_NE(graph, nullptr);
        // The mouth's axis starts at 20 Hz, the microphone's at 5 Hz.
        EXPECT_EQ(graph->Model().LowFrequency(), 20.0f);
        Click(dialog, c.LoadId);
        Tick(dialog, c.UseId, true);
        Click(dialog, wxID_OK);
    });
    EXPECT_EQ(GetMouthFrComp().FileName, Fixture("mouth_curve.txt"));
    EXPECT_EQ(GetMouthFrComp().UseForResponses, 1);
    EXPECT_EQ(GetMicFrComp().FileName, ""); // the microphone's curve is another
}

TEST_F(FrCompDialogs, TarviConfigurationStoresItsCheckWithoutACurve) {
    const FrCompDialogConfig& c = TarviFrCompDialogConfig();
    // The class is the same as for the microphone; only the configuration passed in changes the
    // ids, the program name and the rule for the check.
    CFrCompDlg dialog(nullptr, c);
    EXPECT_EQ(dialog.GetId(), 144);
    EXPECT_EQ(dialog.GetTitle(), "Frequency Response for Compensation");
    for (int id : {1036, 1033, 1034, 1049, 1043, 1071})
        EXPECT_NE(dialog.FindWindow(id), nullptr) << id;
    RunModal(dialog, [&] {
        auto* graph = dynamic_cast<CFrCompGraph*>(dialog.FindWindow(1047));
        ASSERT_NE(graph, nullptr);
        EXPECT_EQ(graph->Model().ProgramName(), "TARVI");  // not the other program's name
        Tick(dialog, 1033, true);
        Click(dialog, wxID_OK);
    });
    EXPECT_EQ(GetMicFrComp().FileName, "");
    // This configuration uses the microphone's curve object too, but stores the tick with no curve
    // loaded, where the microphone's own configuration leaves the flag at 0.
    EXPECT_EQ(GetMicFrComp().UseForResponses, 1);
}
