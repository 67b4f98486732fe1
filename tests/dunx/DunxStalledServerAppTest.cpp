// Dunx's stepped sine and its generator monitor, and a sound server that stops answering (its
// process stopped) in the middle of one: the run ends within a few seconds with "The sound
// server <name> does not answer.", said once, what was measured stays, and once
// the server goes on the next start measures.
#include "DunxOwnServer.h"

#include "audio/SoundMessagesWx.h"
#include "dunx/DunxDoc.h"
#include "dunx/DunxMeasureBar.h"
#include "dunx/GenDlg.h"
#include "impedance/DunxEngine.h"
#include "impedance/DunxSettings.h"
#include "support/GuiWait.h"

#include <gtest/gtest.h>
#include <wx/tglbtn.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

wxIMPLEMENT_APP_NO_MAIN(CDunxApp);

namespace {

bool Failed(const char* why) {
    std::fprintf(stderr, "%s\n", why);
    return false;
}

// The server goes on and is listed again once it answered the calls given up on it.
bool ResumeAndList(jacktest::PrivateServer& own) {
    own.Resume();
    return WaitUntil([&] { return jacktest::DriverIndexOf(own.Name()) >= 0; }, 10000) ||
           Failed("the server that went on was not listed again");
}

// Steps of two seconds through a resistor divider's loop: the server stops while a step
// after the first records, and going on, a run of short steps measures.
bool SteppedSineRun(CDunxApp* app, dunx::CMainFrame* frame, RecordingMessages& messages,
                    jacktest::PrivateServer& own) {
    UseSteps(1.0f, 1.0f);
    Choose(frame, dunx::ID_GENERATOR_TYPE, 0);  // stepped sine
    auto* doc = dynamic_cast<CDunxDoc*>(app->DocManager()->GetCurrentDocument());
    const dunx::DunxMeasurement& run = frame->Measurement();
    const std::vector<std::string> divider = {"--fir", "1", "--channel-fir", "0", "0.5", "--watch", "dunx"};
    jacktest::Simulator loop(own.Name(), divider);
    if (!doc || !loop.Ready())
        return Failed("no document or no loop");
    Command(frame, dunx::CMainFrame::ID_RECORD_START);
    int measured = 0;
    if (!StallWhileRecording(
            own,
            [&] {
                measured = doc->m_measured.count;
                return measured >= 1 && dunx::SoundIsInputOpen() != 0;
            },
            [&] { return !run.Running() && !dunx::SoundIsInputOpen() && !dunx::SoundIsOutputOpen(); }, messages))
        return false;
    if (app->MeasurementRunning != 0 || doc->m_measured.count != measured)
        return Failed("the run did not keep what it measured");
    if (!ResumeAndList(own))
        return false;
    UseSteps(0.2f, 0.1f);
    Command(frame, dunx::CMainFrame::ID_RECORD_START);
    const bool again = WaitUntil([&] { return doc->m_measured.count >= 2; }, 20000);
    Command(frame, dunx::CMainFrame::ID_RECORD_STOP);
    return again || Failed("the stepped sine did not measure again");
}

// The generator monitor reads until the server stops, and again once it goes on.
bool MonitorRun(CDunxApp* app, dunx::CMainFrame* frame, RecordingMessages& messages, jacktest::PrivateServer& own) {
    dunx::GetImpMeasurementSettings()->SampleRate = 48000;
    auto* dialog = new dunx::CGenDlg(frame);
    int received = 0;  // the engine's messages to the dialog: the monitor reads
    dialog->Bind(wxEVT_SOUND_ENGINE_MESSAGE, [&](wxThreadEvent& event) {
        ++received;
        event.Skip();
    });
    auto pressed = [&] { return wxDynamicCast(dialog->FindWindow(dunx::CGenDlg::kStartStop), wxToggleButton)->GetValue(); };
    auto stopped = [&] { return !pressed() && !dunx::SoundIsInputOpen() && !dunx::SoundIsOutputOpen(); };
    dialog->SetStartStop(true);
    bool ok = StallWhileRecording(own, [&] { return received >= 1 && dunx::SoundIsInputOpen() != 0; }, stopped,
                                  messages) &&
              (app->MeasurementRunning == 0 || Failed("a measurement counts as running")) && ResumeAndList(own);
    if (ok) {
        received = 0;
        dialog->SetStartStop(true);
        ok = WaitUntil([&] { return received >= 1 && pressed(); }, 10000) || Failed("the monitor did not read again");
        dialog->SetStartStop(false);
        ok = WaitUntil(stopped, 10000) && ok;
    }
    return DestroyAndWait(dialog) && ok;
}

struct MeasuringWindow {
    const char* name;
    bool (*run)(CDunxApp*, dunx::CMainFrame*, RecordingMessages&, jacktest::PrivateServer&);
};

}  // namespace

TEST(DunxStalledServerApp, ASteppedSineOrTheMonitorEndsOnceAndMeasuresAgainWhenTheServerGoesOn) {
    KELVO_NEED_SOUND_SERVER(jacktest::SharedServer());
    const MeasuringWindow windows[] = {{"stepped sine", SteppedSineRun}, {"generator monitor", MonitorRun}};
    for (const MeasuringWindow& window : windows) {
        const int code = RunDunxOnOwnServer([&](CDunxApp* app, dunx::CMainFrame* frame, RecordingMessages& messages,
                                                jacktest::PrivateServer& own) {
            CHILD_CHECK(window.run(app, frame, messages, own));
            CHILD_CHECK(messages.shown.size() == 1);
            return 0;
        });
        EXPECT_EQ(code, 0) << window.name;
    }
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
