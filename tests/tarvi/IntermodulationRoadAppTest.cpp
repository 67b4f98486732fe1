// tests/tarvi/IntermodulationRoadAppTest.cpp — Tarvi started whole, "Distortion vs.
// amplitude" opened from the main frame's menu command, and a run of each intermodulation mode
// (DIN, SMPTE, both CCIF pairs) recorded through the sound server and the loopback simulator's
// y = x + a·x² + b·x³: the distortion and the measured voltage of every step against
// tests/steppedsine/fixtures/make_imd_road_fixtures.py, which works them out from the
// standard definitions on the exact bursts. A screenshot of the dialog is kept under artifacts/.
#include "support/SoundServer.h"
#include "steppedsine/FixtureFiles.h"
#include "TarviAppStart.h"
#include "audio/AsioWrapper.h"
#include "tarvi/DistortionVStepDlg.h"
#include "tarvi/TarviApp.h"
#include "steppedsine/TarviEngine.h"
#include "tarvi/TarviMainFrame.h"
#include "steppedsine/TarviSettings.h"
#include "steppedsine/VoltageSweepRecords.h"
#include "support/ChildProcess.h"
#include "support/GuiWait.h"
#include "support/ModalDialogs.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/init.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

wxIMPLEMENT_APP_NO_MAIN(CTarviApp);

using namespace tarvi;

namespace {

// A choice changed as the user changes it: the selection, then the event the dialog hears.
void Choose(wxWindow& dialog, int id, int selection) {
    auto* choice = Control<wxChoice>(dialog, id);
    CHILD_CHECK_OR_EXIT(choice);
    choice->SetSelection(selection);
    wxCommandEvent event(wxEVT_CHOICE, id);
    event.SetEventObject(choice);
    event.SetInt(selection);
    choice->GetEventHandler()->ProcessEvent(event);
}

void Type(wxWindow& dialog, int id, const char* text) {
    auto* edit = Control<wxTextCtrl>(dialog, id);
    CHILD_CHECK_OR_EXIT(edit);
    edit->ChangeValue(text);
}

void PressRecord(CDistortionVStepDlg& dialog) {
    wxToggleButton* record = dialog.RecordButton();
    record->SetValue(true);
    wxCommandEvent event(wxEVT_TOGGLEBUTTON, CDistortionVStepDlg::IDC_RECORD);
    event.SetEventObject(record);
    event.SetInt(1);
    record->GetEventHandler()->ProcessEvent(event);
}

struct Expected {
    float volts = 0;
    double distortion = 0, level = 0;
};

// The script's rows by mode: set voltage, distortion in percent, level in volts.
std::map<int, std::vector<Expected>> ExpectedByMode() {
    std::map<int, std::vector<Expected>> byMode;
    for (const auto& row : FixtureRows("imd_road.txt")) {
        const std::vector<double> v = Numbers(row, 0);
        byMode[int(v[0])].push_back({float(v[6]), v[8], v[9]});
    }
    return byMode;
}

}  // namespace

