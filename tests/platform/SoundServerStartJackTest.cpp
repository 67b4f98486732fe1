// The tests' sound server start when jackd refuses: the failure names jackd's own words, not
// just that no server came up (a registry full of the places of dead servers, a name in use or
// a driver that failed would otherwise all read alike).
#include "support/SoundServer.h"

#include <gtest/gtest.h>

#include <string>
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

}  // namespace
