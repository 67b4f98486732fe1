// The third-octave SPL and loudness meter driven through its controls on the in-process
// loopback device: a steady 1 kHz sine read in its band, in the wideband and as loudness,
// the texts, the stored choices; and the graph's parameters dialog, whose Default fills the
// fields without applying them and whose Update applies all four.
#include "BandMeterWindowFixture.h"

#include "core/MeterSettingsRecords.h"
#include "spl/ThirdOctSplDlg.h"
#include "spl/ThirdOctSplView.h"
#include "support/GuiWait.h"
#include "support/ModalDialogs.h"
#include "ui/DialogHelpers.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include <cmath>

namespace {

class ThirdOctMeterWindow : public BandMeterWindow<Oct3SplSettings> {
protected:
    ThirdOctMeterWindow()
        : BandMeterWindow(GetOct3SplSettings, GetDefaultOct3SplSettings, [] { GetThirdOctSplOverlays().DeleteAll(); }) {}
};

}  // namespace

TEST_F(ThirdOctMeterWindow, ASteadySineReadsItsBandLevelAndLoudnessAndTheTextsFollow) {
    GetOct3SplSettings()->Weighting = 'Z';
    GetOct3SplSettings()->AveragingMode = 1;  // Fast
    GetOct3SplSettings()->DiffuseField = 0;
    CThirdOctSplDlg dialog(nullptr);
    RunModal(dialog, [&] {
        EXPECT_EQ(dialog.GetTitle(), "Third Octave SPL and Loudness (Untitled.oc3)");
        EXPECT_EQ(dynamic_cast<wxChoice*>(dialog.FindWindow(IDC_TOS_WEIGHTING))->GetSelection(), 2);
        EXPECT_EQ(dialog.SplText()->GetText(), "SPL");
        dynamic_cast<wxChoice*>(dialog.FindWindow(IDC_TOS_WEIGHTING))->SetSelection(0);  // A
        dialog.RecordReset();
        ASSERT_TRUE(dialog.Running());
        for (int id : {IDC_TOS_RATE, IDC_TOS_TIME_WEIGHTING, IDC_TOS_WEIGHTING, IDC_TOS_USER_TIME, IDC_TOS_DIFFUSE})
            EXPECT_FALSE(dialog.FindWindow(id)->IsEnabled()) << id;
        EXPECT_TRUE(dialog.FindWindow(IDC_TOS_SHOW_SPECIFIC)->IsEnabled());
        // Fast settles to 0.01 dB within 20 time constants: 2.5 s.
        ASSERT_TRUE(WaitUntil([&] { return dialog.BlocksProcessed() >= 30 || !dialog.Running(); }, 60000));
        ASSERT_TRUE(dialog.Running()) << dialog.BlocksProcessed() << " blocks, "
                                      << (messages.shown.empty() ? "no message" : messages.shown.back());
        dialog.Stop();
        EXPECT_TRUE(dialog.FindWindow(IDC_TOS_DIFFUSE)->IsEnabled());
        // The device's 1 kHz tone of 0.1 peak: 116.99 dB SPL by the calibration, in its band
        // and in the A-weighted wideband (A is 0 dB at 1 kHz); the 800 Hz and 1250 Hz bands
        // lie a third octave off and read far below it.
        const double expected = 10 * std::log10(0.005) + 140;
        const CThirdOctSplData& r = dialog.Meter().data;
        EXPECT_NEAR(r.bandLevel[17], expected, 0.1);
        EXPECT_NEAR(r.widebandLevel, expected, 0.1);
        EXPECT_LT(r.bandLevel[16], expected - 15);
        EXPECT_LT(r.bandLevel[18], expected - 15);
        EXPECT_EQ(r.timeConstant, 0.125);
        EXPECT_EQ(r.weightLetter, 'A');
        // A lone 1 kHz band at 117 dB is loud: far above 1 sone, and the texts say so.
        EXPECT_GT(r.loudness, 100);
        EXPECT_EQ(dialog.SplText()->GetText(), wxString::Format("LAF %.2f dB", r.widebandLevel));
        EXPECT_EQ(dialog.LoudnessText()->GetText(),
                  wxString::Format("N %.2f Sone\r\nLN %.2f Phon\n\r", r.loudness, SoneToPhon(r.loudness)));
        dialog.CloseAndStore();
    });
    EXPECT_EQ(GetOct3SplSettings()->Weighting, 'A');
    EXPECT_EQ(GetOct3SplSettings()->AveragingMode, 1);
    EXPECT_EQ(GetOct3SplSettings()->DiffuseField, 0);
}

TEST_F(ThirdOctMeterWindow, GraphParametersDefaultFillsTheFieldsAndUpdateAppliesThem) {
    CThirdOctSplDlg dialog(nullptr);
    RunModal(dialog, [&] {
        GetOct3SplSettings()->MagnTop = 60;
        GetOct3SplSettings()->MagnRange = 20;
        GetOct3SplSettings()->SoneRange = 10;
        CThirdOctSplViewParams params(&dialog, dialog.View());
        auto press = [&](int id) {
            wxCommandEvent event(wxEVT_BUTTON, id);
            params.FindWindow(id)->GetEventHandler()->ProcessEvent(event);
        };
        auto edit = [&](int id) { return dynamic_cast<wxTextCtrl*>(params.FindWindow(id)); };
        EXPECT_EQ(edit(IDC_TOSP_TOP)->GetValue(), "60");
        press(IDC_TOSP_DEFAULT);
        EXPECT_EQ(edit(IDC_TOSP_RANGE)->GetValue(), "100");
        EXPECT_EQ(edit(IDC_TOSP_SONE_RANGE)->GetValue(), "2");
        EXPECT_EQ(GetOct3SplSettings()->MagnRange, 20);  // not before Update
        dynamic_cast<wxCheckBox*>(params.FindWindow(IDC_TOSP_SHOW_SPECIFIC))->SetValue(true);
        edit(IDC_TOSP_SONE_RANGE)->ChangeValue("0.5");
        press(IDC_TOSP_UPDATE);
        EXPECT_EQ(GetOct3SplSettings()->MagnTop, 100);
        EXPECT_EQ(GetOct3SplSettings()->MagnRange, 100);
        EXPECT_EQ(GetOct3SplSettings()->SoneRange, 0.5);
        EXPECT_EQ(GetOct3SplSettings()->ShowSpecLoudness, 1);
        EXPECT_TRUE(dialog.View()->ThirdOctaves().SpecificMode());
        EXPECT_EQ(dialog.View()->ThirdOctaves().Top(), 0.5f);
        // A range outside 1 .. 200 is refused with the field's message and changes nothing.
        edit(IDC_TOSP_RANGE)->ChangeValue("500");
        messages.shown.clear();
        EXPECT_FALSE(params.UpdateSettings());
        EXPECT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(GetOct3SplSettings()->MagnRange, 100);
        dialog.CloseAndStore();
    });
}
