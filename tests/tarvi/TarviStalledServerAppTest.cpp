// Tarvi's stepped sine and a sound server that stops answering (its process stopped) while a
// step records: the run ends within a few seconds with "The sound server <name> does not
// answer.", said once, keeps the steps it measured, and once the server goes on the
// next run measures. A Stop as the server stops ends the run at once, and the loss is said
// when the server's wait is over. Tarvi closed then asks about the unsaved measurement, and
// the loss that comes meanwhile is said after the answer, not in a box over the question.
#include "TarviOwnServer.h"
#include "audio/SoundMessagesWx.h"

#include <gtest/gtest.h>
#include <wx/eventfilter.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

wxIMPLEMENT_APP_NO_MAIN(CTarviApp);

using namespace tarvi;

TEST(TarviStalledServerApp, ASteppedSineEndsOnceKeepsItsStepsAndMeasuresAgainWhenTheServerGoesOn) {
    KELVO_NEED_SOUND_SERVER(jacktest::SharedServer());
    struct Case {
        const char* name;
        bool userStops;  // the user's Stop as the server stops: answered at once
    };
    for (const Case c : {Case{"ended by the stall", false}, Case{"stopped", true}}) {
        const int code = RunTarviOnOwnServer([&](CTarviApp* app, CMainFrame* frame, RecordingMessages& messages,
                                                 jacktest::PrivateServer& own) {
            auto stall = [&](jacktest::PrivateServer& server, const std::function<bool()>& recording,
                             const std::function<bool()>& stopped, const RecordingMessages& shown) {
                std::function<void()> stop;
                if (c.userStops)
                    stop = [&] { Command(frame, ID_STOP); };
                return StallWhileRecording(server, recording, stopped, shown, stop);
            };
            // Going on, the server answers the calls given up on it and is listed again.
            auto goOn = [](jacktest::PrivateServer& server) {
                server.Resume();
                return WaitUntil([&] { return jacktest::DriverIndexOf(server.Name()) >= 0; }, 10000);
            };
            return SteppedSineLosesItsServer(app, frame, messages, own, {stall, goOn});
        });
        EXPECT_EQ(code, 0) << c.name;
    }
}

namespace {

// Counts the notices of a lost server that reach any window, before the window handles them.
class LossNotices : public wxEventFilter {
public:
    LossNotices() { wxEvtHandler::AddFilter(this); }
    ~LossNotices() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_SOUND_SERVER_LOST)
            ++count;
        return Event_Skip;
    }
    int count = 0;
};

// Keeps the question about the unsaved measurement up until a loss notice was handled under
// it (or the server's wait and a margin are over), notes what was said meanwhile, and answers
// Cancel: the program stays.
class SaveQuestionUpUntilTheLoss : public wxModalDialogHook {
public:
    SaveQuestionUpUntilTheLoss(const LossNotices& notices, const RecordingMessages& messages)
        : notices_(notices), messages_(messages) {
        Register();
    }
    ~SaveQuestionUpUntilTheLoss() override { Unregister(); }
    bool asked = false;
    bool lossCame = false;
    std::size_t saidUnderIt = 0;

protected:
    int Enter(wxDialog* dialog) override {
        auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
        if (!box || box->GetMessage() != "Do you want to save changes to Untitled?")
            return wxID_NONE;
        asked = true;
        const std::size_t before = messages_.shown.size();
        lossCame = WaitUntil([&] { return notices_.count > 0; }, JackClient::kAnswerWaitMs + 3000);
        WaitUntilIdle();
        saidUnderIt = messages_.shown.size() - before;
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

private:
    const LossNotices& notices_;
    const RecordingMessages& messages_;
};

}  // namespace

