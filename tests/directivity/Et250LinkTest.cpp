// tests/directivity/Et250LinkTest.cpp — the turntable link against scripted replies and the
// simulated turntable.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>

#include "TurntableTestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds the seven-byte status reply: state, position with the highest byte first, moving flag and
// a closing zero.
Bytes StatusReply(std::uint8_t state, std::int32_t position, std::uint8_t moving) {
    // Converted to unsigned before shifting, so a negative position is sent as its two's
    // complement: -5 becomes FF FF FF FB.
    const auto p = static_cast<std::uint32_t>(position);
    return {state, static_cast<std::uint8_t>(p >> 24), static_cast<std::uint8_t>(p >> 16),
            static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p), moving, 0};
}

// A socket set up as an open link's, towards a scripted peer.
struct ScriptedLink {
    // One port number serves both ends on two different addresses, so it has to be free on both.
    ScriptedLink() : port(FindFreeUdpPort(kProgramAddress, kTurntableAddress)), peer(port) {
        socket.Create();
        socket.Bind(kProgramAddress, port);
        // Connecting a UDP socket sets the address for sending and also makes it drop datagrams
        // from any other sender.
        socket.Connect(kTurntableAddress, port);
    }
    // Members are built in the order they are declared, and the peer needs the port, so port must
    // stay first.
    int port;
    ScriptedPeer peer;
    UdpSocket socket;
};

} // namespace

TEST(Et250Link, FrameCarriesArgumentBigEndianAndXorCheck) {
    // The argument is in tenths of a degree: 3600 is 0x0E10. The check byte is the XOR of the
    // three before it, here 0x1C.
    const Et250Frame frame = MakeEt250Frame(0x02, 0x0E10); // 360.0 degrees
    EXPECT_EQ(Bytes(frame.Bytes, frame.Bytes + 4), (Bytes{0x02, 0x0E, 0x10, 0x02 ^ 0x0E ^ 0x10}));
    const Et250Frame status = MakeEt250Frame(kEt250StatusCode, 0);
    EXPECT_EQ(Bytes(status.Bytes, status.Bytes + 4), (Bytes{0x04, 0x00, 0x00, 0x04}));
}

TEST(Et250Link, AcknowledgedCommandsJudgeTheirReply) {
    struct Case {
        const char* name;
        Bytes reply;
        int code;
    } cases[] = {
        {"one byte '3' (second byte reads as 0)", {'3'}, kEt250Ok},
        {"'3' and 0", {'3', 0}, kEt250Ok},
        {"'3', 0 and more", {'3', 0, 'x', 'y'}, kEt250Ok},
        {"'3' and a non-zero byte", {'3', 1}, kEt250BadReply},
        {"another first byte", {'4', 0}, kEt250BadReply},
        {"no reply", {}, kEt250NoReply},
    };
    for (const Case& c : cases) {
        // A new link for each case keeps a datagram left from one case out of the next.
        ScriptedLink link;
        // Held just when a reply is due, so that a slow machine does not turn it into silence.
        // Without a reply the normal window applies, and the case does not sit through the longer
        // wait.
        std::optional<RepliesAwaitedUnderLoad> awaited;
        if (!c.reply.empty())
            awaited.emplace();
        // Queued before the command is sent, as the call below blocks until it has its answer.
        // Each command uses up one queued reply, so the second needs its own.
        link.peer.Queue(c.reply);
        EXPECT_EQ(Et250RotatePositive(link.socket, 100), c.code) << c.name;
        link.peer.Queue(c.reply);
        EXPECT_EQ(Et250SetZero(link.socket), c.code) << c.name;
    }
}

