// Tarvi's stepped sine and a sound server that stops answering (its process stopped) while a
// step records: the run ends within a few seconds with "The sound server <name> does not
// answer.", said once, keeps the steps it measured, and once the server goes on the
// next run measures. A Stop as the server stops ends the run at once, and the loss is said
// when the server's wait is over.
#include "TarviOwnServer.h"

#include <gtest/gtest.h>

#include <functional>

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

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
