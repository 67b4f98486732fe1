// tests/dunx/DunxRoadAppTest.cpp — Dunx started whole, through the sound server and the
// loopback simulator: the device chosen in its dialog, a 1 dB, one-sample channel difference
// calibrated away so that a multitone run from the Record menu reads the true resistor, a
// 6 dB difference refused, and exchanged inputs warned of on the first stepped-sine step.
// The measured curve is saved, a new document made, and the file opened again.
#include "support/SoundServer.h"
#include "DunxAppStart.h"
#include "audio/SoundEngine.h"
#include "dunx/DunxApp.h"
#include "dunx/DunxCalibrateDlg.h"
#include "dunx/DunxDevicesDlg.h"
#include "dunx/DunxDoc.h"
#include "impedance/DunxEngine.h"
#include "dunx/DunxMainFrame.h"
#include "dunx/DunxMeasureBar.h"
#include "impedance/DunxSettings.h"
#include "support/ChildProcess.h"
#include "support/GuiWait.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/init.h>

#include <algorithm>
#include <cmath>
#include <string>

wxIMPLEMENT_APP_NO_MAIN(CDunxApp);

namespace {

// Runs the calibration in its dialog with `averages` periods, again in a new dialog while runs
// lose server cycles (with the messages shown cleared); returns the last dialog's status.
wxString Calibrate(const std::string& server, dunx::CMainFrame* frame, RecordingMessages& messages, int averages,
                   bool& valid) {
    wxString status;
    CHILD_CHECK_OR_EXIT(MeasureUndisturbed(
        server,
        [&] {
            dunx::CCalibrateDlg dialog(frame);
            dialog.Uncalibrate();
            dialog.SetAverages(averages);
            dialog.SetCalibrate(true);
            if (!WaitUntil([] { return !dunx::SoundIsInputOpen(); }, 30000))
                return false;
            // A run stopped short (samples lost under it) did not finish: taken again when the
            // server lost cycles under it, a fault when it lost none.
            if (dialog.FramesReceived() != averages)
                return false;
            valid = dialog.Valid();
            dialog.StoreCalibration();
            status = dialog.StatusText();
            return true;
        },
        [&] { messages.shown.clear(); }));
    return status;
}

}  // namespace