TEST(Et250Link, StatusReplies) {
    // State 5 means stopped whatever the moving byte says, while state 4 relies on that byte.
    // Positions from -3600 to 3600 are accepted. The most negative int32 is worth its own case
    // because its negation does not fit in an int32. A wrong length counts as no reply, whatever
    // the content.
    struct Case {
        const char* name;
        Bytes reply;
        int code;
        std::uint8_t moving;
        std::int32_t position;
    } cases[] = {
        {"stopped", StatusReply(5, 1234, 1), kEt250Ok, 0, 1234},
        {"motion report, moving", StatusReply(4, 900, 1), kEt250Ok, 1, 900},
        {"motion report, byte 5 zero counts as stopped", StatusReply(4, 77, 0), kEt250Ok, 0, 77},
        {"negative position kept negative", StatusReply(5, -5, 0), kEt250Ok, 0, -5},
        {"a full turn each way is a position", StatusReply(5, 3600, 0), kEt250Ok, 0, 3600},
        {"a full turn the negative way", StatusReply(4, -3600, 1), kEt250Ok, 1, -3600},
        {"just beyond a turn", StatusReply(5, 3601, 0), kEt250BadReply, 9, 99},
        {"just beyond a turn the negative way", StatusReply(4, -3601, 0), kEt250BadReply, 9, 99},
        {"the most negative int32 (bytes 80 00 00 00)", StatusReply(5, INT32_MIN, 0), kEt250BadReply, 9, 99},
        {"the largest int32", StatusReply(5, INT32_MAX, 0), kEt250BadReply, 9, 99},
        {"six bytes", Bytes(6, 5), kEt250NoReply, 9, 99},
        {"eight bytes", Bytes(8, 5), kEt250NoReply, 9, 99},
        {"unknown state 3", StatusReply(3, 10, 0), kEt250BadReply, 9, 99},
        {"no reply", {}, kEt250NoReply, 9, 99},
    };
    for (const Case& c : cases) {
        ScriptedLink link;
        link.peer.Queue(c.reply);
        // Silence is judged by the turntable's own window; every other case by what came.
        std::optional<RepliesAwaitedUnderLoad> awaited;
        if (!c.reply.empty())
            awaited.emplace();
        // 9 and 99 are values that no successful case expects, so an unwanted write by a failed
        // query shows up.
        std::uint8_t moving = 9;
        std::int32_t position = 99; // a failed query leaves both as they were
        EXPECT_EQ(Et250GetStatus(link.socket, &moving, &position), c.code) << c.name;
        EXPECT_EQ(moving, c.moving) << c.name;
        EXPECT_EQ(position, c.position) << c.name;
    }
}

TEST(Et250Link, OpenChecksIdentificationAndInformationAndClosesOnFailure) {
    // Opening takes two replies in turn. The identification must match "Basert" in case and
    // length, though one zero byte may follow. The information must be exactly 23 bytes, and any
    // other length counts as no reply.
    struct Case {
        const char* name;
        Bytes identification;
        Bytes information;
        int code;
    } cases[] = {
        {"identification", BytesOf("Basert"), Bytes(23, 1), kEt250Ok},
        {"identification and a zero byte", {'B', 'a', 's', 'e', 'r', 't', 0}, Bytes(23, 1), kEt250Ok},
        {"capitals", BytesOf("BASERT"), Bytes(23, 1), kEt250BadReply},
        {"another character after it", BytesOf("Basertx"), Bytes(23, 1), kEt250BadReply},
        {"no identification", {}, Bytes(23, 1), kEt250NoReply},
        {"information of 22 bytes", BytesOf("Basert"), Bytes(22, 1), kEt250NoReply},
        {"information of 24 bytes", BytesOf("Basert"), Bytes(24, 1), kEt250NoReply},
    };
    for (const Case& c : cases) {
        const int port = FindFreeUdpPort(kProgramAddress, kTurntableAddress);
        ScriptedPeer peer(port);
        peer.Queue(c.identification);
        peer.Queue(c.information);
        UdpSocket socket;
        EXPECT_EQ(Et250Open(socket, kProgramAddress, kTurntableAddress, port, kEt250Identification), c.code)
            << c.name;
        EXPECT_EQ(socket.IsOpen(), c.code == kEt250Ok) << c.name;
        if (c.code != kEt250Ok) { // the port is free again
            // Binding the same address and port works just if the failed open has let go of them.
            // The peer sits on the other address and is not in the way.
            UdpSocket again;
            EXPECT_TRUE(again.Create() && again.Bind(kProgramAddress, port)) << c.name;
        }
    }
}

