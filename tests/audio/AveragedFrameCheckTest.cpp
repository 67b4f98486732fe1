// tests/audio/AveragedFrameCheckTest.cpp — which frames of an averaging run are kept, captured
// again, or end the run.
#include "audio/AveragedFrameCheck.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Verdict = AveragedFrameCheck::Verdict;

TEST(AveragedFrameCheck, ASpoiledFrameIsCapturedAgainOnceAndTheSecondInARowEndsTheRun)
{
    struct Case {
        const char* what;
        std::vector<bool> lost;
        std::vector<Verdict> verdicts;
    };
    const Case cases[] = {
        {"clean frames", {false, false}, {Verdict::Keep, Verdict::Keep}},
        {"a gap, then a whole frame", {true, false}, {Verdict::CaptureAgain, Verdict::Keep}},
        {"two gaps in a row", {true, true}, {Verdict::CaptureAgain, Verdict::Stop}},
        // Gaps apart are each captured again: the run goes on.
        {"gaps apart", {true, false, true, false}, {Verdict::CaptureAgain, Verdict::Keep, Verdict::CaptureAgain, Verdict::Keep}},
        // A run given up leaves nothing behind for the next one.
        {"after a stop", {true, true, true}, {Verdict::CaptureAgain, Verdict::Stop, Verdict::CaptureAgain}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AveragedFrameCheck check;
        for (std::size_t i = 0; i < c.lost.size(); ++i)
            EXPECT_EQ(check.Judge(c.lost[i]), c.verdicts[i]) << "frame " << i;
    }
}

TEST(AveragedFrameCheck, AResetForgetsASpoiledFrame)
{
    AveragedFrameCheck check;
    EXPECT_EQ(check.Judge(true), Verdict::CaptureAgain);
    check.Reset();
    EXPECT_EQ(check.Judge(true), Verdict::CaptureAgain);
}

}  // namespace
