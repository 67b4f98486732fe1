// Tarvi's measurements and a sound server that shuts down in the middle of one: the stepped
// sine, the level monitor of the measurement setup, the calibration and the four runs against
// voltage or level each stop at once with the engine's text, said once, keep what they
// measured, and with a server of that name back the next start measures. Tarvi is on the
// server under its own name. A cycle the server drops under a run ends it in the same way,
// with the word on lost samples.
#include "audio/AudioDevicesDlg.h"
#include "audio/CalibrationDlg.h"
#include "audio/SamplesLostText.h"
#include "audio/SoundMessagesWx.h"
#include "steppedsine/TarviEngine.h"
#include "steppedsine/TarviSettings.h"
#include "steppedsine/VoltageSweepRecords.h"
#include "tarvi/DisplaceDlg.h"
#include "tarvi/DistLimitDlg.h"
#include "tarvi/DistortionVStepDlg.h"
#include "tarvi/LinearityDlg.h"
#include "tarvi/TarviAudioDevicesDlg.h"
#include "tarvi/TarviCalibrateDlg.h"
#include "tarvi/TarviDoc.h"
#include "tarvi/TarviSetupDlg.h"
#include "DialogControls.h"
#include "TarviOwnServer.h"
#include "support/ModalDialogs.h"
#include "support/ServerPorts.h"
#include "support/ServerShutdown.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/tglbtn.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

wxIMPLEMENT_APP_NO_MAIN(CTarviApp);

using namespace tarvi;

namespace {

// A dialog that measures through its own stream: how it opens, the check box or toggle
// button that starts and stops it, and what it has measured so far (the points of its record;
// a monitor's are the engine's messages it received; a generator's, its playing).
struct MeasuringDialog {
    const char* name;
    std::function<wxDialog*(wxWindow* parent)> open;
    int button;
    std::function<int()> points;
    bool records = true;  // else it only plays
    bool measures = true;  // else it only watches levels or plays, and lost samples spoil nothing
};

// Low voltages, many steps and no distortion break: every run outlasts the disturbance.
void UseLongRuns() {
    LinearitySettings& linearity = *GetLinearitySettings();
    linearity.LinearityStart = 0.01f;
    linearity.LinearityStop = 0.1f;
    linearity.LinearityNumSteps = 50;
    VStepDistSettings& distortion = *GetVStepDistSettings();
    distortion.VStepDistStart = 0.01f;
    distortion.VStepDistStop = 0.1f;
    distortion.VStepDistNumSteps = 50;
    DisplacementSettings& displacement = *GetDisplacementSettings();
    displacement.DisplacementVoltageStart = 0.01f;
    displacement.DisplacementVoltageStop = 0.1f;
    displacement.DisplacementNumVoltageSteps = 50;
    displacement.DisplacementTHDbreak = 100;
    displacement.DisplacementF1 = 1000;
    displacement.DisplacementIntraDelay = 0;
}

// Every dialog that streams; a monitor's points are `messagesToMonitor`, the engine's messages
// it received.
std::vector<MeasuringDialog> MeasuringDialogs(const int& messagesToMonitor) {
    return {
        {"level monitor", [](wxWindow* parent) { return new CTarviSetup(parent); }, ID_SETUP_GENERATE,
         [&] { return messagesToMonitor; }, true, false},
        {"calibration", [](wxWindow* parent) { return new CCalibrateDlg(parent, TarviCalibrationHost()); },
         CCalibrateDlg::ID_ESTIMATE_INPUT, [&] { return messagesToMonitor; }},
        {"calibration's sine", [](wxWindow* parent) { return new CCalibrateDlg(parent, TarviCalibrationHost()); },
         CCalibrateDlg::ID_GENERATE_SINE, [] { return SoundIsOutputOpen(); }, false, false},
        {"linearity", [](wxWindow* parent) { return new CLinearityDlg(parent); }, CVoltageStepDlg::IDC_RECORD,
         [] { return GetLinearityTarviData().count; }},
        {"distortion-limited level", [](wxWindow* parent) { return new CDlgDistLimitInput(parent); },
         CVoltageStepDlg::IDC_RECORD, [] { return GetSplDistLimitData().count; }},
        {"displacement", [](wxWindow* parent) { return new CDisplaceDlg(parent); }, IDC_DD_RECORD,
         [] { return GetDisplacementData().count; }},
        {"distortion against voltage", [](wxWindow* parent) { return new CDistortionVStepDlg(parent); },
         CVoltageStepDlg::IDC_RECORD, [] { return GetDistortionTarviData().count; }},
    };
}

// `row`'s dialog opened at the server's rate, the engine's messages to it counted in
// `messagesToMonitor`.
wxDialog* OpenCounting(const MeasuringDialog& row, wxWindow* parent, int& messagesToMonitor) {
    wxDialog* dialog = row.open(parent);
    dialog->Bind(wxEVT_SOUND_ENGINE_MESSAGE, [&messagesToMonitor](wxThreadEvent& event) {
        ++messagesToMonitor;
        event.Skip();
    });
    if (dynamic_cast<CCalibrateDlg*>(dialog))
        Choose(*dialog, CCalibrateDlg::ID_RATE, 1);  // the server's 48000 Hz
    return dialog;
}

// The dialog's run has ended: its button released, nothing running, both streams closed.
bool Stopped(wxDialog& dialog, const MeasuringDialog& row) {
    return !Ticked(dialog, row.button) && MeasurementRunning == 0 && !SoundIsInputOpen() && !SoundIsOutputOpen();
}

const std::vector<std::string> kDivider = {"--fir", "1", "--channel-fir", "1", "0.5", "--watch", "tarvi"};

}  // namespace