TEST(Et250Link, BindFailureIsReportedAndLeavesNothingOpen) {
    const int port = FindFreeUdpPort(kProgramAddress, kTurntableAddress);
    UdpSocket holder;
    // Occupies the port, so the bind inside Et250Open must fail after its socket has been created.
    ASSERT_TRUE(holder.Create() && holder.Bind(kProgramAddress, port));
    UdpSocket socket;
    EXPECT_EQ(Et250Open(socket, kProgramAddress, kTurntableAddress, port, kEt250Identification), kEt250BindFailed);
    EXPECT_FALSE(socket.IsOpen());
    EXPECT_EQ(Et250OpenErrorText(kEt250BindFailed), "Error in the binding a socket to a port.");
}

TEST(Et250Link, OnlyTheConfiguredDeviceIsHeard) {
    SimulatedTurntable turntable;
    turntable.device.SetFault(TurntableFault::ForeignReply); // replies come from 127.0.0.3
    EXPECT_EQ(turntable.Open(), kEt250NoReply);
    EXPECT_FALSE(turntable.link.IsOpen());
    turntable.device.SetFault(TurntableFault::None);
    ASSERT_EQ(turntable.Open(), kEt250Ok);
    turntable.device.SetFault(TurntableFault::ForeignReply);
    std::uint8_t moving = 0;
    std::int32_t position = 0;
    // The sender is filtered on an open link as well, not just while opening.
    EXPECT_EQ(Et250GetStatus(turntable.link.Socket(), &moving, &position), kEt250NoReply);
    turntable.device.SetFault(TurntableFault::None);
    // The foreign reply to the query before must not spoil this one.
    EXPECT_EQ(Et250GetStatus(turntable.link.Socket(), &moving, &position), kEt250Ok);
}

TEST(Et250Link, LateReplyIsMissingAndDoesNotAnswerTheNextCommand) {
    SimulatedTurntable turntable;
    ASSERT_EQ(turntable.Open(), kEt250Ok);
    turntable.device.SetFault(TurntableFault::LateReply);
    EXPECT_EQ(Et250SetZero(turntable.link.Socket()), kEt250NoReply);
    // The acknowledge arrives while nobody waits; the status query must not take it.
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * kTurntableLateReplyMs));
    turntable.device.SetFault(TurntableFault::None);
    // Start values that differ from the expected result, so position 0 must really have been
    // written.
    std::uint8_t moving = 1;
    std::int32_t position = -1;
    EXPECT_EQ(Et250GetStatus(turntable.link.Socket(), &moving, &position), kEt250Ok);
    EXPECT_EQ(position, 0);
}

// A reply that comes after the window is missing; a longer wait set for the link takes it,
// and the window holds again once that wait is over.
TEST(Et250Link, TheReplyWaitDecidesWhetherALateReplyCounts) {
    SimulatedTurntable turntable;
    ASSERT_EQ(turntable.Open(), kEt250Ok);
    EXPECT_EQ(Et250ReplyWaitMs(), kEt250ReplyTimeoutMs);
    turntable.device.SetFault(TurntableFault::LateReply);
    {
        // The longer wait lasts as long as this object, and leaving the block restores the normal
        // window.
        const RepliesAwaitedUnderLoad awaited;
        EXPECT_EQ(Et250SetZero(turntable.link.Socket()), kEt250Ok);
    }
    EXPECT_EQ(Et250ReplyWaitMs(), kEt250ReplyTimeoutMs);
    // The device is still late, so with the normal window back the same command fails.
    EXPECT_EQ(Et250SetZero(turntable.link.Socket()), kEt250NoReply);
}

