// tests/audio/StreamSidesJackTest.cpp — the stream's sides on a real sound server: a stream
// opened for one side makes and connects only that side's ports, and the other side joins
// the running stream when it is opened, with the latency the stream told from its open; on a
// device with outputs only or inputs only, the side it has runs and the other is refused.
#include "support/SoundServer.h"
#include "StreamOnSharedServer.h"
#include "support/CountingSides.h"
#include "support/ServerPorts.h"
#include "MessageLog.h"
#include "audio/AsioWrapper.h"
#include "audio/SoundEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>

namespace {

using jacktest::CountInput;
using jacktest::CountOutput;
using jacktest::inputCalls;
using jacktest::outputCalls;
using jacktest::WaitUntil;


// Opens and starts one side (0 play, 1 record) as a measurement does; the open's result.
int OpenSide(int side) {
    if (side == 0) {
        const int opened = ::SoundOpenOutput(2, 5, 48000, CountOutput, 0);
        if (opened == 0) ::SoundStartOutput();
        return opened;
    }
    const int opened = ::SoundOpenInput(2, 5, 48000, CountInput, 0);
    if (opened == 0) ::SoundStartInput();
    return opened;
}

// Whether the side's callback is called three more times.
bool SideRuns(int side) {
    std::atomic<int>& calls = side == 0 ? outputCalls : inputCalls;
    const int seen = calls.load();
    return WaitUntil([&] { return calls.load() >= seen + 3; });
}

void CloseSides() {
    ::SoundCloseInputIfOpen();
    ::SoundCloseOutputIfOpen();
}

// The program's ports on the server by name, and whether every one of them is connected.
struct ProgramPortNames {
    std::set<std::string> names;
    bool allConnected = true;
};

ProgramPortNames PortNames(const std::string& server) {
    ProgramPortNames found;
    for (const std::string& entry : jacktest::ProgramPorts(server)) {
        const std::size_t arrow = entry.find(" ->");
        found.names.insert(entry.substr(0, arrow));
        if (entry.size() <= arrow + 3)
            found.allConnected = false;
    }
    return found;
}

class StreamSidesJack : public jacktest::StreamOnSharedServer {};

TEST_F(StreamSidesJack, EachSideMakesAndConnectsOnlyItsOwnPorts) {
    jacktest::SharedServerLock lock;
    ASSERT_TRUE(jacktest::ChooseServer(server));
    struct Case {
        const char* name;
        bool play, record;
        std::set<std::string> ports;
    };
    const Case cases[] = {
        {"play alone", true, false, {"kelvo:out_1", "kelvo:out_2"}},
        {"record alone", false, true, {"kelvo:in_1", "kelvo:in_2"}},
        {"record joining the running play", true, true, {"kelvo:in_1", "kelvo:in_2", "kelvo:out_1", "kelvo:out_2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int out = outputCalls.load(), in = inputCalls.load();
        if (c.play) {
            ASSERT_EQ(::SoundOpenOutput(2, 5, 48000, CountOutput, 0), 0) << ::SoundGetErrorText();
            ASSERT_EQ(::SoundStartOutput(), 0);
            ASSERT_TRUE(WaitUntil([&] { return outputCalls.load() >= out + 3; }));
        }
        if (c.record) {
            ASSERT_EQ(::SoundOpenInput(2, 5, 48000, CountInput, 0), 0) << ::SoundGetErrorText();
            ASSERT_EQ(::SoundStartInput(), 1);
            ASSERT_TRUE(WaitUntil([&] { return inputCalls.load() >= in + 3; }));
        }
        const ProgramPortNames ports = PortNames(server);
        EXPECT_EQ(ports.names, c.ports);
        EXPECT_TRUE(ports.allConnected);
        if (c.play && c.record) {
            const int playing = outputCalls.load();
            EXPECT_TRUE(WaitUntil([&] { return outputCalls.load() >= playing + 3; })) << "the output stopped";
        }
        ::SoundCloseInputIfOpen();
        ::SoundCloseOutputIfOpen();
        // The client stays for the next stream, its ports with it, until the program leaves
        // the server.
        EXPECT_EQ(PortNames(server).names, c.ports) << "the closed stream took the client's ports";
        AsioShutdown();
        EXPECT_TRUE(PortNames(server).names.empty()) << "the program left the server and its ports stayed";
    }
}

TEST_F(StreamSidesJack, AStreamOpenedForOneSideTellsTheLatencyOfBoth) {
    jacktest::SharedServerLock lock;
    ASSERT_TRUE(jacktest::ChooseServer(server));
    // Both sides opened together: the round trip a capture lets pass.
    ASSERT_EQ(::SoundOpenInput(2, 5, 48000, CountInput, 0), 0) << ::SoundGetErrorText();
    ASSERT_EQ(::SoundOpenOutput(2, 5, 48000, CountOutput, 0), 0) << ::SoundGetErrorText();
    const int both = AsioGetLatency();
    ::SoundCloseOutput();
    ::SoundCloseInput();
    ASSERT_GT(both, 0);
    ASSERT_EQ(::SoundOpenOutput(2, 5, 48000, CountOutput, 0), 0) << ::SoundGetErrorText();
    EXPECT_EQ(AsioGetLatency(), both) << "play alone";
    ::SoundCloseOutput();
    ASSERT_EQ(::SoundOpenInput(2, 5, 48000, CountInput, 0), 0) << ::SoundGetErrorText();
    EXPECT_EQ(AsioGetLatency(), both) << "record alone";
    ::SoundCloseInput();
}

TEST_F(StreamSidesJack, ADeviceWithOneDirectionServesItAndRefusesOnlyTheOther) {
    jacktest::SharedServerLock lock;
    struct Case {
        const char* name;
        const char* noPortsOption;  // the dummy device's ports of the direction it lacks
        int has;                    // the side it serves: 0 play, 1 record
    };
    const Case cases[] = {
        {"outputs only", "--capture", 0},
        {"inputs only", "--playback", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        jacktest::PrivateServer own{"oneway", {c.noPortsOption, "0"}};
        ASSERT_TRUE(own.Running()) << own.Why();
        ASSERT_TRUE(jacktest::ChooseServer(own.Name()));
        const int lacks = 1 - c.has;
        const std::string refusal =
            "ASIO driver (" + own.Name() + ") does not support requested num. channels (2) + offset (0).";
        // Also with the stream kept between steps, whose idle stream the next step takes up.
        for (int keep : {0, 1}) {
            SCOPED_TRACE(keep ? "kept between steps" : "not kept");
            ::SoundKeepStreamBetweenSteps(keep);
            ASSERT_EQ(OpenSide(c.has), 0) << ::SoundGetErrorText();
            EXPECT_TRUE(SideRuns(c.has));
            EXPECT_NE(OpenSide(lacks), 0) << "the side the device lacks joined the stream";
            EXPECT_EQ(::SoundGetErrorText(), refusal);
            EXPECT_TRUE(SideRuns(c.has)) << "the refusal stopped the side that runs";
            CloseSides();
            ASSERT_EQ(OpenSide(c.has), 0) << ::SoundGetErrorText();
            EXPECT_TRUE(SideRuns(c.has)) << "the next step";
            CloseSides();
            // Opened first, or on the idle stream the last step left.
            EXPECT_NE(OpenSide(lacks), 0) << "the side the device lacks opened alone";
            EXPECT_EQ(::SoundGetErrorText(), refusal);
            CloseSides();
            ::SoundKeepStreamBetweenSteps(0);
        }
        // The next case's server has this one's name: the program leaves it before it ends, as
        // a user choosing the next device would.
        AsioShutdown();
    }
}

}  // namespace
