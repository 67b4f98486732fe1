// The calibration dialog measuring through a loop-back device: the sine it plays at a
// chosen level comes back at the input, so the full-scale input it estimates follows from
// that level and the voltage it is told; a device that does not start ends a measurement.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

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

namespace {

// A click on one of the push-like check boxes, as the toolkit sends it.
void Check(wxCheckBox* box)
{
    box->SetValue(true);
    wxCommandEvent click(wxEVT_CHECKBOX, box->GetId());
    click.SetEventObject(box);
    click.SetInt(1);
    box->GetEventHandler()->ProcessEvent(click);
}

}  // namespace

// A device that does not start ends the measurement at once: the engine's text is shown,
// the check box is released with its idle text, the other measurements can start again,
// nothing is left open and no capture arrives later.
TEST_F(CalibrationLoop, ADeviceThatDoesNotStartEndsTheMeasurement)
{
    struct Case {
        const char* name;
        int box;
        std::function<void()> fail;
        std::string shown;
        std::string label;
    };
    const Case cases[] = {
        {"sine, output refused", CCalibrateDlg::ID_GENERATE_SINE, [] { loopback.failOutputOpen = true; },
         std::string("waveOutOpen") + std::strerror(EBUSY), "Generate sine (400 Hz)"},
        {"input estimate, output refused", CCalibrateDlg::ID_ESTIMATE_INPUT, [] { loopback.failOutputOpen = true; },
         std::string("waveOutOpen") + std::strerror(EBUSY), "Estimate Peak Input mV"},
        {"input estimate, input does not start", CCalibrateDlg::ID_ESTIMATE_INPUT,
         [] { loopback.failInputStart = true; }, std::string("waveInStart:") + std::strerror(EIO),
         "Estimate Max Input mV"},
        {"microphone estimate, input does not start", CCalibrateDlg::ID_ESTIMATE_MIC,
         [] { loopback.failInputStart = true; }, std::string("waveInStart:") + std::strerror(EIO),
         "Estimate Mic. Sensitivity"},
        {"microphone estimate, rate refused", CCalibrateDlg::ID_ESTIMATE_MIC,
         [] { loopback.refusedRate = 48000; }, std::string("waveInQuerry") + std::strerror(EINVAL),
         "Estimate Mic. Sensitivity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loopback.Reset();
        c.fail();
        RecordingMessages messages;
        auto* dialog = new CCalibrateDlg(nullptr);
        dialog->Show();
        const CalibrationModel before = dialog->Model;
        auto* box = dynamic_cast<wxCheckBox*>(dialog->FindWindow(c.box));
        ASSERT_NE(box, nullptr);
        Check(box);

        EXPECT_EQ(messages.shown, std::vector<std::string>{c.shown});
        EXPECT_FALSE(box->GetValue());
        EXPECT_EQ(box->GetLabel(), c.label);
        for (int id : {CCalibrateDlg::ID_GENERATE_SINE, CCalibrateDlg::ID_ESTIMATE_INPUT, CCalibrateDlg::ID_ESTIMATE_MIC})
            EXPECT_TRUE(dialog->FindWindow(id)->IsEnabled()) << id;
        for (int id : {CCalibrateDlg::ID_ESTIMATE_OUTPUT, CCalibrateDlg::ID_ACCEPT_OUTPUT, CCalibrateDlg::ID_ACCEPT_INPUT,
                       CCalibrateDlg::ID_ACCEPT_MIC})
            EXPECT_FALSE(dialog->FindWindow(id)->IsEnabled()) << id;
        EXPECT_FALSE(SoundIsInputOpen());
        EXPECT_FALSE(SoundIsOutputOpen());

        // Nothing is still on its way: no capture completes the ended measurement.
        loopback.Reset();
        wxMilliSleep(200);
        EXPECT_TRUE(WaitUntilIdle());
        EXPECT_FALSE(box->GetValue());
        EXPECT_EQ(dialog->Model.EstimatedLeft, before.EstimatedLeft);
        EXPECT_EQ(dialog->Model.EstimatedMic, before.EstimatedMic);
        EXPECT_EQ(messages.shown.size(), 1u);
        DestroyAndWait(dialog);
    }
}

// A small sensitivity the settings hold shows its digits in the dialog, estimated and current.
TEST_F(CalibrationLoop, SmallMicrophoneSensitivityShowsItsDigits)
{
    GetDeviceSettings()->MicSens = 0.000998f;
    auto* dialog = new CCalibrateDlg(nullptr);
    for (int id : {CCalibrateDlg::ID_EST_MIC, CCalibrateDlg::ID_CUR_MIC}) {
        auto* shown = dynamic_cast<wxStaticText*>(dialog->FindWindow(id));
        ASSERT_NE(shown, nullptr) << id;
        EXPECT_EQ(shown->GetLabel().utf8_string(), "0.000998") << id;
    }
    DestroyAndWait(dialog);
}
