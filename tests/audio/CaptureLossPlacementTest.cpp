// tests/audio/CaptureLossPlacementTest.cpp — losses of a sound server's frames placed on its
// frame clock, and the captured blocks they spoil: a stand-in server whose frame time jumps
// over a skipped cycle or whose xrun notices come late, feeding the capture path cycle by
// cycle, and a reader that judges each block when it handles it.
#include "MessageLog.h"
#include "audio/CaptureLossLedger.h"
#include "audio/ServerCycleClock.h"
#include "audio/SoundCallbacks.h"
#include "audio/SoundEngine.h"
#include "audio/SoundEngineState.h"
#include "core/SampleBuffers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kCycle = 64;
// The server's frame time wraps within the first blocks: placing must count on across it.
constexpr std::uint32_t kFirstCycleTime = 0xFFFFFFFFu - 3 * kCycle + 1;

std::uint32_t TimeOfCycle(int k) { return kFirstCycleTime + static_cast<std::uint32_t>(k * kCycle); }
// A notice reads the frame time some way into the cycle it came in.
std::uint32_t NoticeTimeIn(int k) { return TimeOfCycle(k) + kCycle / 3; }

std::string Losses(const ServerCycleClock::Cycle& c, long long origin)
{
    std::string text;
    for (int k = 0; k < c.lossCount; ++k)
        text += "[" + std::to_string((c.losses[k].from - origin) / kCycle) + "," +
                std::to_string((c.losses[k].to - origin) / kCycle) + ")";
    return text;
}

// The clock alone: what it tells with each cycle, in cycles from the first one that flowed.
TEST(ServerCycleClock, PlacesSkippedFramesAndNoticesOnTheCyclesTheyHit)
{
    struct Step {
        enum Kind { Run, Notice, Halt, Restart } kind;
        int cycle;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::string> told;  // at each Run
    };
    using S = Step;
    const Case cases[] = {
        {"steady cycles lose nothing, across the frame time's wrap",
         {{S::Run, 0}, {S::Run, 1}, {S::Run, 2}, {S::Run, 3}, {S::Run, 4}},
         {"", "", "", "", ""}},
        {"a frame time that jumps by a cycle tells the skipped cycle with the next",
         {{S::Run, 0}, {S::Run, 1}, {S::Run, 3}, {S::Run, 4}}, {"", "", "[2,3)", ""}},
        {"a jump of three cycles tells them as one gap",
         {{S::Run, 0}, {S::Run, 4}, {S::Run, 5}}, {"", "[1,4)", ""}},
        {"a notice is placed on the whole cycle holding its frame time, told at the next cycle",
         {{S::Run, 0}, {S::Run, 1}, {S::Run, 2}, {S::Notice, 1}, {S::Run, 3}}, {"", "", "", "[1,2)"}},
        {"the notice of a skipped cycle is that same loss, told once",
         {{S::Run, 0}, {S::Run, 1}, {S::Notice, 2}, {S::Run, 3}}, {"", "", "[2,3)"}},
        {"two notices of one cycle are one loss; of two cycles, two",
         {{S::Run, 0}, {S::Run, 1}, {S::Notice, 0}, {S::Notice, 0}, {S::Notice, 1}, {S::Run, 2}},
         {"", "", "[0,1)[1,2)"}},
        {"a notice before the stream flowed is dropped",
         {{S::Notice, -1}, {S::Run, 0}, {S::Run, 1}}, {"", ""}},
        {"after a halt the stream begins anew: no gap, no notice of the halted time",
         {{S::Run, 0}, {S::Halt, 0}, {S::Notice, 3}, {S::Run, 6}, {S::Run, 7}}, {"", "", ""}},
        {"a notice read ahead of the cycles run (the graph held still) is placed on the last one run",
         {{S::Run, 0}, {S::Run, 1}, {S::Notice, 7}, {S::Run, 2}, {S::Run, 3}}, {"", "", "[1,2)", ""}},
        {"a start on another server begins the clock anew, with no cycle halted between",
         {{S::Run, 0}, {S::Run, 1}, {S::Restart, 0}, {S::Run, -5000}, {S::Run, -4999}}, {"", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServerCycleClock clock;
        std::vector<std::string> told;
        long long origin = 0;
        bool first = true;
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case Step::Notice: clock.NoteXrun(NoticeTimeIn(step.cycle)); break;
            case Step::Halt: clock.Halt(); break;
            case Step::Restart:
                clock.Restart();
                first = true;
                break;
            case Step::Run: {
                const ServerCycleClock::Cycle& cycle = clock.Advance(TimeOfCycle(step.cycle), kCycle);
                if (first) origin = cycle.first - static_cast<long long>(step.cycle) * kCycle;
                first = false;
                EXPECT_EQ(cycle.first - origin, static_cast<long long>(step.cycle) * kCycle) << "cycle " << step.cycle;
                told.push_back(Losses(cycle, origin));
                break;
            }
            }
        }
        EXPECT_EQ(told, c.told);
    }
}

