// tests/audio/KeptStreamJackTest.cpp — the stream a stepped run keeps between its steps, on a
// real sound server: closed, it stays on the server with the same ports and connections and
// calls neither side; the next open of the same server and parameters takes it up, each side
// running from its own start; the end of keeping, other parameters and a server that went
// away close it.
#include "support/SoundServer.h"
#include "StreamOnSharedServer.h"
#include "support/CountingSides.h"
#include "support/ServerPorts.h"
#include "MessageLog.h"
#include "audio/AsioWrapper.h"
#include "audio/SoundEngine.h"
#include "audio/SoundStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace {

using jacktest::CountInput;
using jacktest::CountOutput;
using jacktest::inputCalls;
using jacktest::outputCalls;
using jacktest::WaitUntil;


class KeptStreamJack : public jacktest::StreamOnSharedServer {
protected:
    bool UseServer(const std::string& name) { return jacktest::ChooseServer(name); }
    // One step's streams: output and input opened and started, called a few cycles, closed.
    void Step(int channels) {
        const int out = outputCalls.load(), in = inputCalls.load();
        ASSERT_EQ(::SoundOpenOutput(channels, 5, 48000, CountOutput, 0), 0) << ::SoundGetErrorText();
        ASSERT_EQ(::SoundStartOutput(), 0);
        ASSERT_EQ(::SoundOpenInput(channels, 5, 48000, CountInput, 0), 0) << ::SoundGetErrorText();
        ASSERT_EQ(::SoundStartInput(), 1);
        ASSERT_TRUE(WaitUntil([&] { return outputCalls.load() >= out + 3 && inputCalls.load() >= in + 3; }));
        ::SoundCloseInput();
        ::SoundCloseOutput();
    }
};

TEST_F(KeptStreamJack, ClosedBetweenStepsTheStreamStaysOnTheServerUntilTheRunEnds) {
    jacktest::SharedServerLock lock;
    ASSERT_TRUE(UseServer(server));
    ::SoundKeepStreamBetweenSteps(1);
    std::vector<std::string> firstPorts;
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        if (step > 0) {
            // Taken up again, the output runs from its start, not from its open.
            const int calls = outputCalls.load();
            ASSERT_EQ(::SoundOpenOutput(2, 5, 48000, CountOutput, 0), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_EQ(outputCalls.load(), calls);
            ::SoundCloseOutput();
        }
        Step(2);
        EXPECT_EQ(::SoundIsOutputOpen(), 0);
        EXPECT_EQ(::SoundIsInputOpen(), 0);
        const int out = outputCalls.load(), in = inputCalls.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(outputCalls.load(), out) << "a closed side was called";
        EXPECT_EQ(inputCalls.load(), in) << "a closed side was called";
        // The same client, ports and connections between every step.
        const std::vector<std::string> ports = jacktest::ProgramPorts(server);
        EXPECT_EQ(ports.size(), 4u) << "the closed stream left the server";
        if (step == 0)
            firstPorts = ports;
        else
            EXPECT_EQ(ports, firstPorts);
    }
    for (const std::string& port : firstPorts)
        EXPECT_NE(port.find("system:"), std::string::npos) << port << " lost its connection";
    ::SoundKeepStreamBetweenSteps(0);
    EXPECT_FALSE(GetSoundAsio().IsStreamOpen()) << "the run is over: the stream closes";
    // The program's client stays on the server for the next run, until the program leaves it.
    EXPECT_EQ(jacktest::ProgramPorts(server), firstPorts);
    AsioShutdown();
    EXPECT_TRUE(jacktest::ProgramPorts(server).empty()) << "the program left the server and its client stayed";
}

TEST_F(KeptStreamJack, AnIdleStreamServesOnlyTheSameServerAndParameters) {
    jacktest::SharedServerLock lock;
    ASSERT_TRUE(UseServer(server));
    ::SoundKeepStreamBetweenSteps(1);
    Step(2);
    const std::vector<std::string> ports = jacktest::ProgramPorts(server);
    ASSERT_EQ(ports.size(), 4u);
    ASSERT_EQ(GetSoundAsio().Stream().nUserChannels[0], 2u);
    // One channel each way: a stream of its own (the idle one it leaves is of two), on the
    // ports the program's client has.
    Step(1);
    EXPECT_EQ(GetSoundAsio().Stream().nUserChannels[0], 1u) << "the idle stream of two channels served one";
    EXPECT_EQ(jacktest::ProgramPorts(server), ports);
    // Another rate is refused as ever, and the idle stream has left; the client stays.
    EXPECT_NE(::SoundOpenOutput(1, 5, 44100, CountOutput, 0), 0);
    EXPECT_EQ(::SoundGetErrorText(), "ASIO driver (" + server + ") does not support sample rate: 44100.");
    EXPECT_EQ(::SoundIsOutputOpen(), 0);
    EXPECT_FALSE(GetSoundAsio().IsStreamOpen());
    EXPECT_EQ(jacktest::ProgramPorts(server), ports);
    // Choosing the device again lets an idle stream go too.
    Step(1);
    ASSERT_TRUE(GetSoundAsio().IsStreamOpen());
    ASSERT_TRUE(UseServer(server));
    EXPECT_FALSE(GetSoundAsio().IsStreamOpen());
    EXPECT_EQ(jacktest::ProgramPorts(server), ports);
}

TEST_F(KeptStreamJack, AServerGoneWhileTheStreamStoodIdleIsNoticedAtTheNextOpen) {
    jacktest::SharedServerLock lock;
    jacktest::PrivateServer own;
    ASSERT_TRUE(own.Running()) << own.Why();
    ASSERT_TRUE(UseServer(own.Name()));
    ::SoundKeepStreamBetweenSteps(1);
    Step(2);
    ASSERT_EQ(jacktest::ProgramPorts(own.Name()).size(), 4u);
    own.Kill();
    EXPECT_NE(::SoundOpenOutput(2, 5, 48000, CountOutput, 0), 0);
    EXPECT_EQ(::SoundIsOutputOpen(), 0);
    EXPECT_FALSE(::SoundGetErrorText().empty());
}

}  // namespace
