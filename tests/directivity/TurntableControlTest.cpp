// tests/directivity/TurntableControlTest.cpp — moves through the simulated turntable, judged
// by the frames it got, and the outside driver program's command lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TurntableTestSupport.h"
#include "directivity/TurntableControl.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

const TurntableDriver kNetwork{kTurntableNetworkDriver, "", ""};

// The move frames among what the device got (status queries left out).
std::vector<Bytes> MoveFrames(const SimulatedTurntable& turntable) {
    // Tells frames apart by their first byte, the command code. All but the status queries stay
    // in, so the zero-setting frame (code 5) is kept too, which SetZeroThroughTheLink relies on.
    std::vector<Bytes> moves;
    for (const Bytes& frame : turntable.CommandFrames())
        if (frame[0] != kEt250StatusCode)
            moves.push_back(frame);
    return moves;
}

// Expected frames come from MakeEt250Frame itself, so the tests judge the command code and the
// tenths, not the byte layout. In the cases below command 1 turns the positive way and 2 the
// negative way; the tenths carry no sign and must fit 16 bits.
Bytes Frame(std::uint8_t command, int tenths) {
    const Et250Frame f = MakeEt250Frame(command, static_cast<std::uint16_t>(tenths));
    return Bytes(f.Bytes, f.Bytes + 4);
}

} // namespace

// Positions are tenths of a degree, angles whole degrees. From 10 to 350 degrees the plain
// difference is 3500 - 100 = 3400 tenths, more than half a turn, so a turn comes off: -200, sent
// as command 2 with 200. The table then stands at 100 - 200 = -100, not wrapped to 3500. Exactly
// half a turn keeps the sign of the plain difference.
TEST(TurntableMove, TakesTheShorterWayAndFramesSayIt) {
    struct Case {
        const char* name;
        int position; // tenths, as the table reports it
        int angle;
        std::vector<Bytes> frames;
        int finalPosition;
    } cases[] = {
        {"3597 to 0: within half a degree", 3597, 0, {}, 3597},
        {"3599 to 360: |d| = 1", 3599, 360, {}, 3599},
        {"0 to 360: zero tenths the negative way", 0, 360, {Frame(2, 0)}, 0},
        {"10 to 350 degrees: 20 negative", 100, 350, {Frame(2, 200)}, -100},
        {"0 to 180: half a turn positive", 0, 180, {Frame(1, 1800)}, 1800},
        {"180 to 0: half a turn negative", 1800, 0, {Frame(2, 1800)}, 0},
        {"-100 is 3500: 10 degrees positive to 0", -100, 0, {Frame(1, 100)}, 0},
        {"-360 is 0", 0, -360, {}, 0},
        {"-30 from 0: 30 negative", 0, -30, {Frame(2, 300)}, -300},
        {"45 from 0", 0, 45, {Frame(1, 450)}, 450},
    };
    const RepliesAwaitedUnderLoad awaited;
    for (const Case& c : cases) {
        SimulatedTurntable turntable;
        turntable.device.SetSpeed(0);
        ASSERT_EQ(turntable.Open(), kEt250Ok);
        turntable.device.SetPosition(c.position);
        turntable.device.ClearRequests();
        EXPECT_EQ(MoveTurntableTo(kNetwork, c.angle, turntable.link, PlainProgramRunner()), kEt250Ok) << c.name;
        EXPECT_EQ(MoveFrames(turntable), c.frames) << c.name;
        EXPECT_EQ(turntable.device.Position(), c.finalPosition) << c.name;
    }
}

