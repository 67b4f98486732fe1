// The distortion window opened over a centred sweep response and driven through its commands
// while modal: caption and stored unit checked, the percentage command with its check box,
// the setup's "Update" then "Cancel", the scaling dialog, spinning the top apart from the
// smoothed window's, and the exports' names.
#include "fr/FrDistDlg.h"

#include "core/ViewSettingsRecords.h"
#include "ir/FrDistortionGate.h"
#include "ir/GraphWindowTestSupport.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"
#include "WindowMenuWalk.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

// Runs the distortion window over a synthetic measurement and checks that its commands, its
// controls and the stored settings agree. The fixture gives every test the same record, a single
// impulse in the middle of 65536 samples, and fills the shared distortion parameters from it
// before a dialog is built. Each test then writes the settings it needs, constructs the dialog and
// does its checks inside the callback given to RunModal. View settings are shared by the whole
// process, so SetUp saves and resets them and TearDown puts them back.
class FrDistWindow : public RecordWindowTest {
protected:
    void SetUp() override {
        RecordWindowTest::SetUp();
        savedView = *GetFrViewSettings();
        *GetFrViewSettings() = FrViewSettings{};
        SetUpDocument("sweep.pir", 65536, 0);
        // The header fields have to be set before FillFrDistParams below, which takes its values
        // from this header.
        doc.Header.SampleRateKHz = 48;
        doc.Header.Sensitivity = 1;
        doc.Header.ExcitationType = 14;
        doc.Header.ExcitationVariant = 5;
        // Index 32768 is half of 65536, the centred peak that the distortion analysis requires. A
        // lone impulse of height 1 has a flat spectrum, so the magnitude is 0 dB at every
        // frequency.
        doc.Samples[32768] = 1;
        // The requested length of 16384 is not what the analysis ends up with: the first test
        // expects an FFT length of 2048, because a length is kept only if it fits between the
        // harmonics' gates.
        FillFrDistParams(*GetFrDistParams(), doc.Header, 65536, 16384, 32768);
    }
    void TearDown() override {
        *GetFrViewSettings() = savedView;
        RecordWindowTest::TearDown();
    }
    // Takes ownership of the menu and deletes it on return, so each call needs a freshly created
    // one. The update handlers must run before IsChecked, since they carry the window's state into
    // the check marks.
    bool Checked(CFrDistDlg& dialog, wxMenu* menu, int id) {
        std::unique_ptr<wxMenu> owned(menu);
        UpdateMenuCommandUI(&dialog, menu);
        return menu->IsChecked(id);
    }
    FrViewSettings savedView;
};

}  // namespace

TEST_F(FrDistWindow, OpensWithCaptionAndTheStoredUnitChecked) {
    // Both values are stored before the dialog exists, so the checks below show that it opens with
    // them. Unit 2 is the 1 Pa item.
    GetFrViewSettings()->PressureUnits = 2;
    GetFrViewSettings()->Smoothing = 6;
    CFrDistDlg dialog(nullptr, &doc);
    RunModal(dialog, [&] {
        EXPECT_EQ(dialog.GetTitle(), "Frequency Response and Distortions (sweep.pir)");
        EXPECT_TRUE(Checked(dialog, dialog.CreateViewMenu(), ID_FRD_UNIT_1PA));
        EXPECT_FALSE(Checked(dialog, dialog.CreateViewMenu(), ID_FRD_UNIT_20UPA));
        // The list runs 1, 2, 3, 6, 9, 12, 24, so 1/6 octave has index 3, both as offset from the
        // first command and as selection in the choice.
        EXPECT_TRUE(Checked(dialog, dialog.CreateSmoothingMenu(), ID_FRD_OCTAVE_1 + 3));
        EXPECT_EQ(wxDynamicCast(dialog.FindWindow(IDC_FRD_SMOOTHING), wxChoice)->GetSelection(), 3);
        // Computing and fitting happen with the drawing, so the curve and the top can be read only
        // after this.
        dialog.View()->Redraw();
        EXPECT_FALSE(dialog.Dist().Analysis().NeedsRecompute());
        EXPECT_EQ(dialog.Dist().Analysis().FftLength(), 2048);
        // A pure gain: 0 dB magnitude; the fit puts the top on the first grid step at or above it.
        const std::vector<float>& magnitude = dialog.Dist().Analysis().Curve(1);
        EXPECT_NEAR(magnitude[300], 0.0f, 0.01f);
        const float peak = *std::max_element(magnitude.begin(), magnitude.end());
        // Together the two checks pin the top to one grid line: with a step of 10 dB, a peak of
        // 0.004 dB needs a top of 10, while a peak of exactly 0 allows 0.
        EXPECT_GE(dialog.Dist().Top(), peak);
        EXPECT_LT(dialog.Dist().Top() - dialog.Dist().GridStep(), peak);
        Command(dialog, ID_FRD_OCTAVE_24);
        EXPECT_EQ(GetFrViewSettings()->Smoothing, 24);
        EXPECT_EQ(wxDynamicCast(dialog.FindWindow(IDC_FRD_SMOOTHING), wxChoice)->GetSelection(), 6);
    });
}

