// Kelvo started whole in a child process whose window thread is busy (in a long analysis,
// say) when SIGTERM comes: the program ends soon all the same, with the status of an
// answered termination.
#include "kelvo/RtaApp.h"
#include "support/KeptSettings.h"
#include "support/KelvoAppStart.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>

wxIMPLEMENT_APP_NO_MAIN(CRtaApp);

TEST(TerminationApp, TerminationSignalEndsTheProgramSoonWhileItsWindowThreadIsBusy) {
    TempFolder config;
    const auto signalledAt = config.Path() / "signalled";
    const int code = InChildOnSettings(config, [&] {
        alarm(40);  // a child that nothing ends ends all the same
        BlockTerminationSignals();  // for the program's own watcher, as its main does
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        MarkSignalled(signalledAt);
        kill(getpid(), SIGTERM);
        // The window thread does not come back to its loop for twenty seconds.
        std::this_thread::sleep_for(std::chrono::seconds(20));
        return kStillRunningChild;
    });
    const double seconds = SecondsSinceSignalled(signalledAt);
    EXPECT_EQ(code, 0);
    // Ended by the program's deadline from the signal, as its window thread never answered.
    const double deadline = CRtaApp::kTerminationStopMs / 1000.0;
    EXPECT_GE(seconds, deadline);
    EXPECT_LT(seconds, deadline + kLateAfterDeadlineSeconds)
        << "the program ended " << seconds << " s after the signal";
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
