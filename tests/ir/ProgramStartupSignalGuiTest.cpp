// A program's termination watcher outlives its application object: a SIGTERM that comes
// after a normal exit deleted the object (and the memory went to other uses) is handed to no
// one, and the process still ends with status 0 at the watcher's deadline.
#include "ir/ProgramStartup.h"
#include "platform/TerminationSignal.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kStillRunning = 3;

class ExitedApp : public CDocumentProgramApp {
public:
    ExitedApp() : CDocumentProgramApp("Kelvo") {}
    using CDocumentProgramApp::StartProgramServices;

protected:
    int ExitInstance() override { return 0; }
    SettingsStore* CollectSettings() override { return nullptr; }
    void StopMainWindow() override {}
    void SaveMainWindowPlacement() override {}
};

TEST(ProgramStartupSignal, ASignalAfterTheApplicationObjectWentEndsTheProcessAtTheDeadline) {
    const auto start = std::chrono::steady_clock::now();
    const int code = InChild([] {
        alarm(30);  // a child that nothing ends ends all the same
        BlockTerminationSignals();
        auto* app = new ExitedApp;
        app->StartProgramServices();
        delete app;
        // The exit goes on, and the object's memory is soon someone else's.
        std::vector<void*> reused;
        for (int i = 0; i < 16; ++i) {
            void* block = std::malloc(sizeof(ExitedApp));
            std::memset(block, 0xA5, sizeof(ExitedApp));
            reused.push_back(block);
        }
        kill(getpid(), SIGTERM);
        std::this_thread::sleep_for(std::chrono::seconds(15));
        return kStillRunning;
    });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(code, 0);  // 111 when the hand-over called into the freed object (SIGSEGV)
    EXPECT_LT(seconds, 10.0);
}

}  // namespace
