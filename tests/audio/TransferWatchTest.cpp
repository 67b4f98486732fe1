// tests/audio/TransferWatchTest.cpp — when a direction's transfers count as a gap in its
// frames or as a lost device.
#include "audio/TransferWatch.h"

#include <gtest/gtest.h>

namespace {

using Verdict = TransferWatch::Verdict;
using std::chrono::milliseconds;

TEST(TransferWatch, APauseIsAStallWhenLongerThanTwoBlocksAndAtLeastAQuarterSecond)
{
    struct Case { int blockFrames; int rate; int pauseMs; Verdict verdict; };
    const Case cases[] = {
        {4096, 48000, 240, Verdict::Fine}, {4096, 48000, 260, Verdict::Stall}, // the floor
        {512, 48000, 200, Verdict::Fine},                                       // small blocks: the floor too
        {24000, 48000, 990, Verdict::Fine}, {24000, 48000, 1010, Verdict::Stall}, // two blocks of 0.5 s
    };
    for (Case c : cases) {
        SCOPED_TRACE(::testing::Message() << c.blockFrames << " frames at " << c.rate << ", " << c.pauseMs << " ms");
        TransferWatch watch;
        watch.Start(c.blockFrames, c.rate, true);
        EXPECT_EQ(watch.Moved(100, milliseconds(1)), Verdict::Fine);
        // The pause spread over transfers that timed out, then the one that brought frames.
        EXPECT_EQ(watch.Moved(0, milliseconds(c.pauseMs / 2)), Verdict::Fine) << "told before frames came";
        EXPECT_EQ(watch.Moved(100, milliseconds(c.pauseMs - c.pauseMs / 2)), c.verdict);
        if (c.verdict == Verdict::Stall) {
            EXPECT_EQ(watch.LastStall(), milliseconds(c.pauseMs));
        }
        EXPECT_EQ(watch.Moved(100, milliseconds(10)), Verdict::Fine) << "told twice";
    }
}

TEST(TransferWatch, AnXrunIsAGapOnceFramesComeAndALossWhenRecoveriesBringNone)
{
    TransferWatch watch;
    watch.Start(4096, 48000, false);
    const auto took = milliseconds(1);
    // Before the first frames: an output that ran dry while it was stopped.
    EXPECT_EQ(watch.Xrun(), Verdict::Fine);
    EXPECT_EQ(watch.Moved(4096, took), Verdict::Fine);
    EXPECT_EQ(watch.Xrun(), Verdict::Fine);
    EXPECT_EQ(watch.Moved(4096, took), Verdict::Gap);
    EXPECT_EQ(watch.Moved(4096, took), Verdict::Fine);
    // Three recoveries without a frame between are given a chance; the next xrun is a loss.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(watch.Xrun(), Verdict::Fine) << i;
    EXPECT_EQ(watch.Xrun(), Verdict::Lost);
    // A new start judges afresh.
    watch.Start(4096, 48000, false);
    EXPECT_EQ(watch.Xrun(), Verdict::Fine);
}

TEST(TransferWatch, AnInputThatOverranBeforeItsFirstFramesLostItsBeginning)
{
    TransferWatch watch;
    watch.Start(4096, 48000, true);
    EXPECT_EQ(watch.Xrun(), Verdict::Fine);
    EXPECT_EQ(watch.Moved(4096, milliseconds(1)), Verdict::Gap);
    EXPECT_EQ(watch.Moved(4096, milliseconds(1)), Verdict::Fine);
}

TEST(TransferWatch, AnOutputThatHasNotBegunToFlowLosesNothingByWaiting)
{
    TransferWatch watch;
    // The device takes three blocks before it plays any: a server not yet running the stream.
    watch.Start(4096, 48000, false, 3 * 4096);
    EXPECT_EQ(watch.Moved(3 * 4096, milliseconds(1)), Verdict::Fine);
    EXPECT_FALSE(watch.Flowing());
    EXPECT_EQ(watch.Moved(0, milliseconds(900)), Verdict::Fine);
    EXPECT_EQ(watch.Moved(4096, milliseconds(300)), Verdict::Fine) << "the first frames it took";
    EXPECT_TRUE(watch.Flowing());
    // Flowing, the same wait is a stall.
    EXPECT_EQ(watch.Moved(0, milliseconds(900)), Verdict::Fine);
    EXPECT_EQ(watch.Moved(4096, milliseconds(300)), Verdict::Stall);
}

TEST(TransferWatch, TwoSecondsWithoutAFrameIsSilenceToldOnceUntilFramesCome)
{
    for (bool capture : {false, true}) {
        SCOPED_TRACE(capture ? "input" : "output");
        TransferWatch watch;
        watch.Start(4096, 48000, capture);
        // Also before the first frame: a device that never begins does not answer either.
        EXPECT_EQ(watch.Moved(0, milliseconds(1900)), Verdict::Fine);
        EXPECT_EQ(watch.Moved(0, milliseconds(100)), Verdict::Silent);
        EXPECT_EQ(watch.Moved(0, milliseconds(2000)), Verdict::Fine) << "told twice";
        EXPECT_EQ(watch.Moved(4096, milliseconds(1)), Verdict::Fine);
        EXPECT_EQ(watch.Moved(0, milliseconds(1999)), Verdict::Fine);
        EXPECT_EQ(watch.Moved(0, milliseconds(1)), Verdict::Silent) << "frames came between: a new silence";
    }
}

} // namespace
