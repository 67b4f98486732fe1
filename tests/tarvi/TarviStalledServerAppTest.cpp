// Tarvi's stepped sine and a sound server that stops answering (its process stopped) while a
// step records: the run ends within a few seconds with "The sound server has shut down (it
// does not answer).", said once, keeps the steps it measured, and once the server goes on the
// next run measures.
#include "TarviOwnServer.h"

#include "steppedsine/TarviEngine.h"
#include "steppedsine/TarviSettings.h"
#include "tarvi/TarviDoc.h"

#include <gtest/gtest.h>

wxIMPLEMENT_APP_NO_MAIN(CTarviApp);

using namespace tarvi;

TEST(TarviStalledServerApp, ASteppedSineEndsOnceKeepsItsStepsAndMeasuresAgainWhenTheServerGoesOn) {
    KELVO_NEED_SOUND_SERVER(jacktest::SharedServer());
    const int code = RunTarviOnOwnServer([&](CTarviApp* app, CMainFrame* frame, RecordingMessages& messages,
                                             jacktest::PrivateServer& own) {
        // Steps of a second's integration: the server stops while a step records.
        TarviSettings& s = UseSteps(1.0f);
        auto* doc = dynamic_cast<CTarviDoc*>(app->DocManager()->GetCurrentDocument());
        CHILD_CHECK(doc);
        Command(frame, ID_RUN);
        CHILD_CHECK(MeasurementRunning == 1);
        int measured = 0;
        CHILD_CHECK(StallWhileRecording(
            own,
            [&] {
                measured = doc->m_current.count;
                return measured >= 1 && SoundIsInputOpen() != 0;
            },
            [&] { return MeasurementRunning == 0 && !SoundIsInputOpen() && !SoundIsOutputOpen(); }, messages));
        CHILD_CHECK(doc->m_current.count == measured);

        own.Resume();
        CHILD_CHECK(WaitUntil([&] { return jacktest::DriverIndexOf(own.Name()) >= 0; }, 10000));
        s.TarviIntgTime = 0.05f;
        Command(frame, ID_RUN);
        CHILD_CHECK(MeasurementRunning == 1);
        CHILD_CHECK(WaitUntil([&] { return doc->m_current.count >= 2; }, 20000));
        Command(frame, ID_STOP);
        CHILD_CHECK(WaitUntil([&] { return MeasurementRunning == 0 && !SoundIsInputOpen(); }, 10000));
        CHILD_CHECK(messages.shown.size() == 1);
        return 0;
    });
    EXPECT_EQ(code, 0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
