// What the stepped-run benchmark reports of a run: it leads with the silence a listener heard,
// reports no figure that is short of it by construction, and measures nothing of a run that
// ended on lost samples.
#include "SteppedRunReport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using steppedrun::RunFigures;
using steppedrun::RunReport;
using steppedrun::Summarise;
using steppedrun::Judge;

constexpr int kPlanned = 44;
constexpr int kRate = 48000;
constexpr int kPeriod = 256;

// A run that went to its end, was clocked and heard between every two steps.
RunFigures HeardRun(int steps) {
    RunFigures f;
    f.finished = true;
    f.clocked = true;
    f.steps = steps;
    f.heard = true;
    f.gaps = steps - 1;
    f.undisturbedGaps = steps - 1;
    f.silenceOverMs = 14.25;
    f.silenceOverUndisturbedMs = 14.25;
    f.silenceOverMaxMs = 15.5;
    f.handlerMs = 12.4;
    f.cycleMs = f.meanCycleMs = 5.33;
    return f;
}

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

TEST(SteppedRunReport, ARunThatEndedOnLostSamplesIsNotMeasured) {
    struct Case {
        const char* name;
        int steps;
        bool samplesLostSaid;
        bool measured;
    };
    for (const Case c : {Case{"every step, nothing said", kPlanned, false, true},
                         Case{"a step measured again after a loss", kPlanned + 1, false, true},
                         Case{"fewer steps than planned", 5, false, false},
                         Case{"two steps of the planned", 2, false, false},
                         Case{"every step, but the samples-lost word", kPlanned, true, false},
                         Case{"fewer steps and the samples-lost word", 11, true, false}}) {
        RunFigures f = HeardRun(c.steps);
        f.samplesLostSaid = c.samplesLostSaid;
        const RunReport r = Summarise(f, kPlanned, kRate, kPeriod);
        EXPECT_TRUE(r.error.empty()) << c.name << ": " << r.error;
        if (c.measured) {
            EXPECT_FALSE(StartsWith(r.label, "not measured")) << c.name << ": " << r.label;
            EXPECT_EQ(r.Counter("steps"), c.steps) << c.name;
        } else {
            EXPECT_TRUE(StartsWith(r.label, "not measured")) << c.name << ": " << r.label;
            EXPECT_NE(r.label.find(std::to_string(c.steps) + " of " + std::to_string(kPlanned)), std::string::npos)
                << c.name << ": " << r.label;
            EXPECT_TRUE(r.counters.empty()) << c.name << ": " << r.counters.size() << " figures, the first "
                                            << r.counters.front().first;
        }
    }
}

TEST(SteppedRunReport, LeadsWithTheSilenceHeardAndReportsNoStepTimeFromMessages) {
    const RunReport r = Summarise(HeardRun(kPlanned), kPlanned, kRate, kPeriod);
    EXPECT_TRUE(StartsWith(r.label, "the silence between tones is 14.25 ms beyond the pause")) << r.label;
    EXPECT_EQ(r.Counter("silence_beyond_pause_ms"), 14.25);
    EXPECT_EQ(r.Counter("silence_beyond_pause_max_ms"), 15.5);
    EXPECT_EQ(r.Counter("undisturbed_gaps"), kPlanned - 1);
    // The time between the steps' messages reads short of what was heard wherever the stream
    // places the next tone by frames; nothing built on it is reported.
    EXPECT_EQ(r.label.find("a step takes"), std::string::npos) << r.label;
    for (const char* dropped : {"beyond_pause_ms", "beyond_pause_undisturbed_ms", "beyond_pause_max_ms", "floor_ms",
                                "excess_ms", "excess_max_ms", "excess_undisturbed_ms", "cycle_wait_ms",
                                "undisturbed_steps"})
        EXPECT_EQ(r.Counter(dropped), -1) << dropped;
    for (const char* kept : {"handler_ms", "cycle_ms", "mean_cycle_ms", "nominal_cycle_ms", "lost_cycles",
                             "lost_between", "period", "rate"})
        EXPECT_NE(r.Counter(kept), -1) << kept;
}

TEST(SteppedRunReport, AHandlerIsTimedAsItHeldTheWindowNeverLessThePause) {
    // Placed in frames, a handler returns at once; one that waits the pause out holds it too.
    const steppedrun::Clock::time_point t0 = steppedrun::Clock::now();
    const std::vector<steppedrun::StepEnd> ends{{t0, 3.0, 0}, {t0, 5.0, 0}, {t0, 210.0, 0}};
    const RunFigures f = Judge(ends, 21.3);
    EXPECT_EQ(f.steps, 3);
    EXPECT_DOUBLE_EQ(f.handlerMs, 218.0 / 3);
    EXPECT_DOUBLE_EQ(f.cycleMs, 21.3);
    EXPECT_EQ(Judge({}, 21.3).handlerMs, 0);
}

}  // namespace