TEST(TarviStalledServerApp, ALossThatComesUnderTheSaveQuestionIsSaidAfterItsAnswer) {
    KELVO_NEED_SOUND_SERVER(jacktest::SharedServer());
    const int code = RunTarviOnOwnServer([&](CTarviApp*, CMainFrame* frame, RecordingMessages& messages,
                                             jacktest::PrivateServer& own) {
        UseSteps(1.0f);
        Command(frame, ID_RUN);
        CHILD_CHECK(MeasurementRunning == 1);
        CHILD_CHECK(WaitUntil([] { return SoundIsInputOpen() != 0; }, 20000));
        own.Pause();
        LossNotices notices;
        SaveQuestionUpUntilTheLoss question(notices, messages);
        frame->Close();
        CHILD_CHECK(question.asked);
        CHILD_CHECK(question.lossCame);
        CHILD_CHECK(question.saidUnderIt == 0);
        CHILD_CHECK(WaitUntilIdle());
        CHILD_CHECK(messages.shown == std::vector<std::string>{"The sound server " + own.Name() + " does not answer."});
        // Going on, the server lets the program end without waiting on the client it gave up.
        own.Resume();
        return 0;
    });
    EXPECT_EQ(code, 0);
}

// A user whose server stood still kills it where it stands and starts it again under its
// name: a Run during the stall was refused, and once the new server runs the next Run
// measures on it, and the devices dialog lists it as it is.
TEST(TarviStalledServerApp, AServerKilledWhileStoppedAndStartedAgainUnderItsNameIsMeasuredOn) {
    KELVO_NEED_SOUND_SERVER(jacktest::SharedServer());
    enum class When { AtStart, AfterARun, UnderARun };
    for (const When when : {When::AtStart, When::AfterARun, When::UnderARun}) {
        const bool underARun = when == When::UnderARun;
        SCOPED_TRACE(underARun ? "stopped under a run" : when == When::AfterARun ? "stopped after a run" : "stopped at start");
        const int code = RunTarviOnOwnServer([&](CTarviApp* app, CMainFrame* frame, RecordingMessages& messages,
                                                 jacktest::PrivateServer& own) {
            auto* doc = dynamic_cast<CTarviDoc*>(app->DocManager()->GetCurrentDocument());
            CHILD_CHECK(doc);
            UseSteps(1.0f);
            if (underARun) {
                Command(frame, ID_RUN);
                CHILD_CHECK(MeasurementRunning == 1);
                CHILD_CHECK(StallWhileRecording(
                    own, [] { return SoundIsInputOpen() != 0; },
                    [] { return MeasurementRunning == 0 && !SoundIsInputOpen() && !SoundIsOutputOpen(); }, messages));
            } else {
                if (when == When::AfterARun) {
                    UseSteps(0.05f);
                    Command(frame, ID_RUN);
                    CHILD_CHECK(WaitUntil([&] { return doc->m_current.count >= 2; }, 20000));
                    Command(frame, ID_STOP);
                    CHILD_CHECK(WaitUntil([&] { return MeasurementRunning == 0 && !SoundIsInputOpen(); }, 10000));
                    CHILD_CHECK(WaitUntilIdle());
                }
                own.Pause();
            }
            const std::size_t before = messages.shown.size();
            Command(frame, ID_RUN);
            CHILD_CHECK(WaitUntil([&] { return messages.shown.size() == before + 1; }, 10000));
            CHILD_CHECK(WaitUntilIdle());
            CHILD_CHECK(MeasurementRunning == 0);

            own.KillWhereItStands();
            CHILD_CHECK(own.Restart());
            CHILD_CHECK(WaitUntil([&] { return jacktest::DriverIndexOf(own.Name()) >= 0; }, 10000));
            UseSteps(0.05f);
            const int measured = doc->m_current.count;
            Command(frame, ID_RUN);
            CHILD_CHECK(MeasurementRunning == 1);
            CHILD_CHECK(WaitUntil([&] { return doc->m_current.count >= measured + 2; }, 20000));
            Command(frame, ID_STOP);
            CHILD_CHECK(WaitUntil([&] { return MeasurementRunning == 0 && !SoundIsInputOpen(); }, 10000));
            CHILD_CHECK(messages.shown.size() == before + 1);
            return 0;
        });
        EXPECT_EQ(code, 0);
    }
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
