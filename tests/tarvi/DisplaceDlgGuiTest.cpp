// The distortion-and-displacement dialog refuses a start it cannot run: each refusal shows its
// text, leaves Record released and the flag clear, and keeps the previous result; the stop
// limit follows the excitation's crest factor; the graph's setup refuses values out of range.
#include "steppedsine/VoltageSweepFixtures.h"

#include "tarvi/DisplaceDlg.h"
#include "tarvi/DisplaceViewPar.h"
#include "steppedsine/TarviSettings.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

namespace {

using namespace tarvi;

wxTextCtrl* Edit(wxWindow& dialog, int id) { return wxDynamicCast(dialog.FindWindow(id), wxTextCtrl); }

}  // namespace

// Each case changes one thing that its refusal turns on and keeps the other entries acceptable, so
// the single message shown identifies the check that stopped the start. The stored result, the
// flag and the dialog are set up afresh for each case, because a refusal must be judged against a
// known previous result.
TEST(DisplaceDlgGui, RefusedStartsKeepThePreviousResult) {
    InitAllTarviSettings();
    DeviceSettings& device = *GetDeviceSettings();
    device.PowerAmpGain = 1;
    device.LineOutFSmV = 1000;  // sine limit 1000 / 1.4142135 / 1120 = 0.631 V rms
    struct Case {
        const char* start;
        const char* stop;
        const char* steps;
        int rateIndex;
        const char* intgMs;
        const char* transientMs;
        std::string message;
    };
    // The second case enters 5 V against the 0.631 V limit, while the others stop at 0.5 V and
    // stay under it. The third keeps the voltages and steps valid and pairs another sample rate
    // with 2000 ms and 1000 ms, so the buffer check is the one reached.
    const Case cases[] = {
        {"0.1", "0.5", "201", 3, "100", "50", "Please enter an integer between 2 and 200."},
        {"0.1", "5", "10", 3, "100", "50",
         "Max. output voltage (stop value) too high for current power amp. gain!\n\n Enter Vmax < 0.631345V rms"},
        {"0.1", "0.5", "10", 6, "2000", "1000", "Intg. time + i/o delay large for current buffer! "},
        {"0.0001", "0.5", "10", 3, "100", "50", "Please enter a number between 0.001 and 1000."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        GetDisplacementData() = FixtureDisplacement();
        GetDisplacementSettings()->DisplacementMeasureIMD = 0;
        CDisplaceDlg dialog(nullptr);
        Edit(dialog, IDC_DD_START)->SetValue(c.start);
        Edit(dialog, IDC_DD_STOP)->SetValue(c.stop);
        Edit(dialog, IDC_DD_STEPS)->SetValue(c.steps);
        Edit(dialog, IDC_DD_INTG_TIME)->SetValue(c.intgMs);
        Edit(dialog, IDC_DD_TRANSIENT_TIME)->SetValue(c.transientMs);
        wxDynamicCast(dialog.FindWindow(IDC_DD_SAMPLE_RATE), wxChoice)->SetSelection(c.rateIndex);
        // Created after the edits are filled in, so that what it collects comes from OnRecord
        // alone.
        RecordingMessages messages;
        dialog.OnRecord(true);
        // Fatal, because the next line reads the first message and would index an empty list if
        // nothing had been shown.
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0], c.message);
        EXPECT_FALSE(dialog.RecordPressed());
        EXPECT_EQ(MeasurementRunning, 0);
        // A second fixture serves as the expected value, since the global one is what a wrongly
        // accepted start would overwrite. Index 3 is the last of its four points.
        const DisplacementData kept = FixtureDisplacement();
        EXPECT_EQ(GetDisplacementData().count, kept.count);
        EXPECT_EQ(GetDisplacementData().d2Count, kept.d2Count);
        EXPECT_EQ(GetDisplacementData().path, kept.path);
        EXPECT_FLOAT_EQ(GetDisplacementData().thd[3], kept.thd[3]);
    }
}

TEST(DisplaceDlgGui, StopLimitFollowsTheTwoToneCrestFactor) {
    InitAllTarviSettings();
    GetDeviceSettings()->PowerAmpGain = 10;
    GetDeviceSettings()->LineOutFSmV = 1000;
    GetDisplacementSettings()->DisplacementMeasureIMD = 0;
    CDisplaceDlg dialog(nullptr);
    EXPECT_EQ(dialog.StopLimitLabel(), "Stop value (V rms)\n  (max<6.313V)");
    auto* imd = wxDynamicCast(dialog.FindWindow(IDC_DD_USE_IMD), wxCheckBox);
    // SetValue changes the box without sending an event, so the handler is called by hand to
    // update the label and the setting.
    imd->SetValue(true);
    dialog.OnUseImd();
    EXPECT_EQ(dialog.StopLimitLabel(), "Stop value (V rms)\n  (max<5.197V)");  // 10000 / 1.718 / 1120
    EXPECT_EQ(GetDisplacementSettings()->DisplacementMeasureIMD, 1);
}

TEST(DisplaceDlgGui, GraphSetupRefusesOutOfRangeAndStoresNothing) {
    InitAllTarviSettings();
    DisplacementGraphSettings& s = *GetDisplacementGraphSettings();
    s.DisplacementDistTop = 20;
    CDisplaceViewPar dialog(nullptr, {});
    Edit(dialog, IDC_DVP_DISTORTION_TOP)->SetValue("50");
    Edit(dialog, IDC_DVP_VOLT_HIGH)->SetValue("0");  // below 1e-6
    RecordingMessages messages;
    // ReadValues fills this copy. Its top of 20 differs from the 50 typed in the dialog, so a
    // value taken before the refusal would show.
    DisplacementGraphSettings read = s;
    EXPECT_FALSE(dialog.ReadValues(read));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "Please enter a number between 1e-06 and 1000.");
    EXPECT_FLOAT_EQ(read.DisplacementDistTop, 20);  // nothing taken from a refused dialog
    // Correcting only the refused edit is enough: the 50 typed earlier is still in the dialog and
    // is now taken along with it.
    Edit(dialog, IDC_DVP_VOLT_HIGH)->SetValue("5");
    EXPECT_TRUE(dialog.ReadValues(read));
    EXPECT_FLOAT_EQ(read.DisplacementDistTop, 50);
    EXPECT_FLOAT_EQ(read.DisplacementVoltHigh, 5);
}
