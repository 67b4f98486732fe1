// Dunx's stepped sine, its generator monitor and its calibration, and a sound server that
// shuts down in the middle of one: it ends at once with the engine's text, said once, what
// was measured stays, and with a server of that name back the next Start measures. Dunx is
// on the server under its own name. A server that drops a cycle under a step has the step
// measured again; one that keeps dropping cycles ends the run with the word on lost samples,
// and the steps before it stay.
#include "DunxOwnServer.h"

#include "audio/SamplesLostText.h"
#include "audio/SoundMessagesWx.h"
#include "dunx/DunxCalibrateDlg.h"
#include "dunx/DunxDoc.h"
#include "dunx/GenDlg.h"
#include "dunx/DunxMeasureBar.h"
#include "impedance/DunxEngine.h"
#include "impedance/DunxSettings.h"
#include "platform/JackClient.h"
#include "support/GuiWait.h"
#include "support/ServerPorts.h"
#include "support/ServerShutdown.h"

#include <gtest/gtest.h>
#include <wx/tglbtn.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

wxIMPLEMENT_APP_NO_MAIN(CDunxApp);

namespace {

// The message sink of a person who leaves the exchanged-inputs warning open for a while:
// the box's events go on meanwhile, and the server shuts down under it once.
class WarningLeftOpen : public RecordingMessages {
public:
    explicit WarningLeftOpen(jacktest::PrivateServer& server) : server_(server) {}
    void Show(const std::string& text, MessageKind kind) override {
        RecordingMessages::Show(text, kind);
        if (text != "Warning: Maybe you need to exchange input channels" || killed)
            return;
        killed = true;
        server_.Kill();
        const std::size_t before = shown.size();
        WaitUntil([] { return false; }, 2500);
        shownUnderTheBox = shown.size() - before;
    }
    bool killed = false;
    std::size_t shownUnderTheBox = 0;

private:
    jacktest::PrivateServer& server_;
};

// A resistor divider's loop: the simulator finds Dunx's ports under Dunx's name.
const std::vector<std::string> kDivider = {"--fir", "1", "--channel-fir", "0", "0.5", "--watch", "dunx"};

// With short steps the next Start measures two steps; Stop then ends it.
bool MeasuresAgain(dunx::CMainFrame* frame, const CDunxDoc& doc) {
    dunx::ImpMeasurementSettings& s = *dunx::GetImpMeasurementSettings();
    s.IntgTime = 0.2f;
    s.TransitTime = 0.1f;
    Command(frame, dunx::CMainFrame::ID_RECORD_START);
    const bool measured = frame->Measurement().Running() && WaitUntil([&] { return doc.m_measured.count >= 2; }, 20000);
    Command(frame, dunx::CMainFrame::ID_RECORD_STOP);
    return measured;
}

}  // namespace

TEST(DunxServerLossApp, AServerThatShutsDownDuringASteppedSineEndsItAndIsSaidOnce) {
    const std::string shared = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(shared);
    const int code = RunDunxOnOwnServer([&](CDunxApp* app, dunx::CMainFrame* frame, RecordingMessages& messages,
                                            jacktest::PrivateServer& own) {
        // Steps of more than two seconds: the server goes while a step records.
        UseSteps(1.0f, 1.0f);
        Choose(frame, dunx::ID_GENERATOR_TYPE, 0);  // stepped sine
        auto* doc = dynamic_cast<CDunxDoc*>(app->DocManager()->GetCurrentDocument());
        CHILD_CHECK(doc);
        const dunx::DunxMeasurement& run = frame->Measurement();

        auto loop = std::make_unique<jacktest::Simulator>(own.Name(), kDivider);
        CHILD_CHECK(loop->Ready());
        Command(frame, dunx::CMainFrame::ID_RECORD_START);
        CHILD_CHECK(run.Running());
        CHILD_CHECK(jacktest::HasClient(own.Name(), "dunx") == jacktest::OnServer::Yes);
        CHILD_CHECK(jacktest::HasClient(own.Name(), "kelvo") == jacktest::OnServer::No);
        // A step after the first one records.
        int measured = 0;
        CHILD_CHECK(ShutDownWhileRecording(
            own,
            [&] {
                measured = doc->m_measured.count;
                return measured >= 1 && dunx::SoundIsInputOpen() != 0;
            },
            [&] { return !run.Running() && !dunx::SoundIsInputOpen() && !dunx::SoundIsOutputOpen(); }, messages));
        CHILD_CHECK(app->MeasurementRunning == 0);
        CHILD_CHECK(doc->m_measured.count == measured);
        CHILD_CHECK(messages.shown.size() == 1);

        loop.reset();
        CHILD_CHECK(own.Restart());
        loop = std::make_unique<jacktest::Simulator>(own.Name(), kDivider);
        CHILD_CHECK(loop->Ready());
        CHILD_CHECK(MeasuresAgain(frame, *doc));
        CHILD_CHECK(messages.shown.size() == 1);
        return 0;
    });
    EXPECT_EQ(code, 0);
}