// Each failure must come before a move frame goes out: the link has to be open, the angle in
// range, and the table has to answer properly and stand still. RepliesAwaitedUnderLoad is left out
// here, since with it the silent table would cost 10 seconds for each reply waited for.
TEST(TurntableMove, FailuresAreReportedAndNothingMoves) {
    struct Case {
        const char* name;
        bool open;
        int angle;
        TurntableFault fault;
        int code;
    } cases[] = {
        {"link not open", false, 30, TurntableFault::None, kTurntableNotInitialized},
        {"-361 degrees", true, -361, TurntableFault::None, kEt250OutOfRange},
        {"361 degrees", true, 361, TurntableFault::None, kEt250OutOfRange},
        {"silent table", true, 30, TurntableFault::NoReply, kEt250NoReply},
        {"wrong replies", true, 30, TurntableFault::WrongReply, kEt250BadReply},
        {"table busy before the move", true, 30, TurntableFault::NeverStops, kEt250StillMoving},
    };
    for (const Case& c : cases) {
        SimulatedTurntable turntable;
        if (c.open) {
            ASSERT_EQ(turntable.Open(), kEt250Ok) << c.name;
        }
        turntable.device.ClearRequests();
        // Set after Open, because opening already needs correct replies from the table.
        turntable.device.SetFault(c.fault);
        EXPECT_EQ(MoveTurntableTo(kNetwork, c.angle, turntable.link, PlainProgramRunner()), c.code) << c.name;
        EXPECT_TRUE(MoveFrames(turntable).empty()) << c.name;
    }
    EXPECT_EQ(TurntableFailureText(kTurntableNotInitialized), "Driver not initialized!");
    EXPECT_EQ(TurntableFailureText(kEt250OutOfRange), "Bad argument or out of range");
}

// Whatever position reaches the planner, its arithmetic stays within int and a position no
// turntable reports is refused rather than turned into a move.
TEST(TurntableMove, PlanningFromAnyPositionIsDefined) {
    // One full turn, 3600 tenths, is the largest position accepted in either direction. In the
    // first case the plain difference, 3600 - INT32_MIN, does not fit in an int.
    struct Case {
        int position;
        int angle;
        int code;
        bool send;
    } cases[] = {
        {INT32_MIN, 360, kEt250OutOfRange, false},
        {INT32_MIN, -360, kEt250OutOfRange, false},
        {INT32_MAX, 360, kEt250OutOfRange, false},
        {INT32_MAX, 0, kEt250OutOfRange, false},
        {INT32_MIN + 3600, 180, kEt250OutOfRange, false},
        {INT32_MAX - 3600, -180, kEt250OutOfRange, false},
        {3601, 90, kEt250OutOfRange, false},
        {-3601, 90, kEt250OutOfRange, false},
        {3600, 90, kEt250Ok, true},  // a full turn is the zero position
        {-3600, -90, kEt250Ok, true},
    };
    for (const Case& c : cases) {
        TurntableMove move{true, false, 77};
        EXPECT_EQ(PlanTurntableMove(c.angle, c.position, &move), c.code) << c.position << " to " << c.angle;
        EXPECT_EQ(move.Send, c.send) << c.position << " to " << c.angle;
        // Half a turn, 1800 tenths, is the most the shorter way can need.
        EXPECT_LE(move.Tenths, 1800) << c.position << " to " << c.angle;
    }
    // Position 3600 counts as 0, so 90 degrees lie 900 tenths ahead, not 2700 back.
    TurntableMove move;
    ASSERT_EQ(PlanTurntableMove(90, 3600, &move), kEt250Ok);
    EXPECT_TRUE(move.Positive);
    EXPECT_EQ(move.Tenths, 900);
}

// One damaged status datagram (stopped, position 0x80000000) before a move to 360 degrees.
TEST(TurntableMove, APositionBeyondATurnIsAFailedStatusAndNothingMoves) {
    const int port = FindFreeUdpPort(kProgramAddress, kTurntableAddress);
    ScriptedPeer peer(port);
    // These two replies serve the opening exchange. They are queued before Open because the peer
    // stays silent while its queue is empty.
    peer.Queue(BytesOf("Basert"));
    peer.Queue(Bytes(kEt250InformationLength, 1));
    CEt250Link link;
    ASSERT_EQ(link.Open(kProgramAddress, kTurntableAddress, port), kEt250Ok);
    peer.Queue({0x05, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00});
    peer.Queue({'3'}); // would acknowledge a move, were one sent
    // PlanTurntableMove answers kEt250OutOfRange for such a position, but the caller's angle is
    // valid here, so the move reports a bad reply instead.
    EXPECT_EQ(MoveTurntableTo(kNetwork, 360, link, PlainProgramRunner()), kEt250BadReply);
    EXPECT_EQ(TurntableFailureText(kEt250BadReply), "Error in bytes received.");
}