TEST(TarviServerLossApp, AServerThatShutsDownDuringASteppedSineEndsItAndIsSaidOnce) {
    const std::string shared = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(shared);
    const int code = RunTarviOnOwnServer([&](CTarviApp* app, CMainFrame* frame, RecordingMessages& messages,
                                             jacktest::PrivateServer& own) {
        // Steps of a second's integration: the server goes while a step records.
        return SteppedSineLosesItsServer(app, frame, messages, own,
                                         {ShutDownWhileRecording, [](jacktest::PrivateServer& server) {
                                              return server.Restart();
                                          }});
    });
    EXPECT_EQ(code, 0);
}

// Each dialog's stream reports to the dialog itself: the dialog hears of the loss, releases
// its button as Stop does and keeps what it measured.
TEST(TarviServerLossApp, AServerThatShutsDownUnderADialogsMeasurementStopsItAndIsSaidOnce) {
    const std::string shared = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(shared);
    const int code = RunTarviOnOwnServer([&](CTarviApp*, CMainFrame* frame, RecordingMessages& messages,
                                             jacktest::PrivateServer& own) {
        UseLongRuns();
        int messagesToMonitor = 0;
        auto loop = std::make_unique<jacktest::Simulator>(own.Name(), kDivider);
        CHILD_CHECK(loop->Ready());
        for (const MeasuringDialog& row : MeasuringDialogs(messagesToMonitor)) {
            std::fprintf(stderr, "%s\n", row.name);
            wxDialog* dialog = OpenCounting(row, frame, messagesToMonitor);
            auto press = [&](bool on) { Tick(*dialog, row.button, on); };
            auto stopped = [&] { return Stopped(*dialog, row); };
            const std::size_t shownBefore = messages.shown.size();
            messagesToMonitor = 0;
            press(true);
            int measured = 0;
            CHILD_CHECK_OR_EXIT(ShutDownWhileRecording(
                own,
                [&] {
                    measured = row.points();
                    return measured >= 1 && (SoundIsInputOpen() != 0 || !row.records);
                },
                stopped, messages));
            CHILD_CHECK_OR_EXIT(messages.shown.size() == shownBefore + 1);
            // A run's points stay.
            CHILD_CHECK_OR_EXIT(!row.records || row.points() >= measured);

            loop.reset();
            CHILD_CHECK_OR_EXIT(own.Restart());
            loop = std::make_unique<jacktest::Simulator>(own.Name(), kDivider);
            CHILD_CHECK_OR_EXIT(loop->Ready());
            messagesToMonitor = 0;
            press(true);
            CHILD_CHECK_OR_EXIT(WaitUntil([&] { return row.points() >= 1 && Ticked(*dialog, row.button); }, 20000));
            press(false);
            CHILD_CHECK_OR_EXIT(WaitUntil(stopped, 10000));
            CHILD_CHECK_OR_EXIT(messages.shown.size() == shownBefore + 1);
            CHILD_CHECK_OR_EXIT(DestroyAndWait(dialog));
        }
        return 0;
    });
    EXPECT_EQ(code, 0);
}

// Cycles held past their period under each dialog's measurement, again and again: the server
// reports xruns, and the dialog ends its run as Stop does with the one word on lost samples
// (a stepped run once a step and its second capture both lost samples), keeping the points
// measured before; its next start measures. A dialog that only plays or watches levels goes
// on.
TEST(TarviSamplesLostApp, CyclesLostUnderADialogsMeasurementEndItWithOneWordAndKeepItsPoints) {
    const std::string shared = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(shared);
    const int code = RunTarviOnOwnServer([&](CTarviApp*, CMainFrame* frame, RecordingMessages& messages,
                                             jacktest::PrivateServer& own) {
        UseLongRuns();
        int messagesToMonitor = 0;
        jacktest::Simulator loop(own.Name(), kDivider);
        CHILD_CHECK(loop.Ready());
        jacktest::CycleStaller staller(own.Name());
        CHILD_CHECK(staller.Ready());
        for (const MeasuringDialog& row : MeasuringDialogs(messagesToMonitor)) {
            std::fprintf(stderr, "%s\n", row.name);
            wxDialog* dialog = OpenCounting(row, frame, messagesToMonitor);
            auto press = [&](bool on) { Tick(*dialog, row.button, on); };
            auto stopped = [&] { return Stopped(*dialog, row); };
            const std::size_t shownBefore = messages.shown.size();
            messagesToMonitor = 0;
            press(true);
            int measured = 0;
            auto recording = [&] {
                measured = row.points();
                return measured >= 1 && (SoundIsInputOpen() != 0 || !row.records);
            };
            if (row.measures) {
                CHILD_CHECK_OR_EXIT(DisturbWhileRecording([&] { StallUntilStopped(staller, stopped); }, 3000,
                                                          kSamplesLostText, recording, stopped, messages, 3000));
                CHILD_CHECK_OR_EXIT(row.points() >= measured);  // a run's points stay
                messagesToMonitor = 0;
                press(true);
                CHILD_CHECK_OR_EXIT(
                    WaitUntil([&] { return row.points() >= 1 && Ticked(*dialog, row.button); }, 20000));
            } else {
                CHILD_CHECK_OR_EXIT(WaitUntil(recording, 20000));
                CHILD_CHECK_OR_EXIT(staller.Stall(300));
                WaitUntil([] { return false; }, 1000);
                CHILD_CHECK_OR_EXIT(Ticked(*dialog, row.button));
            }
            press(false);
            CHILD_CHECK_OR_EXIT(WaitUntil(stopped, 10000));
            CHILD_CHECK_OR_EXIT(messages.shown.size() == shownBefore + (row.measures ? 1 : 0));
            CHILD_CHECK_OR_EXIT(DestroyAndWait(dialog));
        }
        return 0;
    });
    EXPECT_EQ(code, 0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