// A cycle held past its period under a step: the server reports an xrun, and the step that
// lost samples is measured again without a word, the run going on to its next steps. Cycles
// held again and again: the step and its second capture both lose samples, and the run ends
// at once with one word on them; the steps measured before stay, and the next Start measures.
TEST(DunxSamplesLostApp, ACycleLostUnderAStepHasItMeasuredAgainAndASecondInARowEndsTheRunWithOneWord) {
    const std::string shared = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(shared);
    const int code = RunDunxOnOwnServer([&](CDunxApp* app, dunx::CMainFrame* frame, RecordingMessages& messages,
                                            jacktest::PrivateServer& own) {
        UseSteps(1.0f, 1.0f);  // the cycle is held while a step records
        Choose(frame, dunx::ID_GENERATOR_TYPE, 0);  // stepped sine
        auto* doc = dynamic_cast<CDunxDoc*>(app->DocManager()->GetCurrentDocument());
        CHILD_CHECK(doc);
        const dunx::DunxMeasurement& run = frame->Measurement();
        jacktest::Simulator loop(own.Name(), kDivider);
        CHILD_CHECK(loop.Ready());
        jacktest::CycleStaller staller(own.Name());
        CHILD_CHECK(staller.Ready());
        // One lost cycle: the run goes on past the step it spoiled, and says nothing. A machine
        // that loses a cycle of its own right after ours has lost two in a row, which ends the
        // run with its word as it must: that run is started again, at most twice, so that a
        // run that ends on one lost cycle still fails every attempt.
        for (int attempt = 1;; ++attempt) {
            Command(frame, dunx::CMainFrame::ID_RECORD_START);
            CHILD_CHECK(run.Running());
            CHILD_CHECK(WaitUntil([&] { return doc->m_measured.count >= 1 && dunx::SoundIsInputOpen() != 0; }, 20000));
            WaitUntil([] { return false; }, 300);
            const int spoiled = doc->m_measured.count;
            CHILD_CHECK(staller.Stall(300));
            CHILD_CHECK(WaitUntil([&] { return doc->m_measured.count >= spoiled + 2 || !run.Running(); }, 20000));
            if (run.Running()) break;
            CHILD_CHECK(attempt < 3);
            CHILD_CHECK(messages.shown == std::vector<std::string>{kSamplesLostText});
            CHILD_CHECK(WaitUntil([&] { return !dunx::SoundIsInputOpen() && !dunx::SoundIsOutputOpen(); }, 5000));
            messages.shown.clear();
        }
        CHILD_CHECK(messages.shown.empty());

        // Lost again and again: the run ends with one word.
        int measured = 0;
        auto stopped = [&] { return !run.Running() && !dunx::SoundIsInputOpen() && !dunx::SoundIsOutputOpen(); };
        CHILD_CHECK(DisturbWhileRecording(
            [&] { StallUntilStopped(staller, stopped); }, 3000, kSamplesLostText,
            [&] {
                measured = doc->m_measured.count;
                return measured >= 1 && dunx::SoundIsInputOpen() != 0;
            },
            stopped, messages, 3000));
        CHILD_CHECK(app->MeasurementRunning == 0);
        CHILD_CHECK(doc->m_measured.count >= measured);

        CHILD_CHECK(MeasuresAgain(frame, *doc));
        CHILD_CHECK(messages.shown.size() == 1);
        return 0;
    });
    EXPECT_EQ(code, 0);
}

// The monitor's and the calibration's streams report to their dialog: it hears of the loss,
// releases its button as Stop does and says so once.
TEST(DunxServerLossApp, AServerThatShutsDownUnderTheMonitorOrTheCalibrationStopsItAndIsSaidOnce) {
    const std::string shared = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(shared);
    const int code = RunDunxOnOwnServer([&](CDunxApp* app, dunx::CMainFrame* frame, RecordingMessages& messages,
                                            jacktest::PrivateServer& own) {
        dunx::GetImpMeasurementSettings()->SampleRate = 48000;
        struct MonitoringDialog {
            std::function<wxDialog*()> open;
            int button;
            std::function<void(wxDialog&, bool)> press;
        };
        const MonitoringDialog dialogs[] = {
            {[&] { return new dunx::CGenDlg(frame); }, dunx::CGenDlg::kStartStop,
             [](wxDialog& d, bool on) { static_cast<dunx::CGenDlg&>(d).SetStartStop(on); }},
            {[&] { return new dunx::CCalibrateDlg(frame); }, dunx::CCalibrateDlg::kGenerate,
             [](wxDialog& d, bool on) { static_cast<dunx::CCalibrateDlg&>(d).SetGenerate(on); }},
        };
        for (const MonitoringDialog& row : dialogs) {
            wxDialog* dialog = row.open();
            int received = 0;  // the engine's messages to the dialog: the monitor reads
            dialog->Bind(wxEVT_SOUND_ENGINE_MESSAGE, [&](wxThreadEvent& event) {
                ++received;
                event.Skip();
            });
            auto pressed = [&] { return wxDynamicCast(dialog->FindWindow(row.button), wxToggleButton)->GetValue(); };
            auto stopped = [&] { return !pressed() && !dunx::SoundIsInputOpen() && !dunx::SoundIsOutputOpen(); };
            const std::size_t shownBefore = messages.shown.size();
            row.press(*dialog, true);
            CHILD_CHECK_OR_EXIT(ShutDownWhileRecording(
                own, [&] { return received >= 1 && dunx::SoundIsInputOpen() != 0; }, stopped, messages));
            CHILD_CHECK_OR_EXIT(app->MeasurementRunning == 0);

            CHILD_CHECK_OR_EXIT(own.Restart());
            received = 0;
            row.press(*dialog, true);
            CHILD_CHECK_OR_EXIT(WaitUntil([&] { return received >= 1 && pressed(); }, 10000));
            row.press(*dialog, false);
            CHILD_CHECK_OR_EXIT(WaitUntil(stopped, 10000));
            CHILD_CHECK_OR_EXIT(messages.shown.size() == shownBefore + 1);
            CHILD_CHECK_OR_EXIT(DestroyAndWait(dialog));
        }
        return 0;
    });
    EXPECT_EQ(code, 0);
}