TEST(TurntableMove, AMoveThatDoesNotEndIsAFailure) {
    const RepliesAwaitedUnderLoad awaited;
    SimulatedTurntable turntable;
    ASSERT_EQ(turntable.Open(), kEt250Ok);
    turntable.device.SetSpeed(1); // a tenth a second: 90 degrees take far longer than the wait
    EXPECT_EQ(MoveTurntableTo(kNetwork, 90, turntable.link, PlainProgramRunner()), kEt250StillMoving);
    // Giving up the wait sends nothing more: the one move frame is neither repeated nor followed
    // by another command.
    EXPECT_EQ(MoveFrames(turntable), (std::vector<Bytes>{Frame(1, 900)}));
    // Counts each sleep since the turntable was built, Open included. The sleeps only advance the
    // device's time, so the test does not wait them out.
    EXPECT_EQ(turntable.sleeps.size(), 30u);
}

TEST(TurntableMove, SetZeroThroughTheLink) {
    SimulatedTurntable turntable;
    EXPECT_EQ(SetTurntableZero(kNetwork, turntable.link, PlainProgramRunner()), kTurntableNotInitialized);
    ASSERT_EQ(turntable.Open(), kEt250Ok);
    turntable.device.SetPosition(1234);
    EXPECT_EQ(SetTurntableZero(kNetwork, turntable.link, PlainProgramRunner()), kEt250Ok);
    EXPECT_EQ(turntable.device.Position(), 0);
    // Setting zero is command 5 with 0 tenths; the table's present position, 1234, becomes 0.
    EXPECT_EQ(MoveFrames(turntable).back(), Frame(5, 0));
}

// The committed driver script, copied into a folder whose name has a blank.
class OutsideDriver : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder,
        // which TearDown deletes whole.
        folder = fs::temp_directory_path() / ("turntable driver " + std::to_string(::getpid()));
        fs::create_directories(folder);
        path = folder / "turn table.sh";
        fs::copy_file(fs::path(KELVO_FIXTURE_DIR) / "turntable_driver.sh", path, fs::copy_options::overwrite_existing);
        driver = {kTurntableOutsideDriver, path.string(), DriverFolderOf(path.string())};
        ::unsetenv("DRIVER_EXIT");
    }
    void TearDown() override {
        ::unsetenv("DRIVER_EXIT");
        fs::remove_all(folder);
    }
    // Reads the log the driver script leaves in its folder. If the script never ran there is no
    // file, and the result is empty.
    std::vector<std::string> LogLines() const {
        std::ifstream log(folder / "driver.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(log, line);)
            lines.push_back(line);
        return lines;
    }
    fs::path folder;
    fs::path path;
    TurntableDriver driver;
    CEt250Link link; // never opened: the outside driver needs no link
};

TEST_F(OutsideDriver, RunsInItsFolderWithTheAngleOrMinusR) {
    EXPECT_EQ(driver.DriverFolder, folder.string());
    EXPECT_EQ(MoveTurntableTo(driver, 15, link, PlainProgramRunner()), kEt250Ok);
    EXPECT_EQ(MoveTurntableTo(driver, -30, link, PlainProgramRunner()), kEt250Ok);
    EXPECT_EQ(SetTurntableZero(driver, link, PlainProgramRunner()), kEt250Ok);
    const std::string here = folder.string();
    // Each run logs two lines, its working directory and its argument, so three runs give six. The
    // blank in the folder's name must not split the path.
    EXPECT_EQ(LogLines(), (std::vector<std::string>{here, "15", here, "-30", here, "-r"}));
}

TEST_F(OutsideDriver, FailingKilledOrMissingDriverIsAFailure) {
    struct Case {
        const char* name;
        const char* exit;
        std::string path;
        int code;
    } cases[] = {
        {"exits 3", "3", path.string(), kTurntableDriverFailed},
        {"killed", "kill", path.string(), kTurntableDriverFailed},
        {"empty path", "0", "", kTurntableDriverNotStarted},
        {"no such program", "0", (folder / "missing").string(), kTurntableDriverNotStarted},
    };
    // DRIVER_EXIT tells the script how to end, so it matters only in the first two cases; in the
    // others no program starts.
    for (const Case& c : cases) {
        ::setenv("DRIVER_EXIT", c.exit, 1);
        TurntableDriver d{kTurntableOutsideDriver, c.path, folder.string()};
        EXPECT_EQ(MoveTurntableTo(d, 10, link, PlainProgramRunner()), c.code) << c.name;
    }
    EXPECT_EQ(TurntableFailureText(kTurntableDriverNotStarted), "Cant execute turntable driver!");
    // The folder itself exists, so the empty result comes from the program missing in it.
    EXPECT_EQ(DriverFolderOf((folder / "missing").string()), "");
}
