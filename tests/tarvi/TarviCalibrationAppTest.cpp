// tests/tarvi/TarviCalibrationAppTest.cpp — Tarvi started whole, its sound server
// chosen in its audio-devices dialog and its inputs calibrated in its calibration dialog
// through the loopback simulator, whose right input carries half the left one: a known
// 500 mV rms sine played at -3 dB reads as 1000 mV full scale on the left, 2000 mV on the
// right, and OK stores those as "LineInFSmV" and an L/R difference of -6.02 dB.
#include "support/SoundServer.h"
#include "audio/AudioDevicesDlg.h"
#include "audio/CalibrationDlg.h"
#include "audio/SoundEngine.h"
#include "support/DeviceListsShown.h"
#include "tarvi/TarviAudioDevicesDlg.h"
#include "tarvi/TarviCalibrateDlg.h"
#include "steppedsine/TarviEngine.h"
#include "tarvi/TarviMainFrame.h"
#include "steppedsine/TarviSettings.h"
#include "support/ChildProcess.h"
#include "support/GuiWait.h"
#include "support/ModalDialogs.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"
#include "DialogControls.h"
#include "TarviAppStart.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include <cmath>
#include <cstdio>
#include <string>

wxIMPLEMENT_APP_NO_MAIN(CTarviApp);

using namespace tarvi;

TEST(TarviCalibrationApp, InputsCalibratedThroughTheLoopGiveTheSimulatorsGains) {
    const std::string server = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(server);
    TempFolder config;
    const int code = InTarviChild(config, [&](CTarviApp*, CMainFrame* frame, RecordingMessages& messages) {

        // The server, picked by name from the machine's list in the audio-devices dialog.
        bool chosen = false;
        CHILD_CHECK(InNextModal<mmdevice>([&] { Command(frame, ID_AUDIO_DEVICES); }, [&](mmdevice& d) {
            CHILD_CHECK_OR_EXIT(WaitForDeviceLists(d));
            auto* driver = Control<wxChoice>(d, mmdevice::kDriver);
            CHILD_CHECK_OR_EXIT(driver);
            const int index = driver->FindString(server, true);
            CHILD_CHECK_OR_EXIT(index != wxNOT_FOUND);
            Choose(d, mmdevice::kDriver, index);
            CHILD_CHECK_OR_EXIT(WaitForDeviceLists(d));
            Click(d, wxID_OK);
            chosen = !d.IsModal();
        }));
        CHILD_CHECK(chosen);
        CHILD_CHECK(::SoundGetDriverType() == 1 && tarvi::GetDeviceSettings()->DeviceDriverType >= 1);

        jacktest::Simulator sim(server, {"--fir", "1", "--channel-fir", "1", "0.5", "--watch", "tarvi"});
        CHILD_CHECK(sim.Ready());

        // Each input's estimate: the -3 dB sine loops back while 262144 samples are captured,
        // again while runs lose server cycles.
        float left = 0, right = 0, diff = 0;
        CHILD_CHECK(InNextModal<CCalibrateDlg>([&] { Command(frame, ID_CALIBRATE_DEVICES); }, [&](CCalibrateDlg& d) {
            Choose(d, CCalibrateDlg::ID_RATE, 1);  // the server's 48000 Hz
            Choose(d, CCalibrateDlg::ID_LEVEL, 0);
            Control<wxTextCtrl>(d, CCalibrateDlg::ID_KNOWN_INPUT)->ChangeValue("500");
            Choose(d, CCalibrateDlg::ID_INPUT_UNITS, 0);
            for (int channel : {0, 1}) {
                Choose(d, CCalibrateDlg::ID_INPUT_CHANNEL, channel);
                CHILD_CHECK_OR_EXIT(MeasureUndisturbed(server, [&] {
                    Tick(d, CCalibrateDlg::ID_ESTIMATE_INPUT, true);
                    return WaitUntil(
                        [&] { return !Control<wxCheckBox>(d, CCalibrateDlg::ID_ESTIMATE_INPUT)->GetValue(); }, 30000);
                }));
            }
            left = d.Model.EstimatedLeft;
            right = d.Model.EstimatedRight;
            diff = d.Model.EstimatedDiff;
            Click(d, CCalibrateDlg::ID_ACCEPT_INPUT);
            Click(d, wxID_OK);
        }));
        CHILD_CHECK(WaitUntil([] { return !tarvi::SoundIsInputOpen() && !tarvi::SoundIsOutputOpen(); }, 10000));
        std::fprintf(stderr, "calibrated: left %.3f mV, right %.3f mV, difference %.4f dB\n", left, right, diff);
        // The loop's first cycle may reach the capture before the sine does: 0.5 % on each
        // full scale. Each input has a capture of its own, so one cycle of silence in one of
        // them (-10·log10(1 - period / 262144) dB) moves their difference from the
        // simulator's gains.
        const int period = jacktest::ServerPeriod(server);
        CHILD_CHECK(period > 0);
        const double oneCycleDb = -10 * std::log10(1 - period / 262144.0);
        CHILD_CHECK(std::fabs(left - 1000.0f) < 5.0f);
        CHILD_CHECK(std::fabs(right - 2000.0f) < 10.0f);
        CHILD_CHECK(std::fabs(diff - 20 * std::log10(0.5)) < 0.006 + oneCycleDb);
        CHILD_CHECK(std::fabs(tarvi::GetDeviceSettings()->LineInFSmV - left) < 1e-3f);
        CHILD_CHECK(std::fabs(tarvi::GetDeviceSettings()->LRdiffdB - diff) < 1e-4f);
        CHILD_CHECK(tarvi::GetCalibrationSettings()->sampleRate == 48000);
        CHILD_CHECK(messages.shown.empty());
        return 0;
    });
    EXPECT_EQ(code, 0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