// The first step warns of exchanged inputs and the server shuts down while that box is open:
// the run stops with the step measured, and the loss is said once, after the box, not on it.
TEST(DunxServerLossApp, AServerThatShutsDownUnderTheExchangedInputsWarningIsSaidOnceAfterIt) {
    const std::string shared = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(shared);
    const int code = RunDunxOnOwnServer([&](CDunxApp* app, dunx::CMainFrame* frame, RecordingMessages&,
                                            jacktest::PrivateServer& own) {
        WarningLeftOpen messages(own);
        UseSteps(0.2f, 0.1f);
        Choose(frame, dunx::ID_GENERATOR_TYPE, 0);  // stepped sine
        auto* doc = dynamic_cast<CDunxDoc*>(app->DocManager()->GetCurrentDocument());
        CHILD_CHECK(doc);
        const dunx::DunxMeasurement& run = frame->Measurement();
        // The reference input far quieter than the loudspeaker's.
        const std::vector<std::string> quietReference = {"--fir", "1", "--channel-fir", "1", "0.05", "--watch", "dunx"};
        auto loop = std::make_unique<jacktest::Simulator>(own.Name(), quietReference);
        CHILD_CHECK(loop->Ready());
        Command(frame, dunx::CMainFrame::ID_RECORD_START);
        CHILD_CHECK(WaitUntil([&] { return messages.killed; }, 20000));
        CHILD_CHECK(messages.shownUnderTheBox == 0);
        // What is judged is that the run ends, once, with the loss said after the box: within the
        // layer's own wait for an answer and a margin, not within a guess of the machine's speed.
        CHILD_CHECK(WaitUntil([&] { return !run.Running() && !dunx::SoundIsInputOpen(); },
                              JackClient::kAnswerWaitMs + 3000));
        WaitUntil([] { return false; }, 2000);  // when a second notice or a next step would have come
        CHILD_CHECK(!run.Running() && app->MeasurementRunning == 0);
        CHILD_CHECK(!dunx::SoundIsInputOpen() && !dunx::SoundIsOutputOpen());
        CHILD_CHECK(doc->m_measured.count == 1);
        CHILD_CHECK(messages.shown.size() == 2);
        CHILD_CHECK(messages.shown.back().rfind("The sound server " + own.Name() + " has shut down (", 0) == 0);

        loop.reset();
        CHILD_CHECK(own.Restart());
        loop = std::make_unique<jacktest::Simulator>(own.Name(), quietReference);
        CHILD_CHECK(loop->Ready());
        Command(frame, dunx::CMainFrame::ID_RECORD_START);
        CHILD_CHECK(WaitUntil([&] { return doc->m_measured.count >= 2; }, 20000));
        Command(frame, dunx::CMainFrame::ID_RECORD_STOP);
        CHILD_CHECK(messages.shown.size() == 3);  // the new run's own warning
        return 0;
    });
    EXPECT_EQ(code, 0);
}

// The chosen server stops after the devices dialog: each kind of measurement is refused at
// Start with the engine's text, once, and nothing stays open.
TEST(DunxServerLossApp, AChosenServerGoneBeforeStartIsRefusedOnce) {
    const std::string shared = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(shared);
    const int code = RunDunxOnOwnServer([&](CDunxApp* app, dunx::CMainFrame* frame, RecordingMessages& messages,
                                            jacktest::PrivateServer& chosen) {
        chosen.Kill();
        for (const int generator : {0, 1}) {  // stepped sine, multitone
            Choose(frame, dunx::ID_GENERATOR_TYPE, generator);
            const std::size_t before = messages.shown.size();
            Command(frame, dunx::CMainFrame::ID_RECORD_START);
            CHILD_CHECK(WaitUntilIdle());
            CHILD_CHECK(messages.shown.size() == before + 1);
            CHILD_CHECK(messages.shown.back() == "The sound server " + chosen.Name() + " is not running.");
            CHILD_CHECK(!frame->Measurement().Running() && app->MeasurementRunning == 0);
            CHILD_CHECK(!dunx::SoundIsInputOpen() && !dunx::SoundIsOutputOpen());
        }
        return 0;
    });
    EXPECT_EQ(code, 0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