TEST(DunxRoadApp, CalibratesAChannelDifferenceAwayRefusesALargeOneAndWarnsOfExchangedInputs) {
    const std::string server = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(server);
    const int code = RunDunxOnServer(server, [&](CDunxApp* app, dunx::CMainFrame* frame, RecordingMessages& messages,
                                                 const std::filesystem::path& folder) {
        CHILD_CHECK(::SoundGetDriverType() == 1);
        CHILD_CHECK(dunx::GetImpDeviceSettings()->DeviceDriverType == jacktest::DriverIndexOf(server) + 1);
        dunx::ImpMeasurementSettings& s = *dunx::GetImpMeasurementSettings();
        s.SampleRate = 48000;
        s.FFTLength = 32768;
        s.RefChannel = 1;
        s.ReferenceResistor = 100;
        s.LowCutOffHz = 20;
        s.HighCutOffHz = 2000;
        s.AvgType = 1;
        s.NumAverages = 4;

        const double gain1dB = std::pow(10.0, -1.0 / 20);
        {  // both inputs on the generator; the left one 1 dB lower and one sample late
            jacktest::Simulator sim(server, {"--fir", "1", "--channel-fir", "0", "0," + std::to_string(gain1dB),
                                             "--watch", "dunx"});
            CHILD_CHECK(sim.Ready());
            bool valid = false;
            const wxString status = Calibrate(server, frame, messages, 4, valid);
            CHILD_CHECK(valid);
            CHILD_CHECK(status.Contains("Seq.length: 32768") && status.Contains("Channel diff: -1.00dB"));
            CHILD_CHECK(dunx::GetChannelCalibration()->fftSize == 32768);
        }
        {  // the resistor behind the reference resistor, seen through the same channel difference
            const double divider = 8.0 / 108.0 * gain1dB;
            jacktest::Simulator sim(server, {"--fir", "1", "--channel-fir", "0", "0," + std::to_string(divider),
                                             "--watch", "dunx"});
            CHILD_CHECK(sim.Ready());
            Choose(frame, dunx::ID_GENERATOR_TYPE, 1);  // Multitone
            CHILD_CHECK(dunx::GetImpGeneratorSettings()->GeneratorType == 6);
            CHILD_CHECK(MeasureUndisturbed(server, [&] {
                Command(frame, dunx::CMainFrame::ID_RECORD_START);
                CHILD_CHECK_OR_EXIT(dunx::SoundIsInputOpen());
                return WaitUntil([&] { return !dunx::SoundIsInputOpen(); }, 30000) && WaitUntilIdle();
            }));
            CHILD_CHECK(frame->Measurement().FrameCounter() == 4);
            auto* doc = dynamic_cast<CDunxDoc*>(app->DocManager()->GetCurrentDocument());
            CHILD_CHECK(doc && doc->m_measured.count > 100);
            double worstMagnitude = 0, worstPhase = 0;
            for (int i = 0; i < doc->m_measured.count; ++i) {
                worstMagnitude = std::max(worstMagnitude, std::fabs(doc->m_measured.magnitude[i] / 8.0 - 1));
                worstPhase = std::max(worstPhase, double(std::fabs(doc->m_measured.phase[i])));
            }
            std::fprintf(stderr, "calibrated multitone on 8 ohm: worst %.4f %% and %.4f degrees\n",
                         100 * worstMagnitude, worstPhase);
            CHILD_CHECK(worstMagnitude < 0.002 && worstPhase < 0.2);

            // Saved, a new document, and the file opened again holds the same curve.
            const CImpCurve measured = doc->m_measured;
            const std::string path = (folder / "resistor.zcv").string();
            CHILD_CHECK(doc->OnSaveDocument(path));
            Command(frame, wxID_NEW);
            auto* fresh = dynamic_cast<CDunxDoc*>(app->DocManager()->GetCurrentDocument());
            CHILD_CHECK(fresh && fresh->m_measured.magnitude[0] == 0.0f);
            CHILD_CHECK(app->DocManager()->CreateDocument(path, wxDOC_SILENT));
            auto* opened = dynamic_cast<CDunxDoc*>(app->DocManager()->GetCurrentDocument());
            CHILD_CHECK(opened && opened->m_measured.count == measured.count);
            for (int i = 0; i < measured.count; ++i)
                CHILD_CHECK(opened->m_measured.frequency[i] == measured.frequency[i] &&
                            opened->m_measured.magnitude[i] == measured.magnitude[i] &&
                            opened->m_measured.phase[i] == measured.phase[i]);
        }
        {  // 6 dB between the channels is refused and leaves no calibration
            jacktest::Simulator sim(server, {"--fir", "1", "--channel-fir", "0", "0.5", "--watch", "dunx"});
            CHILD_CHECK(sim.Ready());
            messages.shown.clear();
            bool valid = true;
            const wxString status = Calibrate(server, frame, messages, 2, valid);
            CHILD_CHECK(!valid && status == "Not calibrated!");
            CHILD_CHECK(messages.shown.size() == 1 &&
                        messages.shown[0].rfind("Something is wrong: channel difference larger than 3dB!", 0) == 0);
            CHILD_CHECK(dunx::GetChannelCalibration()->fftSize == 0);
        }
        {  // the reference input quieter than the loudspeaker's: warned of once, the run goes on
            jacktest::Simulator sim(server, {"--fir", "1", "--channel-fir", "1", "0.05", "--watch", "dunx"});
            CHILD_CHECK(sim.Ready());
            s.LowCutOffHz = 100;
            s.HighCutOffHz = 110;
            s.IntgTime = 0.05f;
            s.IntraDelay = 0;
            Choose(frame, dunx::ID_GENERATOR_TYPE, 0);  // Stepped Sine
            messages.shown.clear();
            CHILD_CHECK(MeasureUndisturbed(
                server,
                [&] {
                    Command(frame, dunx::CMainFrame::ID_RECORD_START);
                    return WaitUntil([&] { return !frame->MeasurementActive(); }, 60000);
                },
                [&] { messages.shown.clear(); }));
            auto* doc = dynamic_cast<CDunxDoc*>(app->DocManager()->GetCurrentDocument());
            CHILD_CHECK(doc->m_measured.count == int(frame->Measurement().Table().size()));
            CHILD_CHECK(doc->m_measured.count >= 3);
            CHILD_CHECK(std::count(messages.shown.begin(), messages.shown.end(),
                                   std::string("Warning: Maybe you need to exchange input channels")) == 1);
        }
        return 0;
    });
    EXPECT_EQ(code, 0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