TEST_F(FrDistWindow, PercentageCommandAndSetupUpdateThenCancel) {
    CFrDistDlg dialog(nullptr, &doc);
    RunModal(dialog, [&] {
        auto* box = wxDynamicCast(dialog.FindWindow(IDC_FRD_PERCENT), wxCheckBox);
        EXPECT_TRUE(box->GetValue());
        Command(dialog, ID_FRD_PERCENT);
        EXPECT_FALSE(box->GetValue());
        EXPECT_FALSE(Checked(dialog, dialog.CreateViewMenu(), ID_FRD_PERCENT));
        EXPECT_EQ(GetFrViewSettings()->ShowPercentageDist, 0);

        // The last argument lets the setup tell the window that values were applied; the check box
        // and the menu mark tested below follow through it.
        CFrDistParamsDlg setup(&dialog, dialog.View(), [&] { dialog.UpdateStateChecks(); });
        RunModal(setup, [&] {
            wxDynamicCast(setup.FindWindow(CFrDistParamsDlg::IDC_PERCENT), wxCheckBox)->SetValue(true);
            // The limits are taken only when low lies below high, so 100 and 5000 are entered in
            // that order.
            wxDynamicCast(setup.FindWindow(CFrDistParamsDlg::IDC_LOW_FREQ), wxTextCtrl)->SetValue("100");
            wxDynamicCast(setup.FindWindow(CFrDistParamsDlg::IDC_HIGH_FREQ), wxTextCtrl)->SetValue("5000");
            Click(setup, CFrDistParamsDlg::IDC_UPDATE);
            Click(setup, wxID_CANCEL);
        });
        // "Update" took the mode and the range; "Cancel" keeps what it took.
        EXPECT_TRUE(box->GetValue());
        EXPECT_TRUE(Checked(dialog, dialog.CreateViewMenu(), ID_FRD_PERCENT));
        EXPECT_EQ(dialog.Dist().LowFrequency(), 100);
        EXPECT_EQ(dialog.Dist().HighFrequency(), 5000);

        // A lowest percentage outside its limits keeps the setup open.
        CFrDistParamsDlg refused(&dialog, dialog.View(), [] {});
        // Collects the message that the refusal shows, so that no real message box waits for an
        // answer.
        RecordingMessages messages;
        RunModal(refused, [&] {
            wxDynamicCast(refused.FindWindow(CFrDistParamsDlg::IDC_LOWEST), wxTextCtrl)->SetValue("5");
            Click(refused, wxID_OK);
            // An accepted OK would have ended the modal loop, so being still modal means the value
            // was refused.
            EXPECT_TRUE(refused.IsModal());
        });
        EXPECT_FLOAT_EQ(GetFrViewSettings()->LowestDist, 0.0001f);
    });
}

