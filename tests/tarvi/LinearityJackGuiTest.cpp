// "Linearity Function" through a real sound server and the loopback simulator, as a user
// presses Record: each step's message reaches the dialog, the points appear one by one, the
// left input (Y) returning half of what the right (X) does draws a flat gain of -6.02 dB, and
// the run releases Record at its end. Releasing Record during a step adds no point. Either
// way no client of the program is left on the server. (The run's numbers against the closed
// forms, and its client kept between steps: LinearityJackTest.)
#include "audio/AsioWrapper.h"
#include "audio/SoundMessagesWx.h"
#include "support/HeldClient.h"
#include "support/ServerPorts.h"
#include "support/SoundServer.h"
#include "steppedsine/LinearityLoopSettings.h"
#include "tarvi/LinearityDlg.h"
#include "steppedsine/TarviEngine.h"
#include "steppedsine/TarviSettings.h"
#include "steppedsine/VoltageSweepRecords.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/tglbtn.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

using namespace tarvi;

namespace {

class LinearityJackGui : public ::testing::Test {
protected:
    void SetUp() override {
        server = jacktest::SharedServer();
        KELVO_NEED_SOUND_SERVER(server);
        InitAllTarviSettings();
        ASSERT_EQ(AllocGlobalBuffers(), 1);
        tarvi::SoundSetDriverType(1);
        InstallWxSoundMessageForwarder(true);  // the engine's messages reach the dialog, as in the program
        MeasurementRunning = 0;
        UseLinearityLoopSettings();
        GetLinearityTarviData() = LinearityTarviData();
    }
    void TearDown() override {
        tarvi::SoundCloseOutputIfOpen();
        tarvi::SoundCloseInputIfOpen();
        tarvi::SoundSetDriverType(0);
        InstallWxSoundMessageForwarder(false);
        MeasurementRunning = 0;
    }
    bool UseServer() {
        const int index = jacktest::DriverIndexOf(server);
        if (index < 0)
            return false;
        AsioSetDevice(server, 0, 0);
        return true;
    }
    // Lets the dialog handle its messages until the run ends, or until `points` points are
    // in the record; false when that takes too long.
    static bool PumpUntil(const std::function<bool()>& done, int seconds = 30) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            wxTheApp->Yield(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    static void PressRecord(CLinearityDlg& dialog, bool pressed) {
        wxToggleButton* record = dialog.RecordButton();
        record->SetValue(pressed);
        wxCommandEvent event(wxEVT_TOGGLEBUTTON, CLinearityDlg::IDC_RECORD);
        event.SetEventObject(record);
        event.SetInt(pressed ? 1 : 0);
        record->GetEventHandler()->ProcessEvent(event);
    }
    // One whole run through the dialog; the record it leaves.
    LinearityTarviData RunThroughDialog(const std::vector<std::string>& simulator) {
        jacktest::Simulator sim(server, simulator);
        EXPECT_TRUE(sim.Ready());
        CLinearityDlg dialog(nullptr);
        PressRecord(dialog, true);
        EXPECT_EQ(MeasurementRunning, 1);
        EXPECT_TRUE(PumpUntil([] { return MeasurementRunning == 0; }));
        EXPECT_FALSE(dialog.RecordButton()->GetValue()) << "the run released Record at its end";
        EXPECT_EQ(dialog.GetTitle(), "Linearity Function (untitled.vsl)");
        EXPECT_TRUE(jacktest::StreamClosedClientKept(server));
        return GetLinearityTarviData();
    }
    std::string server;
};

// Left carries half of what right carries.
const std::vector<std::string> kLoop = {"--fir", "1", "--channel-fir", "0", "0.5", "--watch", "kelvo"};

TEST_F(LinearityJackGui, RecordThroughTheServerDrawsAFlatGainAndReleasesAtTheEnd) {
    jacktest::SharedServerLock lock;
    ASSERT_TRUE(UseServer());
    // A run that lost server cycles is recorded again; only an undisturbed one is judged.
    jacktest::UndisturbedRuns runs(server);
    LinearityTarviData r;
    ASSERT_TRUE(runs.Run([&] {
        r = RunThroughDialog(kLoop);
        return r.count > 0;
    })) << runs.Story();
    ASSERT_EQ(r.count, 4);
    EXPECT_EQ(r.cursor, 3);
    for (int i = 0; i < r.count; ++i)
        EXPECT_NEAR(20 * std::log10(r.response[i] / r.excitation[i]), 20 * std::log10(0.5), 0.1) << i;
}

TEST_F(LinearityJackGui, RecordReleasedDuringAStepAddsNoPoint) {
    jacktest::SharedServerLock lock;
    ASSERT_TRUE(UseServer());
    jacktest::Simulator sim(server, kLoop);
    ASSERT_TRUE(sim.Ready());
    CLinearityDlg dialog(nullptr);
    LinearityTarviData& r = GetLinearityTarviData();
    PressRecord(dialog, true);
    ASSERT_TRUE(PumpUntil([&] { return r.count >= 2; }));
    EXPECT_EQ(MeasurementRunning, 1) << "the third step is under way";
    PressRecord(dialog, false);
    EXPECT_EQ(MeasurementRunning, 0);
    EXPECT_EQ(tarvi::SoundIsOutputOpen(), 0);
    EXPECT_EQ(tarvi::SoundIsInputOpen(), 0);
    EXPECT_TRUE(jacktest::StreamClosedClientKept(server));
    PumpUntil([] { return false; }, 1);  // a second for anything still on its way
    EXPECT_EQ(r.count, 2);
}

}  // namespace
