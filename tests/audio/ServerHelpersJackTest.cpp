// The helpers every test through the sound server leans on, where they failed under load:
// the port listing, which read a jack_lsp that could not open its client as a server without
// the programs' ports, and the loopback simulator, which stayed on after its server went.
#include "support/ServerPorts.h"
#include "support/SoundServer.h"
#include "support/TempFolder.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// A jack_lsp first on PATH that fails its first `failures` runs as jack_lsp fails when its
// client open meets another process's, and runs the real one after that.
class FailingJackLsp {
public:
    explicit FailingJackLsp(int failures) : path_(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin") {
        const std::string runs = (folder_ / "runs").string();
        WriteWholeFile(folder_ / "jack_lsp",
                       "#!/bin/sh\n"
                       "n=$(cat '" + runs + "' 2>/dev/null || echo 0)\n"
                       "n=$((n + 1))\n"
                       "echo $n > '" + runs + "'\n"
                       "if [ $n -le " + std::to_string(failures) + " ]; then\n"
                       "  echo 'Cannot open lsp client'\n"
                       "  exit 1\n"
                       "fi\n"
                       "PATH='" + path_ + "' exec jack_lsp \"$@\"\n");
        std::filesystem::permissions(folder_ / "jack_lsp", std::filesystem::perms::owner_all);
        setenv("PATH", (folder_.Path().string() + ":" + path_).c_str(), 1);
    }
    ~FailingJackLsp() { setenv("PATH", path_.c_str(), 1); }
    int Runs() const {
        const std::string text = ReadWholeFile(folder_ / "runs");
        return text.empty() ? 0 : std::stoi(text);
    }

private:
    TempFolder folder_;
    std::string path_;
};

// EXPECT_NONFATAL_FAILURE's statement may not name the test's locals.
std::string listedServer;

// A client under Tarvi's name with two ports each way on the shared server.
class ServerPortListing : public ::testing::Test {
protected:
    void SetUp() override {
        server = jacktest::SharedServer();
        KELVO_NEED_SOUND_SERVER(server);
        lock = std::make_unique<jacktest::SharedServerLock>();
        const std::vector<std::string> client = {"--name", "tarvi", "--watch", "nobody"};
        tarvi = std::make_unique<jacktest::Simulator>(server, client);
        ASSERT_TRUE(tarvi->Ready());
    }
    std::string server;
    std::unique_ptr<jacktest::SharedServerLock> lock;
    std::unique_ptr<jacktest::Simulator> tarvi;
};

TEST_F(ServerPortListing, AJackLspThatFailedIsRunAgain) {
    FailingJackLsp lsp(1);
    EXPECT_EQ(jacktest::ProgramPorts(server).size(), 4u) << "a failed listing read as a server without them";
    EXPECT_EQ(lsp.Runs(), 2);
}

TEST_F(ServerPortListing, AListingThatKeepsFailingIsToldFromAnEmptyOne) {
    EXPECT_EQ(jacktest::HasClient(server, "tarvi"), jacktest::OnServer::Yes);
    EXPECT_EQ(jacktest::HasClient(server, "dunx"), jacktest::OnServer::No);

    FailingJackLsp lsp(1000);
    const jacktest::PortListing listing = jacktest::ListPorts(server);
    EXPECT_FALSE(listing.listed);
    EXPECT_NE(listing.failure.find("Cannot open lsp client"), std::string::npos) << listing.failure;
    EXPECT_TRUE(listing.ports.empty());
    EXPECT_EQ(jacktest::HasClient(server, "tarvi"), jacktest::OnServer::Unknown);
    EXPECT_EQ(jacktest::HasClient(server, "dunx"), jacktest::OnServer::Unknown);
    listedServer = server;
    EXPECT_NONFATAL_FAILURE(jacktest::ProgramPorts(listedServer), "could not be listed: jack_lsp failed");
}

// A server killed and started again under its name is a new server: the simulator of the old
// one ends with it instead of staying on as a client of neither.
TEST(LoopbackSimulatorJack, EndsWhenItsServerGoes) {
    KELVO_NEED_SOUND_SERVER(jacktest::SharedServer());
    jacktest::SharedServerLock lock;
    jacktest::PrivateServer own("simgone");
    ASSERT_TRUE(own.Running()) << own.Why();
    jacktest::Simulator sim(own.Name(), {"--fir", "1", "--watch", "kelvo"});
    ASSERT_TRUE(sim.Ready());
    ASSERT_EQ(jacktest::HasClient(own.Name(), "loopsim"), jacktest::OnServer::Yes);
    own.Kill();
    EXPECT_TRUE(sim.EndsWithin(std::chrono::seconds(2))) << "the simulator outlived its server";
    ASSERT_TRUE(own.Restart()) << own.Why();
    EXPECT_EQ(jacktest::HasClient(own.Name(), "loopsim"), jacktest::OnServer::No);
}

}  // namespace
