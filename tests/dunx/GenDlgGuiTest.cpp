// tests/dunx/GenDlgGuiTest.cpp — the generator monitor dialog without a sound device: a
// calibration with no generator running stops at its message, a refused edit keeps the
// dialog open on OK and on Cancel alike, and the dB choice outlives the dialog.
#include "impedance/DunxSettings.h"
#include "dunx/GenDlg.h"
#include "support/ModalDialogs.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

namespace {

using namespace dunx;

class GenDlgGui : public ::testing::Test {
protected:
    void SetUp() override {
        InitDunxSettings();
        // The dB choice is kept outside the dialog and would otherwise carry over from an earlier
        // test.
        GenMonitorDbDisplay() = false;
    }
    // The ASSERT leaves this helper only: with a missing control the failure is recorded and the
    // caller goes on.
    static void Type(wxWindow& dialog, int id, const char* text) {
        auto* edit = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(id));
        ASSERT_NE(edit, nullptr) << id;
        edit->SetValue(text);
    }
};

TEST_F(GenDlgGui, CalibrationWithoutARunningGeneratorOnlySaysSo) {
    RecordingMessages messages;
    CGenDlg dialog(nullptr);
    for (int channel : {0, 1}) {
        // Cleared so that each channel has to produce its own single message.
        messages.shown.clear();
        const bool asked = InNextModal<CDlgGenCal>([&] { dialog.OnCalibrate(channel); }, [](CDlgGenCal&) {});
        EXPECT_FALSE(asked) << channel;
        EXPECT_EQ(messages.shown, std::vector<std::string>{"Please start Sine Generator!"}) << channel;
    }
    // Without a calibration both full scales keep their initial value.
    EXPECT_EQ(dialog.Model().fields.fullScaleLeft, 1000);
    EXPECT_EQ(dialog.Model().fields.fullScaleRight, 1000);
}

TEST_F(GenDlgGui, ARefusedEditKeepsTheDialogOpenOnOkAndCancel) {
    RecordingMessages messages;
    CGenDlg dialog(nullptr);
    bool stayedOpen = false;
    const int result = RunModal(dialog, [&] {
        // The left full scale is valid while 5 lies below the allowed 20, so the last checks also
        // show that a good edit isn't stored beside a bad one.
        Type(dialog, CGenDlg::kFullScaleLeft, "1500");
        Type(dialog, CGenDlg::kPinkCutOff, "5");
        Click(dialog, wxID_OK);
        // Cancel checks the edits too and is refused like OK, which gives the second identical
        // message.
        Click(dialog, wxID_CANCEL);
        stayedOpen = dialog.IsModal();
        // A value in range is what lets Cancel close the dialog.
        Type(dialog, CGenDlg::kPinkCutOff, "50");
        Click(dialog, wxID_CANCEL);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(messages.shown, std::vector<std::string>(2, "Please enter a number between 20 and 2000."));
    // Cancel stores nothing of the fields.
    EXPECT_EQ(GetImpDeviceSettings()->LineInFSmVleft, 1000);
    EXPECT_EQ(GetImpGeneratorSettings()->PinkCutOff, 100);
}

TEST_F(GenDlgGui, OkStoresTheFieldsAndTheDbChoiceComesBack) {
    {
        // The block destroys this dialog before the next one is built, so the second can only know
        // the choice from outside it.
        CGenDlg dialog(nullptr);
        EXPECT_EQ(dialog.VoltageText(0), "0.00nV");
        const int result = RunModal(dialog, [&] {
            dialog.SetDbDisplay(true);
            // Zero volts has no finite level in dB, so the text stops at -200.
            EXPECT_EQ(dialog.VoltageText(1), "-200.00dB");
            Type(dialog, CGenDlg::kFullScaleRight, "2500");
            Type(dialog, CGenDlg::kSineFrequency, "315");
            Click(dialog, wxID_OK);
        });
        EXPECT_EQ(result, wxID_OK);
    }
    EXPECT_EQ(GetImpDeviceSettings()->LineInFSmVright, 2500);
    EXPECT_EQ(GetImpGeneratorSettings()->sineFrequency, 315);
    // Never shown: the constructor alone has to restore the check box and the voltage text.
    CGenDlg again(nullptr);
    auto* db = dynamic_cast<wxCheckBox*>(again.FindWindow(CGenDlg::kDbDisplay));
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(db->GetValue());
    EXPECT_EQ(again.VoltageText(0), "-200.00dB");
}

}  // namespace
