// tests/platform/ProbeTurnsJackTest.cpp — the probes that ask the client library whether a
// server runs, many at one moment: a burst of them on one healthy server all open by their
// turn and answer, and a first look at several servers the library never spoke of waits for
// every probe it sent, also one whose server answers late.
#include "support/SoundServer.h"
#include "platform/JackClient.h"
#include "platform/JackServerProbeTurns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Probe {
    pid_t pid = -1;
    int output = -1;
    std::string said;
    int exitCode = -1;
};

Probe StartProbe(const std::string& server) {
    Probe probe;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return probe;
    const std::string program = std::string(KELVO_BINARY_DIR) + "/bin/kelvo-jack-probe";
    probe.pid = fork();
    if (probe.pid == 0) {
        dup2(ends[1], STDOUT_FILENO);
        execl(program.c_str(), program.c_str(), server.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[1]);
    probe.output = ends[0];
    return probe;
}

// Reads each probe's output to its end and collects its exit code, within `limitMs` in all.
void Finish(std::vector<Probe>& probes, int limitMs) {
    const auto until = Clock::now() + std::chrono::milliseconds(limitMs);
    for (Probe& probe : probes) {
        bool ended = false;  // its output closed: it exits
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            pollfd more{probe.output, POLLIN, 0};
            if (left <= 0 || poll(&more, 1, static_cast<int>(left)) != 1) break;
            char chunk[16];
            const ssize_t n = read(probe.output, chunk, sizeof chunk);
            ended = n == 0;
            if (n <= 0) break;
            probe.said.append(chunk, static_cast<size_t>(n));
        }
        close(probe.output);
        int status = 0;
        if (waitpid(probe.pid, &status, ended ? 0 : WNOHANG) != probe.pid) {
            kill(probe.pid, SIGKILL);
            waitpid(probe.pid, &status, 0);
            continue;
        }
        probe.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
}

}  // namespace

// Eighteen probes of one healthy server started at once, as three programs looking at six
// servers start them: each waits for the turns before its own, however long the queue, and
// opens by its turn; each answers that the server runs. Waiting in the queue a fixed time and
// then opening anyway let most of such a burst open beside each other.
TEST(ProbeTurnsJack, ABurstOfProbesOfOneHealthyServerAllOpenByTheirTurnAndAnswer) {
    jacktest::PrivateServer server("probe_burst");
    KELVO_NEED_PRIVATE_SERVER(server);
    constexpr int kProbes = 18;
    std::vector<Probe> probes;
    for (int i = 0; i < kProbes; ++i) probes.push_back(StartProbe(server.Name()));
    // Each turn takes a fifth of a second at most on a healthy server, or is passed over.
    Finish(probes, kProbes * 600 + JackClient::kAnswerWaitMs);
    const std::string hadItsTurnAndRuns = std::string(1, kJackProbeHadItsTurn) + "0";
    for (int i = 0; i < kProbes; ++i) {
        EXPECT_EQ(probes[i].said, hadItsTurnAndRuns) << "probe " << i << " (" << kJackProbeHadItsTurn
                                                     << ": by its turn, 0: the server runs)";
        EXPECT_EQ(probes[i].exitCode, 0) << "probe " << i;
    }
}

// A program's first look at servers its library never spoke of lists every one that runs: it
// waits for each probe it sent through the queue of the user's probes, however long, also when
// a burst of another program's probes stands ahead of its own past the look's first second.
TEST(ProbeTurnsJack, AFirstLookListsEveryRunningServerThoughItsProbesQueueBehindABurst) {
    std::vector<std::unique_ptr<jacktest::PrivateServer>> servers;
    for (const char* label : {"first_look_a", "first_look_b", "first_look_c"}) {
        servers.push_back(std::make_unique<jacktest::PrivateServer>(label));
        KELVO_NEED_PRIVATE_SERVER(*servers.back());
    }
    // Another program's burst, a turn of a few tens of milliseconds each: more than a second.
    constexpr int kBurst = 30;
    std::vector<Probe> burst;
    for (int i = 0; i < kBurst; ++i) burst.push_back(StartProbe(servers[0]->Name()));
    // A program of its own: this test program's library spoke of the servers as they started.
    const std::string lister = std::string(KELVO_BINARY_DIR) + "/bin/ServerLister";
    const auto begun = Clock::now();
    FILE* program = popen(("JACK_DEFAULT_SERVER='" + servers[0]->Name() + "' '" + lister + "' --first-look").c_str(), "r");
    ASSERT_NE(program, nullptr);
    std::string listed;
    char chunk[512];
    while (std::fgets(chunk, sizeof chunk, program)) listed += chunk;
    pclose(program);
    const double seconds = std::chrono::duration<double>(Clock::now() - begun).count();
    Finish(burst, kBurst * 600 + JackClient::kAnswerWaitMs);
    for (const auto& server : servers)
        EXPECT_NE(listed.find(server->Name() + "\n"), std::string::npos)
            << server->Name() << " missing from (a look of " << seconds << " s):\n" << listed;
}
