// Programs the suite starts (a turntable driver, a sound panel, the sound server a library
// starts by fork) take the user's kill and Ctrl+C, though the suite blocks both signals in
// every thread of its own to answer them on a watcher thread.
#include "platform/InheritedFiles.h"
#include "platform/ProgramStart.h"
#include "platform/TerminationSignal.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// True when `pid` ended by `signal` within two seconds; otherwise it is killed outright.
bool EndsBy(pid_t pid, int signal) {
    kill(pid, signal);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == signal;
}

}  // namespace

TEST(ProgramStart, StartedProgramsTakeTheUsersSignalsWhateverTheSuiteBlocks) {
    // In a child, so that the test program keeps its own signal mask.
    const int code = InChild([] {
        BlockTerminationSignals();
        struct Start {
            const char* how;
            std::function<pid_t()> start;
        };
        const Start starts[] = {
            {"spawned", [] { return StartProgram({"sleep", "30"}); }},
            {"forked", [] {
                 const pid_t pid = fork();
                 if (pid == 0) {
                     execlp("sleep", "sleep", "30", nullptr);
                     _exit(127);
                 }
                 return pid;
             }},
        };
        for (const Start& s : starts)
            for (int signal : {SIGTERM, SIGINT}) {
                const pid_t pid = s.start();
                if (pid <= 0 || !EndsBy(pid, signal)) {
                    std::fprintf(stderr, "%s program ignored signal %d\n", s.how, signal);
                    return 1;
                }
            }
        return 0;
    });
    EXPECT_EQ(code, 0);
}

// A signal the suite ignores (a write to a closed pipe, a hang-up) is no business of the
// programs it starts: each ends by the signal as any program started from a desktop does.
TEST(ProgramStart, StartedProgramsIgnoreNoSignalTheSuiteIgnores) {
    const int code = InChild([] {
        const int ignored[] = {SIGPIPE, SIGHUP, SIGUSR1, SIGALRM};
        for (int signal : ignored)
            std::signal(signal, SIG_IGN);
        for (int signal : ignored) {
            // A shell keeps ignoring what it was started ignoring; otherwise it ends by the signal.
            const std::string command = "kill -" + std::to_string(signal) + " $$; exit 0";
            const pid_t pid = StartProgram({"/bin/sh", "-c", command});
            int status = 0;
            if (pid <= 0 || waitpid(pid, &status, 0) != pid) {
                std::fprintf(stderr, "no shell started for signal %d\n", signal);
                return 1;
            }
            if (!WIFSIGNALED(status) || WTERMSIG(status) != signal) {
                std::fprintf(stderr, "the started program ignored signal %d\n", signal);
                return 1;
            }
        }
        return 0;
    });
    EXPECT_EQ(code, 0);
}

// A started program takes none of the suite's open files but the standard three: a sound
// server's socket among them would keep the suite's connection alive in a child that outlives
// it. A file opened to be inherited, as the client library opens its sockets, is not there.
TEST(ProgramStart, AStartedProgramHoldsNoneOfTheSuitesOpenFiles) {
    const int kept = open("/dev/null", O_RDONLY);  // no close-on-exec
    ASSERT_GE(kept, 3);
    const std::string command = "test -e /proc/self/fd/" + std::to_string(kept) + " && exit 1; exit 0";
    const pid_t pid = StartProgram({"/bin/sh", "-c", command});
    int status = 0;
    ASSERT_GT(pid, 0);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(kept);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "descriptor " << kept << " was inherited";
}

// Both ways of closing, the one of newer C libraries and the one for those without it, leave
// the child none of the files the suite holds open: a low one and one far above the others.
TEST(ProgramStart, EitherClosingLeavesTheChildNoneOfTheSuitesOpenFiles) {
    const int low = open("/dev/null", O_RDONLY);  // no close-on-exec
    ASSERT_GE(low, 3);
    const int high = dup2(low, 900);
    ASSERT_EQ(high, 900);
    const std::string command = "for d in " + std::to_string(low) + " " + std::to_string(high) +
                                "; do test -e /proc/self/fd/$d && exit 1; done; exit 0";
    char shell[] = "/bin/sh", option[] = "-c";
    char* argv[] = {shell, option, const_cast<char*>(command.c_str()), nullptr};
    struct Case {
        const char* name;
        InheritedFilesClosing how;
    };
    for (const Case c : {Case{"all at once", InheritedFilesClosing::AllAtOnce},
                         Case{"each open now", InheritedFilesClosing::EachOpenNow}}) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        EXPECT_EQ(CloseInheritedFiles(&actions, c.how), 0) << c.name;
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(spawned, 0) << c.name;
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << ": a descriptor was inherited";
    }
    close(high);
    close(low);
}

TEST(ProgramStart, AProgramThatIsNotThereIsNotStarted) {
    EXPECT_EQ(StartProgram({"kelvo-no-such-program"}), -1);
    EXPECT_EQ(StartProgram({}), -1);
    EXPECT_FALSE(StartProgramDetached({"kelvo-no-such-program"}));
}
