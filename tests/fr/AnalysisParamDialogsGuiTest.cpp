// The analysis parameter dialogs driven through their controls while modal: the environment
// data show the speed of sound as the edits change and store it on OK only; the delay for
// phase is stored by the spin and "Update" at once, and a cancel keeps it; the box
// diffraction enables the height for a rectangular baffle and gives the equivalent size.
#include "core/MeterSettingsRecords.h"
#include "core/SettingsRecords.h"
#include "core/ViewSettingsRecords.h"
#include "fr/AnalysisParamDialogs.h"
#include "support/RecordingMessages.h"
#include "support/ModalDialogs.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/choice.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <functional>

namespace {

// Gives null when the id is missing or belongs to a control that is not a text field, so callers
// must pass the id of an edit the dialog really has.
wxTextCtrl* Edit(wxWindow& dialog, int id) { return wxDynamicCast(dialog.FindWindow(id), wxTextCtrl); }

// The assertion leaves only this function, not the calling test, and it compiles only because the
// return type is void.
void Spin(wxWindow& dialog, int id, bool up) {
    auto* spin = wxDynamicCast(dialog.FindWindow(id), wxSpinButton);
    ASSERT_NE(spin, nullptr) << id;
    // A wxSpinEvent is a command event, so sending it to the spin button lets it climb to the
    // dialog's handlers as a real press of an arrow would.
    wxSpinEvent event(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, id);
    event.SetEventObject(spin);
    spin->GetEventHandler()->ProcessEvent(event);
}

// A missing label yields a text that no expected speed equals, so the comparison fails readably
// instead of following a null pointer.
wxString Label(wxWindow& dialog, int id) {
    auto* label = wxDynamicCast(dialog.FindWindow(id), wxStaticText);
    return label ? label->GetLabel() : wxString("<no label>");
}

}  // namespace

TEST(EnvironmentDataDialog, SpeedFollowsTheEditsAndOkStoresAll) {
    RecordingMessages messages;
    EnvironmentSettings& env = *GetEnvironmentSettings();
    // The record is shared by the whole process, so the test works on fresh defaults and puts this
    // copy back at its end.
    const EnvironmentSettings saved = env;
    env = EnvironmentSettings{};
    {
        CDlgSoundSpeed dialog(nullptr);
        EXPECT_EQ(dialog.GetTitle(), "Environment data");
        const int result = RunModal(dialog, [&] {
            EXPECT_EQ(Label(dialog, CDlgSoundSpeed::ID_SPEED), "343.85");
            // SetValue sends a text event as typing does (ChangeValue would not), which lets the
            // label follow with no button pressed.
            Edit(dialog, CDlgSoundSpeed::ID_TEMPERATURE)->SetValue("0");
            Edit(dialog, CDlgSoundSpeed::ID_HUMIDITY)->SetValue("0");
            EXPECT_EQ(Label(dialog, CDlgSoundSpeed::ID_SPEED), "331.29");
            // The second character is the letter O, so the text is no number; the label keeps the
            // speed of the last readable pair, 0 and 0.
            Edit(dialog, CDlgSoundSpeed::ID_HUMIDITY)->SetValue("1O"); // while typing: not taken
            EXPECT_EQ(Label(dialog, CDlgSoundSpeed::ID_SPEED), "331.29");
            EXPECT_TRUE(messages.shown.empty());
            Click(dialog, wxID_OK); // refused, the dialog stays
            EXPECT_TRUE(dialog.IsModal());
            EXPECT_EQ(messages.shown, std::vector<std::string>{"Please enter a number."});
            // The label has moved to 331.29 but the record still has the default speed: neither
            // the edits nor a refused OK write to it.
            EXPECT_EQ(env.SoundSpeed, 343.85);
            Click(dialog, CDlgSoundSpeed::ID_DEFAULT);
            EXPECT_EQ(Edit(dialog, CDlgSoundSpeed::ID_TEMPERATURE)->GetValue(), "20");
            EXPECT_EQ(Edit(dialog, CDlgSoundSpeed::ID_HUMIDITY)->GetValue(), "50");
            Edit(dialog, CDlgSoundSpeed::ID_TEMPERATURE)->SetValue("30");
            Edit(dialog, CDlgSoundSpeed::ID_HUMIDITY)->SetValue("80");
            Click(dialog, wxID_OK);
        });
        EXPECT_EQ(result, wxID_OK);
    }
    EXPECT_EQ(env.Temperature, 30);
    EXPECT_EQ(env.Humidity, 80);
    // The speed is recalculated from the stored pair, not left at the default 343.85.
    EXPECT_NEAR(env.SoundSpeed, EnvironmentSoundSpeed(30, 80), 1e-9);
    {
        // A second dialog shows that the stored values are read back when it is built. The -10
        // typed here is within the accepted range, so only Cancel keeps it out of the record.
        CDlgSoundSpeed dialog(nullptr);
        RunModal(dialog, [&] {
            EXPECT_EQ(Edit(dialog, CDlgSoundSpeed::ID_TEMPERATURE)->GetValue(), "30");
            Edit(dialog, CDlgSoundSpeed::ID_TEMPERATURE)->SetValue("-10");
            Click(dialog, wxID_CANCEL);
        });
    }
    EXPECT_EQ(env.Temperature, 30);
    env = saved;
}