TEST(Et250Link, WaitForStopPollsWithGrowingSleeps) {
    const RepliesAwaitedUnderLoad awaited;
    SimulatedTurntable turntable;
    // Speed is in tenths of a degree per second, so the 900 tenths below take 3 s.
    turntable.device.SetSpeed(300); // 30 degrees a second
    ASSERT_EQ(turntable.Open(), kEt250Ok);
    ASSERT_EQ(Et250RotatePositive(turntable.link.Socket(), 900), kEt250Ok);
    std::uint8_t moving = 1;
    std::int32_t position = 0;
    EXPECT_EQ(turntable.link.WaitForStop(&moving, &position), kEt250Ok);
    EXPECT_EQ(moving, 0);
    EXPECT_EQ(position, 900);
    // A query comes before each sleep, and each sleep is 500 ms longer than the last. 500 + 1000 +
    // 1500 ms makes 3 s, so the fourth query finds the table at rest.
    EXPECT_EQ(turntable.sleeps, (std::vector<int>{500, 1000, 1500})); // 3 s of turning
}

TEST(Et250Link, WaitForStopGivesUpAfterThirtyQueries) {
    const RepliesAwaitedUnderLoad awaited;
    SimulatedTurntable turntable;
    ASSERT_EQ(turntable.Open(), kEt250Ok);
    turntable.device.SetFault(TurntableFault::NeverStops);
    // Drops the frames sent while opening, so that the count below covers the status queries
    // alone.
    turntable.device.ClearRequests();
    std::uint8_t moving = 0;
    std::int32_t position = 0;
    // Giving up is not an error code: the result is still kEt250Ok, and the moving flag tells the
    // difference.
    EXPECT_EQ(turntable.link.WaitForStop(&moving, &position), kEt250Ok);
    EXPECT_EQ(moving, 1); // still moving: the caller decides
    std::vector<int> expected;
    for (int k = 1; k <= 30; ++k)
        expected.push_back(500 * k);
    EXPECT_EQ(turntable.sleeps, expected);
    // One query at the start and one after each of the 30 sleeps.
    EXPECT_EQ(turntable.CommandFrames().size(), 31u);
}

TEST(Et250Link, WaitForStopReturnsAFailedQuery) {
    SimulatedTurntable turntable;
    ASSERT_EQ(turntable.Open(), kEt250Ok);
    turntable.device.SetFault(TurntableFault::WrongReply);
    std::uint8_t moving = 0;
    std::int32_t position = 0;
    EXPECT_EQ(turntable.link.WaitForStop(&moving, &position), kEt250BadReply);
    // The first query already failed, so there was no sleep and no second attempt.
    EXPECT_TRUE(turntable.sleeps.empty());
}

TEST(Et250Link, ReopenClosesFirstAndExitCloses) {
    SimulatedTurntable turntable;
    ASSERT_EQ(turntable.Open(), kEt250Ok);
    ASSERT_EQ(turntable.Open(), kEt250Ok); // would fail to bind if the first socket stayed
    // The single 100 ms pause belongs to the reopening; the first open had nothing to close.
    EXPECT_EQ(turntable.sleeps, (std::vector<int>{100}));
    turntable.link.Close();
    EXPECT_FALSE(turntable.link.IsOpen());
    EXPECT_FALSE(turntable.link.Socket().IsOpen());
}

TEST(Et250Link, MessageTexts) {
    // Opening and moving read the same code differently: 72 is a wrong device description in one
    // and wrong bytes in the other. Code 0 has no text of its own for opening, and an unlisted
    // code such as 99 gets each function's general text.
    struct Case {
        int code;
        const char* open;
        const char* move;
    } cases[] = {
        {0, "Unknown error in Turntable command execution.", "Successful move command."},
        {1, "Unknown error in Turntable command execution.", "Bad argument or out of range"},
        {52, "Error in the creation of the socket.", "Unknown error in Turntable move execution."},
        {55, "Error in the setting of the blocking or nonblocking mode on socket.",
         "Unknown error in Turntable move execution."},
        {71, "Error in the length of the data received or error in content data.", "Error in communication network."},
        {72, "Error in description of the device in relation to the description passed as parameter.",
         "Error in bytes received."},
        {82, "Unknown error in Turntable command execution.", "Error in the closure of socket."},
        {99, "Unknown error in Turntable command execution.", "Unknown error in Turntable move execution."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Et250OpenErrorText(c.code), c.open) << c.code;
        EXPECT_EQ(CEt250Link::StatusText(c.code), c.move) << c.code;
    }
}