TEST(IntermodulationRoadApp, EachModeThroughTheServerFollowsItsReferenceAtEveryLevel) {
    const std::string server = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(server);
    const std::map<int, std::vector<Expected>> expected = ExpectedByMode();
    ASSERT_EQ(expected.size(), 4u) << "run make_imd_road_fixtures.py";
    TempFolder config;
    const int code = InTarviChild(config, [&](CTarviApp*, CMainFrame* frame, RecordingMessages& messages) {

        // The program has no device dialog yet: the server and the device's scales are set as
        // that dialog would. 1 V peak at full scale out, 1000 mV per full-scale unit in.
        tarvi::SoundSetDriverType(1);
        const int driver = jacktest::DriverIndexOf(server);
        CHILD_CHECK(driver >= 0);
        AsioSetDevice(server, 0, 0);
        tarvi::DeviceSettings& device = *tarvi::GetDeviceSettings();
        device.PowerAmpGain = 1;
        device.LineOutFSmV = 1000;
        device.LineInFSmV = 1000;
        device.ExtLeftGain = device.ExtRightGain = 1;
        device.LRdiffdB = 0;
        device.PcmFormat = 5;

        jacktest::Simulator sim(server, {"--fir", "1", "--square", "0.1", "--cube", "0.2", "--watch", "tarvi"});
        CHILD_CHECK(sim.Ready());

        int modesRun = 0;
        CHILD_CHECK(InNextModal<CDistortionVStepDlg>(
            [&] { Command(frame, ID_DISTORTION_VS_AMPLITUDE); },
            [&](CDistortionVStepDlg& d) {
                Choose(d, CDistortionVStepDlg::IDC_RESPONSE_CHANNEL, 1);
                Choose(d, CDistortionVStepDlg::IDC_SAMPLE_RATE, 3);  // 48000 Hz
                Type(d, CDistortionVStepDlg::IDC_START, "0.05");
                Type(d, CDistortionVStepDlg::IDC_STOP, "0.4");
                Type(d, CDistortionVStepDlg::IDC_NUM_STEPS, "4");
                Control<wxCheckBox>(d, CDistortionVStepDlg::IDC_LOG_STEPS)->SetValue(true);
                // Long enough that the SMPTE sidebands 60 Hz from their tone stand clear of it.
                Type(d, CDistortionVStepDlg::IDC_INTG_TIME, "300");
                Type(d, CDistortionVStepDlg::IDC_TRANS_TIME, "50");
                for (const auto& [mode, rows] : expected) {
                    std::fprintf(stderr, "mode %d\n", mode);
                    Choose(d, CDistortionVStepDlg::IDC_MODE, mode);
                    CHILD_CHECK_OR_EXIT(!Control<wxTextCtrl>(d, CDistortionVStepDlg::IDC_FREQUENCY)->IsEnabled());
                    // The curve grows one point per step while the run goes on; a step that
                    // lost samples is measured again, and a run stopped by them recorded again.
                    bool steppedByOne = true;
                    CHILD_CHECK_OR_EXIT(MeasureThroughLostCycles(server, [&] {
                        PressRecord(d);
                        CHILD_CHECK_OR_EXIT(MeasurementRunning == 1);
                        int seen = 0;
                        steppedByOne = true;
                        return WaitUntil(
                            [&] {
                                const int count = GetDistortionTarviData().count;
                                steppedByOne = steppedByOne && count - seen <= 1;
                                seen = count;
                                return MeasurementRunning == 0;
                            },
                            60000);
                    }));
                    CHILD_CHECK_OR_EXIT(steppedByOne);
                    CHILD_CHECK_OR_EXIT(!d.RecordButton()->GetValue());
                    const DistortionTarviData& r = GetDistortionTarviData();
                    CHILD_CHECK_OR_EXIT(r.mode == mode);
                    CHILD_CHECK_OR_EXIT(r.count == int(rows.size()));
                    for (int i = 0; i < r.count; ++i) {
                        const Expected& e = rows[i];
                        std::fprintf(stderr, "  %.4f V: %.4f %% (reference %.4f), %.5f V (reference %.5f)\n",
                                     r.setVoltage[i], r.distortion[i], e.distortion, r.measuredVoltage[i], e.level);
                        CHILD_CHECK_OR_EXIT(std::fabs(r.setVoltage[i] - e.volts) < 1e-5f);
                        CHILD_CHECK_OR_EXIT(std::fabs(r.distortion[i] - e.distortion) < 0.02 * e.distortion);
                        CHILD_CHECK_OR_EXIT(std::fabs(r.measuredVoltage[i] - e.level) < 0.02 * e.level);
                    }
                    ++modesRun;
                }
                CHILD_CHECK_OR_EXIT(SaveScreenshot(&d, "tarvi-intermodulation.png", KELVO_BINARY_DIR));
                Click(d, wxID_OK);
            }));
        CHILD_CHECK(modesRun == int(expected.size()));
        CHILD_CHECK(MeasurementRunning == 0);
        CHILD_CHECK(tarvi::SoundIsOutputOpen() == 0 && tarvi::SoundIsInputOpen() == 0);
        CHILD_CHECK(messages.shown.empty());
        // OK kept the dialog's settings: the last mode and the run's values.
        const VStepDistSettings& s = *GetVStepDistSettings();
        CHILD_CHECK(s.VStepDistortionMode == 4 && s.VStepDistNumSteps == 4 && s.VStepDistRespCh == 1);
        return 0;
    });
    EXPECT_EQ(code, 0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
