// tests/audio/ServerRestartJackTest.cpp — a server restarted under its name while the program
// holds its client there: stopped where it stands, killed, started again, and the next run
// asked for. Every such run opens: the client of the old server goes with it (the client
// library refuses every open while a client of a server gone stays), and the next run opens a
// new one on the server as it now runs. KELVO_RESTART_ROUNDS sets the number of restarts
// (5 by default), for a longer run by hand beside a loaded machine.
#include "support/SoundServer.h"
#include "support/CountingSides.h"
#include "MessageLog.h"
#include "audio/AsioWrapper.h"
#include "audio/SoundEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

using jacktest::CountInput;
using jacktest::CountOutput;
using jacktest::inputCalls;
using jacktest::outputCalls;

int Rounds() {
    const char* asked = std::getenv("KELVO_RESTART_ROUNDS");
    const int rounds = asked ? std::atoi(asked) : 0;
    return rounds > 0 ? rounds : 5;
}

// A run's streams, both ways, for a few cycles; the refusal's text, empty when it ran.
std::string RunBothWays() {
    const int out = outputCalls.load(), in = inputCalls.load();
    std::string refused;
    if (::SoundOpenOutput(2, 5, 48000, CountOutput, 0) != 0 || (::SoundStartOutput(), false) ||
        ::SoundOpenInput(2, 5, 48000, CountInput, 0) != 0) {
        refused = ::SoundGetErrorText();
    } else {
        ::SoundStartInput();
        for (int i = 0; i < 300 && (outputCalls.load() < out + 3 || inputCalls.load() < in + 3); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (outputCalls.load() < out + 3 || inputCalls.load() < in + 3)
            refused = "opened, but the server did not call it";
    }
    ::SoundCloseInputIfOpen();
    ::SoundCloseOutputIfOpen();
    return refused;
}

TEST(ServerRestartJack, EveryRunAfterARestartUnderItsNameOpens) {
    jacktest::SharedServerLock lock;
    jacktest::PrivateServer own("restart");
    KELVO_NEED_PRIVATE_SERVER(own);
    messagelog::Start();
    ::SoundSetDriverType(1);
    ASSERT_TRUE(jacktest::ChooseServer(own.Name()));
    ASSERT_EQ(RunBothWays(), "");
    int refusals = 0;
    std::string said;
    const int rounds = Rounds();
    for (int round = 0; round < rounds; ++round) {
        // Every other round the program's run is still kept between its steps as the server
        // stops: an idle stream then stands on the client.
        const bool kept = round % 2 == 1;
        if (kept) {
            ::SoundKeepStreamBetweenSteps(1);
            ASSERT_EQ(RunBothWays(), "");
        }
        own.Pause();
        own.KillWhereItStands();
        ASSERT_TRUE(own.Restart()) << own.Why();
        if (kept)
            ::SoundKeepStreamBetweenSteps(0);
        const std::string refused = RunBothWays();
        if (!refused.empty()) {
            ++refusals;
            said += "\n  round " + std::to_string(round) + ": " + refused;
        }
    }
    EXPECT_EQ(refusals, 0) << "runs refused by a server that runs again:" << said;
    AsioShutdown();
    ::SoundSetDriverType(0);
}

}  // namespace
