// tests/impedance/GenMonitorAppTest.cpp — Dunx started whole, its generator monitor opened
// from the Setup menu and run through the sound server and the loopback simulator: the
// monitor reads the voltages that the sine's known amplitude, the simulator's per-channel
// gains and the inputs' full scales give; a voltmeter reading entered in the calibration
// dialog sets the left full scale so that the monitor then shows that reading; OK stores it
// and hands the generator choice to the frame, which starts its measurement again with it.
#include "../audio/JackTestSupport.cpp"
#include "DunxAppStart.h"
#include "audio/PeakMeter.h"
#include "audio/SoundEngine.h"
#include "impedance/DunxApp.h"
#include "impedance/DunxDevicesDlg.h"
#include "impedance/DunxEngine.h"
#include "impedance/DunxMainFrame.h"
#include "impedance/DunxSettings.h"
#include "impedance/GenDlg.h"
#include "support/ChildProcess.h"
#include "support/GuiWait.h"
#include "support/ModalDialogs.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/init.h>
#include <wx/textctrl.h>

#include <cmath>
#include <cstdlib>
#include <string>

wxIMPLEMENT_APP_NO_MAIN(CDunxApp);

namespace {

// Lets the monitor run: events are handled meanwhile, so its captures keep arriving.
void RunFor(int ms) { WaitUntil([] { return false; }, ms); }

bool Near(double value, double expected, double relative) {
    return std::fabs(value / expected - 1) < relative;
}

// The number of a voltage text such as "561.68mV" in volts.
double ShownVolts(const wxString& text) {
    double number = 0;
    if (!text.EndsWith("mV") || !text.BeforeLast('m').ToCDouble(&number))
        return -1;
    return number / 1000;
}

}  // namespace