TEST_F(FrDistWindow, ScalingSpinningAndExports) {
    // 7 is not on a 10 dB grid line, so a top written here by mistake could not pass for it.
    GetFrViewSettings()->MagnTop = 7;
    TempFolder folder;
    CFrDistDlg dialog(nullptr, &doc);
    std::vector<wxString> offered;
    const std::string path = (folder / "out").string();
    // Replaces the file dialog, and records what would have been offered to the user.
    dialog.AskPath = [&](const wxString& name, const wxString& filter) {
        offered.push_back(name + "|" + filter);
        return path;
    };
    RunModal(dialog, [&] {
        dialog.View()->Redraw();
        const float before = dialog.Dist().Analysis().Curve(1)[300];
        FrDScaleDlg scale(&dialog, dialog.View());
        RunModal(scale, [&] {
            wxDynamicCast(scale.FindWindow(FrDScaleDlg::IDC_VALUE), wxTextCtrl)->SetValue("3");
            // Each press adds to the offset instead of replacing it: 3 + 3 gives the 6 dB expected
            // after the next redraw.
            Click(scale, FrDScaleDlg::IDC_APPLY);
            Click(scale, FrDScaleDlg::IDC_APPLY);
        });
        dialog.View()->Redraw();
        EXPECT_NEAR(dialog.Dist().Analysis().Curve(1)[300], before + 6, 1e-3);

        const float top = dialog.Dist().Top();
        wxSpinEvent up(wxEVT_SPIN_UP, IDC_FRD_TOP_SPIN);
        up.SetEventObject(dialog.FindWindow(IDC_FRD_TOP_SPIN));
        dialog.ProcessWindowEvent(up);
        EXPECT_NE(dialog.Dist().Top(), top);
        EXPECT_EQ(GetFrViewSettings()->DistMagnTop, dialog.Dist().Top());
        EXPECT_EQ(GetFrViewSettings()->MagnTop, 7);

        Command(dialog, ID_FRD_EXPORT_TEXT);
        // Both exports write to the same path, so the text header has to be read before the CSV
        // command runs. getline removes only the newline, which is why the expected header still
        // ends in a carriage return.
        std::ifstream text(path);
        std::string header;
        std::getline(text, header);
        EXPECT_EQ(header, "Frequency(Hz)   Magn(dB)\t    D2(%)\t    D3(%)\t    D4(%)\r");
        Command(dialog, ID_FRD_EXPORT_CSV);
        ASSERT_EQ(offered.size(), 2u);
        EXPECT_EQ(offered[0], "mag-dist.txt|Magnitude + distortion Files (*.txt)|*.txt");
        EXPECT_EQ(offered[1], "mag-dist.csv|Magnitude + distortion .csv Files (*.csv)|*.csv");
        RecordingMessages messages;
        // The folder does not exist, so the file cannot be created, and exactly one message is
        // expected.
        dialog.AskPath = [](const wxString&, const wxString&) { return std::string("/nonexistent-folder/x.txt"); };
        Command(dialog, ID_FRD_EXPORT_TEXT);
        EXPECT_EQ(messages.shown, std::vector<std::string>{"Cant create file"});
    });
}

// Menu 236, item by item: number, caption, accelerator and, where it is fixed, the submenu;
// nothing more, nothing twice.
TEST_F(FrDistWindow, MenusHoldTheirCommandsAndCaptions) {
    const std::vector<MenuCommand> table = {
        {37544, "&ASCII file", "Export..."}, {37764, "&CSV file", "Export..."}, {57634, "&Copy\tCtrl+C"},
        {37690, "C&olors and grid style "}, {37545, "&B/W background color\tCtrl+B "}, {37689, "Thick &Lines"},
        {37878, "Thick &Grid"}, {198, "&Scale level"}, {37562, "dB re &20 uPa/V", "Sound pressure units"},
        {37563, "dB re 20 uPa/2.8&3V", "Sound pressure units"}, {37564, "dB re &1 Pa/V", "Sound pressure units"},
        {37870, "&Distortion in Percentage "}, {37555, "&Setup"}, {37710, "Time-Bandwith &Requirement"},
        {37534, "1/&1 octave"}, {37535, "1/&2 octave"}, {37536, "1/&3 octave"}, {37537, "1/&6 octave"},
        {37538, "1/&9 octave"}, {37539, "1/12 oc&tave"}, {37541, "1/24 octa&ve"},
    };
    CFrDistDlg dialog(nullptr, &doc);
    RunModal(dialog, [&] {
        // Each problem is reported as its own failure, so one run lists them all.
        for (const std::string& problem : WindowMenuProblems(dialog, table))
            ADD_FAILURE() << problem;
    });
}
