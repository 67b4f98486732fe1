// A step's capture judged against the part of its loop the step plays: one capture past it is
// made again, a second one ends the run, and a step measured whole lets the next be made again.
#include "impedance/WholeStepCheck.h"

#include <gtest/gtest.h>

#include <vector>

using namespace dunx;

namespace {

using Verdict = WholeStepCheck::Verdict;

// Feeds made-up sample positions to CaptureEndedWithinPlayed and to WholeStepCheck. The function
// compares one capture end with the played length. Judge takes the same numbers and an optional
// lost-frames flag, and its verdict also depends on the verdict before it. A sequence therefore
// runs in order on one checker, each case gets a fresh one, and Reset drops what was carried over.
constexpr int kLoop = 262144;
// Shorter than the loop, so positions 60001 to 262143 lie after what the step plays.
constexpr int kPlayed = 60000;

// The bound is inclusive: 60000 passes and 60001 does not. A position of -1 counts as nothing
// noted and passes, and with played equal to the loop length even 786432, three loops on, passes.
TEST(WholeStepCheck, CaptureEndsWithinWhatTheStepPlays) {
    struct Case { const char* name; long long at; int played; bool within; };
    for (Case c : {Case{"nothing noted", -1, kPlayed, true}, Case{"well within", 1000, kPlayed, true},
                   Case{"at the last played sample", kPlayed, kPlayed, true},
                   Case{"one into the taper", kPlayed + 1, kPlayed, false},
                   Case{"in the silence", kLoop - 1, kPlayed, false},
                   Case{"a loop played whole has no taper", 3LL * kLoop, kLoop, true}})
        EXPECT_EQ(CaptureEndedWithinPlayed(c.at, c.played, kLoop), c.within) << c.name;
}

TEST(WholeStepCheck, OnceAgainThenTooLateAndEachWholeStepStartsAfresh) {
    struct Case { const char* name; std::vector<long long> captureEnds; std::vector<Verdict> verdicts; };
    const long long late = kPlayed + 4800;
    const std::vector<Case> cases = {
        {"whole steps", {100, 200, 300}, {Verdict::Whole, Verdict::Whole, Verdict::Whole}},
        {"late once", {100, late, 200}, {Verdict::Whole, Verdict::MeasureAgain, Verdict::Whole}},
        {"late twice", {100, late, late}, {Verdict::Whole, Verdict::MeasureAgain, Verdict::TooLate}},
        {"late once in two steps", {late, 100, late, 100},
         {Verdict::MeasureAgain, Verdict::Whole, Verdict::MeasureAgain, Verdict::Whole}},
    };
    for (const Case& c : cases) {
        // One checker for the whole sequence: late after Whole gives MeasureAgain, late right
        // after MeasureAgain gives TooLate.
        WholeStepCheck check;
        for (std::size_t i = 0; i < c.captureEnds.size(); ++i)
            EXPECT_EQ(check.Judge(c.captureEnds[i], kPlayed, kLoop), c.verdicts[i]) << c.name << ", capture " << i;
    }
}

// Lost frames and late captures share one memory, so either kind after the other ends the run. The
// final verdict names the second cause: late then lost is FramesLost, lost then late is TooLate.
TEST(WholeStepCheck, LostFramesSpoilAStepAsALateCaptureDoesAndTheSecondInARowEndsTheRun) {
    struct Step { long long captureEnd; bool lost; Verdict verdict; };
    struct Case { const char* name; std::vector<Step> steps; };
    const long long late = kPlayed + 4800;
    const std::vector<Case> cases = {
        {"lost once", {{100, true, Verdict::MeasureAgain}, {100, false, Verdict::Whole}}},
        {"lost twice", {{100, true, Verdict::MeasureAgain}, {100, true, Verdict::FramesLost}}},
        {"late, then lost", {{late, false, Verdict::MeasureAgain}, {100, true, Verdict::FramesLost}}},
        {"lost, then late", {{100, true, Verdict::MeasureAgain}, {late, false, Verdict::TooLate}}},
        {"lost in two steps", {{100, true, Verdict::MeasureAgain}, {100, false, Verdict::Whole},
                               {200, true, Verdict::MeasureAgain}, {200, false, Verdict::Whole}}},
    };
    for (const Case& c : cases) {
        WholeStepCheck check;
        for (std::size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(check.Judge(c.steps[i].captureEnd, kPlayed, kLoop, c.steps[i].lost), c.steps[i].verdict)
                << c.name << ", capture " << i;
    }
}

TEST(WholeStepCheck, ResetForgetsAMeasureAgainOfTheRunBefore) {
    WholeStepCheck check;
    ASSERT_EQ(check.Judge(kPlayed + 1, kPlayed, kLoop), Verdict::MeasureAgain);
    // Without this call the next late capture would be the second in a row and give TooLate.
    check.Reset();
    EXPECT_EQ(check.Judge(kPlayed + 1, kPlayed, kLoop), Verdict::MeasureAgain);
}

}  // namespace