TEST(PhaseDelayDialog, SpinAndUpdateStoreAtOnceAndCancelKeepsThem) {
    RecordingMessages messages;
    PirAnalysisSettings& analysis = *GetPirAnalysisSettings();
    const float saved = analysis.PreDelay;
    // Half a step below the upper end: a whole step of 0.01 would give 10000.005, so the first
    // spin has to stop at 10000.
    analysis.PreDelay = 9999.995f;
    // Declared before the dialog, whose callback holds a reference to it, so that it outlives the
    // dialog.
    int repaints = 0;
    CDlgPhDelay dialog(nullptr, [&] { ++repaints; });
    EXPECT_EQ(dialog.GetTitle(), "Delay for phase estimation");
    const int result = RunModal(dialog, [&] {
        Spin(dialog, CDlgPhDelay::ID_SPIN, true);
        EXPECT_EQ(analysis.PreDelay, 10000.0f); // the end, exactly
        EXPECT_EQ(Edit(dialog, CDlgPhDelay::ID_DELAY)->GetValue(), "10000");
        // Down from the end is a whole step again, 10000 - 0.01 = 9999.99, and each of the two
        // presses has called the callback once.
        Spin(dialog, CDlgPhDelay::ID_SPIN, false);
        EXPECT_FLOAT_EQ(analysis.PreDelay, 9999.99f);
        EXPECT_EQ(repaints, 2);
        Edit(dialog, CDlgPhDelay::ID_DELAY)->SetValue("-2.5");
        EXPECT_FLOAT_EQ(analysis.PreDelay, 9999.99f); // typing alone stores nothing
        Click(dialog, CDlgPhDelay::ID_UPDATE);
        EXPECT_TRUE(dialog.IsModal());
        EXPECT_EQ(analysis.PreDelay, -2.5f);
        EXPECT_EQ(repaints, 3);
        // One below the lower end: the refusal names the range and leaves the earlier -2.5 stored.
        Edit(dialog, CDlgPhDelay::ID_DELAY)->SetValue("-10001");
        Click(dialog, CDlgPhDelay::ID_UPDATE);
        EXPECT_EQ(messages.shown, std::vector<std::string>{"Please enter a number between -10000 and 10000."});
        EXPECT_EQ(analysis.PreDelay, -2.5f);
        Click(dialog, wxID_CANCEL);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(analysis.PreDelay, -2.5f); // what was stored stays in force
    analysis.PreDelay = saved;
}

TEST(BoxDiffractionDialog, HeightOnlyForARectangleAndOkGivesTheSize) {
    RecordingMessages messages;
    BoxDiffractionSettings& box = *GetBoxDiffractionSettings();
    const BoxDiffractionSettings saved = box;
    // The defaults also feed the result: the height is never typed below, so the 50 in the
    // expected size comes from here.
    box = BoxDiffractionSettings{};
    const DiffrEqDialogConfig& c = KelvoDiffrEqConfig();
    CDlgDiffrEq dialog(nullptr);
    EXPECT_EQ(dialog.GetTitle(), "LF Box Diffraction");
    const int result = RunModal(dialog, [&] {
        wxTextCtrl* height = Edit(dialog, c.HeightId);
        EXPECT_FALSE(height->IsEnabled()); // spherical
        auto* form = wxDynamicCast(dialog.FindWindow(c.FormId), wxChoice);
        // SetSelection sends no event in wxWidgets, so the choice event is sent by hand to make
        // the dialog update the height. The form constants serve directly as list positions, and
        // ending on the rectangular form leaves the height in use for the OK below.
        for (int f : {kBoxRectangular, kBoxSquared, kBoxRectangular}) {
            form->SetSelection(f);
            wxCommandEvent event(wxEVT_CHOICE, c.FormId);
            event.SetEventObject(form);
            form->GetEventHandler()->ProcessEvent(event);
            EXPECT_EQ(height->IsEnabled(), f == kBoxRectangular) << f;
        }
        // Below the minimum of 1, so this OK is refused; it is the source of the single message
        // expected after the dialog closes.
        Edit(dialog, c.WidthId)->SetValue("0");
        Click(dialog, wxID_OK);
        EXPECT_TRUE(dialog.IsModal());
        Edit(dialog, c.WidthId)->SetValue("30");
        Click(dialog, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Please enter a number between 1 and 1000."});
    EXPECT_EQ(dialog.BoxForm, kBoxRectangular);
    EXPECT_FLOAT_EQ(dialog.BaffleSize, 0.3f * std::pow(50.0f / 30.0f, 0.3333f));
    EXPECT_EQ(box.BoxForm, kBoxRectangular);
    box = saved;

    // Tarvi's dialog 153 has the same behaviour on its own control numbers.
    CDlgDiffrEq tarvi(nullptr, TarviDiffrEqConfig());
    // This dialog is only built, not shown, since its controls can be looked up as soon as the
    // constructor is done.
    EXPECT_EQ(tarvi.GetId(), 153);
    for (int id : {1204, 1266, 1099})
        EXPECT_NE(tarvi.FindWindow(id), nullptr) << id;
}