TEST(GenMonitorApp, ReadsTheGeneratorsVoltagesAndOneCalibrationSetsTheFullScale) {
    const std::string server = jacktest::SharedServer();
    if (server.empty())
        GTEST_SKIP() << "no sound server is reachable (the test script starts one)";
    TempFolder config;
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        jacktest::SharedServerLock lock;
        RecordingMessages messages;
        CDunxApp* app = nullptr;
        CHILD_CHECK(StartDunx(app));
        dunx::CMainFrame* frame = app->MainFrame();
        CHILD_CHECK(frame);
        {
            dunx::CDunxDevicesDlg devices(frame);
            Choose(&devices, dunx::CDunxDevicesDlg::kDriver, jacktest::DriverIndexOf(server) + 1);
            devices.TakeChoice();
        }
        CHILD_CHECK(::SoundGetDriverType() == 1);
        dunx::ImpMeasurementSettings& s = *dunx::GetImpMeasurementSettings();
        s.SampleRate = 48000;
        s.FFTLength = 32768;
        dunx::GetImpGeneratorSettings()->GeneratorType = 6;  // the frame measures with the multitone
        dunx::GetImpDeviceSettings()->LineInFSmVleft = 1000;
        dunx::GetImpDeviceSettings()->LineInFSmVright = 3000;

        // Left comes back unchanged, right at a quarter.
        jacktest::Simulator sim(server, {"--fir", "1", "--channel-fir", "1", "0.25", "--watch", "kelvo"});
        CHILD_CHECK(sim.Ready());
        // The sine at full level: the burst is 2 dB below it.
        const double sineRms = std::pow(10.0, -2.0 / 20) / std::sqrt(2.0);
        // A multitone measurement runs when the monitor is opened: it stops for the monitor and
        // starts again afterwards with the generator chosen there.
        Command(frame, dunx::CMainFrame::ID_RECORD_START);
        CHILD_CHECK(dunx::SoundIsInputOpen());
        double leftBefore = 0, rightBefore = 0, leftAfter = 0, fullScale = 0;
        wxString leftText;
        float leftPeakDb = -100;
        bool calibrationOpened = false;
        const bool opened = InNextModal<dunx::CGenDlg>(
            [&] { Command(frame, dunx::CMainFrame::ID_GENERATOR_MONITOR); },
            [&](dunx::CGenDlg& dialog) {
                CHILD_CHECK_OR_EXIT(dialog.Model().fields.signalType == 1);
                CHILD_CHECK_OR_EXIT(!dunx::SoundIsInputOpen() && !dunx::SoundIsOutputOpen());
                dialog.SetSignalType(0);
                dialog.SetLevelIndex(dunx::CGenDlg::kSineLevel, 0);
                dialog.SetStartStop(true);
                CHILD_CHECK_OR_EXIT(dunx::SoundIsInputOpen() && dunx::SoundIsOutputOpen());
                // A second fills the linear mean; what the start-up left in it has then
                // faded in the exponential mean that follows.
                RunFor(5000);
                leftBefore = dialog.Model().Volts(0);
                rightBefore = dialog.Model().Volts(1);
                leftText = dialog.VoltageText(0);
                leftPeakDb = float(dialog.Meter().Levels().LeftDb());
                calibrationOpened = InNextModal<dunx::CDlgGenCal>(
                    [&] { dialog.OnCalibrate(0); },
                    [&](dunx::CDlgGenCal& calibration) {
                        auto* edit = dynamic_cast<wxTextCtrl*>(calibration.FindWindow(dunx::CDlgGenCal::kVoltage));
                        CHILD_CHECK_OR_EXIT(edit);
                        edit->SetValue("707");
                        Click(calibration, wxID_OK);
                    });
                fullScale = dialog.Model().fields.fullScaleLeft;
                RunFor(500);
                leftAfter = dialog.Model().Volts(0);
                Click(dialog, wxID_OK);
            });
        CHILD_CHECK(opened && calibrationOpened);
        std::fprintf(stderr, "monitor: left %.6f V, right %.6f V (expected %.6f and %.6f), shown %s, peak %.2f dBFS\n",
                     leftBefore, rightBefore, sineRms, 0.25 * sineRms * 3, leftText.utf8_str().data(), leftPeakDb);
        CHILD_CHECK(Near(leftBefore, sineRms, 1e-3));
        CHILD_CHECK(Near(rightBefore, 0.25 * sineRms * 3, 1e-3));
        CHILD_CHECK(Near(ShownVolts(leftText), sineRms, 2e-3));
        CHILD_CHECK(std::fabs(leftPeakDb + 2) < 0.1);
        // No message: the generator ran, as a sine in the range a calibration needs.
        for (const std::string& shown : messages.shown)
            std::fprintf(stderr, "shown: %s\n", shown.c_str());
        CHILD_CHECK(messages.shown.empty());
        CHILD_CHECK(Near(fullScale, 707 / sineRms, 1e-3));
        CHILD_CHECK(Near(leftAfter, 0.707, 1e-3));

        // The edit shows six digits, and OK stores what the edit shows.
        CHILD_CHECK(Near(dunx::GetImpDeviceSettings()->LineInFSmVleft, fullScale, 1e-5));
        CHILD_CHECK(dunx::GetImpDeviceSettings()->LineInFSmVright == 3000);
        CHILD_CHECK(dunx::GetImpGeneratorSettings()->GeneratorType == 5);
        CHILD_CHECK(s.SteppedSineMode == 1);
        CHILD_CHECK(dunx::GetImpGeneratorSettings()->SineGenLevel == 0);
        CHILD_CHECK(frame->Measurement().Running() && dunx::SoundIsInputOpen());  // the stepped sine now
        Command(frame, dunx::CMainFrame::ID_RECORD_STOP);
        CHILD_CHECK(!dunx::SoundIsInputOpen() && !dunx::SoundIsOutputOpen());

        app->DocManager()->GetCurrentDocument()->Modify(false);
        frame->Destroy();
        app->OnExit();
        return 0;
    });
    EXPECT_EQ(code, 0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