// A stand-in server for the capture path: its cycles go through the clock and the engine's
// placing to the capture callback, as the stream driver's cycle does; blocks of four cycles.
class CapturePlacement : public ::testing::Test {
protected:
    static constexpr int kBlockCycles = 4;

    void SetUp() override
    {
        if (!GlobalBuffersAllocated()) {
            ASSERT_TRUE(AllocGlobalBuffers());
        }
        messagelog::Start();
        window = messagelog::FakeWindow(11);
        SoundRegisterWindow(window);
        SoundEngineState& s = GetSoundEngineState();
        s.targetWindow.store(window);
        s.blockLength = kBlockCycles * kCycle;
        s.writeIndex = 0;
        s.alignFlag = 0;
        s.alignPeriod = 0;
        s.phaseCounter = 0;
        s.skipBlocks = 0;
        s.captureRunning.store(1);
        GetCaptureLossLedger().Restart();
        stream = SoundBeginStreamGeneration();
        buffer.assign(2 * kCycle, 0.25f);
    }

    // The server runs cycle k for the stream (one it skipped is simply not run).
    void Run(int k)
    {
        const ServerCycleClock::Cycle& cycle = clock.Advance(TimeOfCycle(k), kCycle);
        SoundTellServerCycle(stream, cycle, true, true);
        CaptureCallback(buffer.data(), static_cast<int>(buffer.size() * sizeof(float)), 2, 5);
    }
    void RunCycles(int from, int to)
    {
        for (int k = from; k <= to; ++k) Run(k);
    }
    // An xrun notice comes during cycle k, after the fact.
    void NoticeIn(int k) { clock.NoteXrun(NoticeTimeIn(k)); }
    // The window handles the block posted last and lets the capture go on, as an averaging
    // reader does.
    void Read()
    {
        const std::vector<int> messages = messagelog::Messages(window);
        const auto posted = std::count(messages.begin(), messages.end(), WM_SOUND_BLOCK_READY);
        ASSERT_EQ(posted, static_cast<int>(verdicts.size()) + 1) << "no block to read";
        verdicts.push_back(SoundTakeCapturedBlockSpoiled());
        SoundSetCaptureRunning(1);
    }

    wxWindow* window = nullptr;
    std::uint32_t stream = 0;
    ServerCycleClock clock;
    std::vector<float> buffer;
    std::vector<bool> verdicts;
};

TEST_F(CapturePlacement, ALostCycleInsideABlockSpoilsThatBlockAndTheNextWholeOneIsKept)
{
    RunCycles(0, 3);
    Read();
    RunCycles(4, 5);
    NoticeIn(5);  // the notice of cycle 5 comes while the block still captures
    RunCycles(6, 7);
    Read();
    RunCycles(8, 11);
    Read();
    EXPECT_EQ(verdicts, (std::vector<bool>{false, true, false}));
}

