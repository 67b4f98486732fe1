// The tests' sound server start when jackd refuses: the failure names jackd's own words, not
// just that no server came up (a registry full of the places of dead servers, a name in use or
// a driver that failed would otherwise all read alike).
#include "support/SoundServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

TEST(SoundServerStart, AServerThatDoesNotStartSaysWhyInJackdsWords) {
    const std::string name = "kelvo_refused_" + std::to_string(getpid());
    std::string why;
    const pid_t pid = jacktest::StartServer({"jackd", "--no-realtime", "--name", name, "-d", "nosuchdriver"}, name, why);
    EXPECT_EQ(pid, -1);
    EXPECT_NE(why.find("jackd --no-realtime --name " + name + " -d nosuchdriver"), std::string::npos) << why;
    EXPECT_NE(why.find("jackd exited with status"), std::string::npos) << why;
    // Its error, not its banner, which it writes last.
    EXPECT_NE(why.find("nosuchdriver\""), std::string::npos) << why;
    EXPECT_EQ(why.find("Copyright"), std::string::npos) << why;
}

// Whether process `pid` still runs: it exists and is no zombie waiting for its new parent.
bool Runs(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return false;
    const size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// A server a test process started goes with that process, also when the process is killed with
// no chance to stop it (a crash or a timeout's SIGKILL): it ends as a stopped server does,
// socket and registry place freed, so that test runs never fill JACK's registry of eight.
TEST(SoundServerStart, AServerEndsWithTheTestProcessThatStartedItWhenThatIsKilled) {
    const std::string name = "kelvo_orphan_" + std::to_string(getpid());
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t starter = fork();
    if (starter == 0) {
        close(report[0]);
        std::string why;
        const pid_t server = jacktest::StartServer(jacktest::ServerCommand(name), name, why);
        if (write(report[1], &server, sizeof server) != sizeof server)
            _exit(1);
        for (;;)
            pause();
    }
    close(report[1]);
    pid_t server = -1;
    pollfd ready{report[0], POLLIN, 0};
    const bool reported = poll(&ready, 1, 20000) == 1 && read(report[0], &server, sizeof server) == sizeof server;
    close(report[0]);
    kill(starter, SIGKILL);
    waitpid(starter, nullptr, 0);
    ASSERT_TRUE(reported && server > 0) << "the server " << name << " did not start";

    const std::string socket = "/dev/shm/jack_" + name + "_" + std::to_string(getuid()) + "_0";
    struct stat st{};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((Runs(server) || stat(socket.c_str(), &st) == 0) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const bool serverRuns = Runs(server);
    EXPECT_FALSE(serverRuns) << "the server " << name << " outlived the killed process that started it";
    EXPECT_NE(stat(socket.c_str(), &st), 0) << "the server " << name << " left its socket";
    if (serverRuns)
        kill(server, SIGTERM);  // not for the next run to meet
}

// A killed server holds its place in JACK's registry of eight for good; the test support takes
// the places of its dead servers back, so that such servers cannot fill the registry.
TEST(SoundServerStart, ThePlaceOfAKilledServerIsFreed) {
    const std::string name = "kelvo_killed_" + std::to_string(getpid());
    std::string why;
    const pid_t server = jacktest::StartServer(jacktest::ServerCommand(name), name, why);
    ASSERT_GT(server, 0) << why;
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
    ASSERT_TRUE(jacktest::RegistryHolds(name)) << "the killed server " << name << " left no place to free";
    EXPECT_GE(jacktest::FreePlacesOfDeadServers(), 1);
    EXPECT_FALSE(jacktest::RegistryHolds(name)) << "the place of the killed server " << name << " is still held";
}

// A test's own server that was killed where it stood, by the test or because it did not end
// when asked, gives its place back as the test ends: each run would otherwise hold one more,
// and after eight no server would start.
TEST(SoundServerStart, APrivateServerKilledWhereItStoodGivesItsPlaceBackWhenItGoes) {
    std::string name;
    {
        jacktest::PrivateServer server("killed_private");
        ASSERT_TRUE(server.Running()) << server.Why();
        name = server.Name();
        server.KillWhereItStands();
        ASSERT_TRUE(jacktest::RegistryHolds(name)) << "the killed server " << name << " left no place to give back";
    }
    EXPECT_FALSE(jacktest::RegistryHolds(name)) << "the place of the killed server " << name << " is still held";
}

}  // namespace
