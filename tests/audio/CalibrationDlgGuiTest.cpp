// The calibration dialog measuring through a loop-back device: the sine it plays at a
// chosen level comes back at the input, so the full-scale input it estimates follows from
// that level and the voltage it is told.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdlib>

#include "LoopbackPcm.h"

#include "audio/CalibrationDlg.h"
#include "audio/SoundEngine.h"
#include "audio/SoundMessagesWx.h"
#include "audio/WaveLayer.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "support/RecordingMessages.h"
#include "support/GuiWait.h"

namespace {

LoopbackPcm loopback;

class CalibrationLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!GlobalBuffersAllocated()) {
            ASSERT_TRUE(AllocGlobalBuffers());
        }
        loopback.Reset();
        WdmSetBackend(&loopback);
        SoundSetDriverType(0);
        InstallWxSoundMessageForwarder(true);
        devices = *GetDeviceSettings();
        calibration = *GetCalibrationSettings();
        GetDeviceSettings()->PcmFormat = 5;
        GetDeviceSettings()->LineInFSmV = 1000;
        GetDeviceSettings()->LRdiffdB = 0;
        GetCalibrationSettings()->SampleRate = 48000;
    }
    void TearDown() override
    {
        SoundCloseOutputIfOpen();
        SoundCloseInputIfOpen();
        InstallWxSoundMessageForwarder(false);
        WdmSetBackend(nullptr);
        *GetDeviceSettings() = devices;
        *GetCalibrationSettings() = calibration;
    }
    DeviceSettings devices;
    CalibrationSettings calibration;
};

}  // namespace

TEST_F(CalibrationLoop, InputEstimateFromTheLoopedBackSine)
{
    RecordingMessages messages;
    auto* dialog = new CCalibrateDlg(nullptr);
    dialog->Show();
    // -6 dB: the sine peaks at 0.5 of full scale, an RMS of 0.3536. Told that it is
    // 1000 mV rms at the input, the full scale is 1414.2 / (1.4142 * 0.3536) = 2828 mV.
    auto* level = dynamic_cast<wxChoice*>(dialog->FindWindow(CCalibrateDlg::ID_LEVEL));
    level->SetSelection(1);
    dynamic_cast<wxTextCtrl*>(dialog->FindWindow(CCalibrateDlg::ID_KNOWN_INPUT))->ChangeValue("1000");
    auto* start = dynamic_cast<wxCheckBox*>(dialog->FindWindow(CCalibrateDlg::ID_ESTIMATE_INPUT));
    start->SetValue(true);
    dialog->OnEstimateInput();
    EXPECT_EQ(start->GetLabel(), "Wait");
    EXPECT_FALSE(dialog->FindWindow(CCalibrateDlg::ID_GENERATE_SINE)->IsEnabled());

    ASSERT_TRUE(WaitUntil([&] { return !start->GetValue(); }, 60000)) << "no capture arrived";
    EXPECT_EQ(start->GetLabel(), "Estimate Max Input mV");
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_NEAR(dialog->Model.EstimatedLeft, 2828.4f, 3.0f);
    EXPECT_NEAR(dialog->Model.EstimatedDiff, 20 * std::log10(dialog->Model.EstimatedLeft / 1000.0), 0.01);
    EXPECT_TRUE(dialog->FindWindow(CCalibrateDlg::ID_ACCEPT_INPUT)->IsEnabled());
    EXPECT_TRUE(dialog->FindWindow(CCalibrateDlg::ID_GENERATE_SINE)->IsEnabled());
    EXPECT_FALSE(SoundIsInputOpen());
    EXPECT_FALSE(SoundIsOutputOpen());
    DestroyAndWait(dialog);
}