// The server skipped the last cycle of a block: the block is completed by the next cycle's
// frames, straddling the gap. Its notice comes only after the block was read.
TEST_F(CapturePlacement, ABlockWhoseLastCycleTheServerSkippedIsSpoiledNotTheOneAfter)
{
    RunCycles(0, 3);
    Read();
    RunCycles(4, 6);
    Run(8);  // cycle 7 skipped
    Read();
    NoticeIn(8);  // the late notice of the skipped cycle
    RunCycles(9, 12);
    Read();
    EXPECT_EQ(verdicts, (std::vector<bool>{false, true, false}));
}

// Losses at the edges of blocks and between them: a skipped cycle exactly between two blocks
// lies in neither; a lost cycle belongs to the block whose frames hold it, its first cycle or
// its last, even when its notice comes after that block was posted (but before it was read),
// and is not carried into the next block; a cycle lost while the capture waited for its
// reader spoils nothing.
TEST_F(CapturePlacement, ALossAtABlocksEdgeSpoilsOnlyTheBlockWhoseFramesHoldIt)
{
    RunCycles(0, 3);
    Read();
    Run(5);  // cycle 4 skipped: the next block begins after the gap
    NoticeIn(4);  // its notice, read in the skipped cycle, handed over late
    RunCycles(6, 8);
    Read();
    EXPECT_EQ(verdicts, (std::vector<bool>{false, false})) << "a skip between blocks";

    Run(9);
    NoticeIn(9);  // the block's first cycle
    RunCycles(10, 12);
    Read();
    EXPECT_EQ(verdicts.back(), true) << "a notice of a block's first cycle";

    RunCycles(13, 16);
    NoticeIn(16);
    Run(17);  // the notice of the block's last cycle is told after the block was posted
    // The capture waits for its reader: losses now lie in no block.
    NoticeIn(17);
    Run(18);
    Run(20);  // cycle 19 skipped
    Read();
    EXPECT_EQ(verdicts.back(), true) << "a notice of a block's last cycle, told after its post";
    RunCycles(21, 24);
    Read();
    EXPECT_EQ(verdicts.back(), false) << "losses while the capture waited";
    EXPECT_EQ(verdicts.size(), 5u);
}

TEST_F(CapturePlacement, ALossBeforeTheStreamFlowedSpoilsNothing)
{
    clock.NoteXrun(TimeOfCycle(-2));
    clock.NoteXrun(NoticeTimeIn(-1));
    RunCycles(0, 3);
    Read();
    RunCycles(4, 7);
    Read();
    EXPECT_EQ(verdicts, (std::vector<bool>{false, false}));
    EXPECT_FALSE(SoundTakeSamplesLost());
}

// A device that cannot say where it lost frames (the wave layer tells SoundNotifyDeviceOverrun as
// the buffer after the gap comes): the block under way is spoiled, and so is a block that begins
// in that buffer (a wave device's buffer is often one whole block); a loss while no block is
// under way or begins spoils none.
TEST_F(CapturePlacement, ALossWithoutAPlaceSpoilsTheBlockUnderWay)
{
    RunCycles(0, 3);
    Read();
    SoundNotifyDeviceOverrun(stream);  // told as the buffer that begins the next block comes
    RunCycles(4, 7);
    Read();
    RunCycles(8, 11);
    Read();
    EXPECT_EQ(verdicts, (std::vector<bool>{false, true, false}));
    verdicts.clear();
    messagelog::Clear();

    RunCycles(0, 3);
    Read();
    Run(4);
    SoundNotifyDeviceOverrun(stream);
    RunCycles(5, 7);
    Read();
    RunCycles(8, 11);
    Read();
    RunCycles(12, 15);
    Run(16);  // the capture waits for its reader
    SoundNotifyDeviceOverrun(stream);
    Run(17);
    Read();
    RunCycles(18, 21);
    Read();
    EXPECT_EQ(verdicts, (std::vector<bool>{false, true, false, false, false}));
}

}  // namespace
