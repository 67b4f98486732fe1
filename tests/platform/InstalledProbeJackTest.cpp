// tests/platform/InstalledProbeJackTest.cpp — the programs as installed: the probe through which
// they ask whether a server runs is installed with them, and a program in the installed
// folder of programs finds it from its own place and lists a running server. Without it
// there, the same program finds no server at all.
#include "support/SoundServer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What `command` printed, and its exit code in `code`.
std::string Output(const std::string& command, int& code) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        code = -1;
        return out;
    }
    char chunk[512];
    while (std::fgets(chunk, sizeof chunk, pipe)) out += chunk;
    const int status = pclose(pipe);
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

}  // namespace

TEST(InstalledProbeJack, AProgramInstalledBesideItsProbeListsARunningServer) {
    jacktest::PrivateServer server("installed");
    if (!server.Running()) {
        if (jacktest::ServerRequired()) FAIL() << server.Why();
        GTEST_SKIP() << server.Why();
    }
    TempFolder prefix;
    int code = 0;
    const std::string install = std::string("'") + KELVO_CMAKE_COMMAND + "' --install '" + KELVO_BINARY_DIR +
                                "' --prefix '" + prefix.Path().string() + "' --component jack_probe 2>&1";
    const std::string said = Output(install, code);
    ASSERT_EQ(code, 0) << said;
    const std::filesystem::path probe = prefix / "libexec/kelvo/kelvo-jack-probe";
    ASSERT_EQ(access(probe.c_str(), X_OK), 0) << "not installed: " << probe << "\n" << said;

    // A program of the suite's in the installed folder of programs, far from the build.
    std::filesystem::create_directories(prefix / "bin");
    const std::filesystem::path lister = prefix / "bin/ServerLister";
    std::filesystem::copy_file(std::string(KELVO_BINARY_DIR) + "/bin/ServerLister", lister);
    const std::string list = "JACK_DEFAULT_SERVER='" + server.Name() + "' '" + lister.string() + "'";
    // The default server first; the machine's other servers may follow.
    const std::string listed = Output(list, code);
    EXPECT_EQ(listed.substr(0, listed.find('\n') + 1), server.Name() + "\n") << listed;
    EXPECT_EQ(code, 0);

    std::filesystem::remove(probe);
    EXPECT_EQ(Output(list, code), "") << "listed without a probe to ask";
}

// Several programs of the user look at the servers at one moment, each through its probes: once
// its probes answered, each program's list names every server that runs. The probes' clients
// have names of their own; of one name, two opened at one moment met at the client library's
// socket of that name, and one of them found its server absent.
TEST(InstalledProbeJack, ProgramsLookingAtOnceEachListEveryRunningServer) {
    std::vector<std::unique_ptr<jacktest::PrivateServer>> servers;
    for (const char* label : {"look_a", "look_b", "look_c"}) {
        servers.push_back(std::make_unique<jacktest::PrivateServer>(label));
        if (!servers.back()->Running()) {
            if (jacktest::ServerRequired()) FAIL() << servers.back()->Why();
            GTEST_SKIP() << servers.back()->Why();
        }
    }
    const std::string lister = std::string(KELVO_BINARY_DIR) + "/bin/ServerLister";
    constexpr int kPrograms = 8;
    for (int round = 0; round < 5; ++round) {
        std::vector<FILE*> programs;
        for (int i = 0; i < kPrograms; ++i)
            programs.push_back(popen(("JACK_DEFAULT_SERVER='" + servers[0]->Name() + "' '" + lister + "'").c_str(), "r"));
        for (int i = 0; i < kPrograms; ++i) {
            ASSERT_NE(programs[i], nullptr);
            std::string listed;
            char chunk[512];
            while (std::fgets(chunk, sizeof chunk, programs[i])) listed += chunk;
            pclose(programs[i]);
            for (const auto& server : servers)
                EXPECT_NE(listed.find(server->Name() + "\n"), std::string::npos)
                    << "round " << round << ", program " << i << " did not list " << server->Name() << ":\n"
                    << listed;
        }
    }
}
