// tests/dunx/GenMonitorAppTest.cpp — Dunx started whole, its generator monitor opened
// from the Setup menu and run through the sound server and the loopback simulator: the
// monitor reads the voltages that the sine's known amplitude, the simulator's per-channel
// gains and the inputs' full scales give; a voltmeter reading entered in the calibration
// dialog sets the left full scale so that the monitor then shows that reading; OK stores it
// and hands the generator choice to the frame, which starts its measurement again with it.
#include "support/SoundServer.h"
#include "DunxAppStart.h"
#include "audio/PeakMeter.h"
#include "audio/SoundEngine.h"
#include "dunx/DunxApp.h"
#include "impedance/DunxBuffers.h"
#include "dunx/DunxDevicesDlg.h"
#include "impedance/DunxEngine.h"
#include "dunx/DunxMainFrame.h"
#include "impedance/DunxSettings.h"
#include "dunx/GenDlg.h"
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
#include <functional>
#include <string>
#include <utility>
#include <vector>

wxIMPLEMENT_APP_NO_MAIN(CDunxApp);

namespace {

// Lets the monitor run: events are handled meanwhile, so its captures keep arriving.
void RunFor(int ms) { WaitUntil([] { return false; }, ms); }

bool Near(double value, double expected, double relative) {
    return std::fabs(value / expected - 1) < relative;
}

// Starts the monitor and lets it run until a second has filled the linear mean and what the
// start left in it has faded in the exponential mean that follows. A late cycle of the loaded
// server drops samples from the means: a run that lost cycles is started again and never
// judged. True when the last run had both streams open and lost no cycle; the test then
// judges its readings, and a wrong one fails.
bool SettledUndisturbed(const std::string& server, const std::function<void()>& start) {
    jacktest::UndisturbedRuns runs(server);
    const bool undisturbed = runs.Run([&] {
        start();
        if (!dunx::SoundIsInputOpen() || !dunx::SoundIsOutputOpen())
            return false;
        RunFor(5000);
        return true;
    });
    if (!undisturbed)
        std::fprintf(stderr, "no undisturbed run of the monitor:\n%s", runs.Story().c_str());
    return undisturbed;
}

// The RMS of the period that plays (the multitone's few peaks are limited to full scale).
double PlayedRms(int length) {
    double sum = 0;
    for (int i = 0; i < length; ++i)
        sum += double(dunx::GetGeneratorBuffer()[i]) * dunx::GetGeneratorBuffer()[i];
    return std::sqrt(sum / length);
}

// The smallest and largest RMS of the played period over any window of the monitor's capture
// length. The monitor averages whole captures, and which parts of the period they cover
// depends on when the window thread re-armed each one: a busy machine skips more frames
// between them. Its reading of a signal that repeats the period lies between these two.
std::pair<double, double> CaptureRmsRange(int length) {
    std::vector<double> sums(length + 1, 0.0);  // of squares, over one period
    for (int i = 0; i < length; ++i)
        sums[i + 1] = sums[i] + double(dunx::GetGeneratorBuffer()[i]) * dunx::GetGeneratorBuffer()[i];
    const int frames = dunx::kMonitorFrames;
    double lowest = 1e300, highest = 0;
    for (int start = 0; start < length; ++start) {
        const int end = start + frames;  // the capture may wrap into the next period
        const double sum = end <= length ? sums[end] - sums[start]
                                         : sums[length] - sums[start] + sums[end - length];
        lowest = std::min(lowest, sum);
        highest = std::max(highest, sum);
    }
    return {std::sqrt(lowest / frames), std::sqrt(highest / frames)};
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
    KELVO_NEED_SOUND_SERVER(server);
    const int code = RunDunxOnServer(server, [&](CDunxApp*, dunx::CMainFrame* frame, RecordingMessages& messages,
                                                 const std::filesystem::path&) {
        CHILD_CHECK(::SoundGetDriverType() == 1);
        dunx::ImpMeasurementSettings& s = *dunx::GetImpMeasurementSettings();
        s.SampleRate = 48000;
        s.FFTLength = 32768;
        dunx::GetImpGeneratorSettings()->GeneratorType = 6;  // the frame measures with the multitone
        dunx::GetImpDeviceSettings()->LineInFSmVleft = 1000;
        dunx::GetImpDeviceSettings()->LineInFSmVright = 3000;

        // Left comes back unchanged, right at a quarter.
        jacktest::Simulator sim(server, {"--fir", "1", "--channel-fir", "1", "0.25", "--watch", "dunx"});
        CHILD_CHECK(sim.Ready());
        // The sine at full level: the burst is 2 dB below it.
        const double sineRms = std::pow(10.0, -2.0 / 20) / std::sqrt(2.0);
        // A multitone measurement runs when the monitor is opened: it stops for the monitor and
        // starts again afterwards with the generator chosen there.
        Command(frame, dunx::CMainFrame::ID_RECORD_START);
        CHILD_CHECK(dunx::SoundIsInputOpen());
        double leftBefore = 0, rightBefore = 0, leftAfter = 0, fullScale = 0, multitoneLeft = 0, multitoneRms = 0;
        std::pair<double, double> multitoneRange;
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
                CHILD_CHECK_OR_EXIT(SettledUndisturbed(server, [&] { dialog.SetStartStop(true); }));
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
                // Another signal while the monitor runs: it starts again with the multitone.
                // The mean square of a multitone over a window that holds no whole number of
                // its periods wanders by a few tenths of a percent.
                CHILD_CHECK_OR_EXIT(SettledUndisturbed(server, [&] { dialog.SetSignalType(1); }));
                multitoneRms = PlayedRms(s.FFTLength);
                multitoneRange = CaptureRmsRange(s.FFTLength);
                multitoneLeft = dialog.Model().Volts(0);
                dialog.SetSignalType(0);  // the frame goes on with the stepped sine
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
        const double toVolts = fullScale / 1000;
        std::fprintf(stderr, "multitone: left %.6f V (%.6f .. %.6f over one capture), played RMS %.6f\n",
                     multitoneLeft, multitoneRange.first * toVolts, multitoneRange.second * toVolts, multitoneRms);
        CHILD_CHECK(Near(multitoneRms, 0.2, 0.01));
        // Within a capture the exponential mean of about a second weighs its first frames a
        // sixth more than its last, which can move the reading a little beyond the windows'
        // range: half a percent is left for that. A wrong full scale or mean is caught still:
        // the range is about 8 % wide, where the sine above holds to a tenth of a percent.
        CHILD_CHECK(multitoneLeft > multitoneRange.first * toVolts * 0.995);
        CHILD_CHECK(multitoneLeft < multitoneRange.second * toVolts * 1.005);

        // The edit shows six digits, and OK stores what the edit shows.
        CHILD_CHECK(Near(dunx::GetImpDeviceSettings()->LineInFSmVleft, fullScale, 1e-5));
        CHILD_CHECK(dunx::GetImpDeviceSettings()->LineInFSmVright == 3000);
        CHILD_CHECK(dunx::GetImpGeneratorSettings()->GeneratorType == 5);
        CHILD_CHECK(s.SteppedSineMode == 1);
        CHILD_CHECK(dunx::GetImpGeneratorSettings()->SineGenLevel == 0);
        CHILD_CHECK(frame->Measurement().Running() && dunx::SoundIsInputOpen());  // the stepped sine now
        Command(frame, dunx::CMainFrame::ID_RECORD_STOP);
        CHILD_CHECK(!dunx::SoundIsInputOpen() && !dunx::SoundIsOutputOpen());

        return 0;
    });
    EXPECT_EQ(code, 0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
